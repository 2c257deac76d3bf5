#include "screenreader_log.h"

#include <windows.h>

#include <vector>

#include "scoped_win.h"
#include "win_text.h"

namespace screenreader {

namespace {

std::string Environment(const char* name) { return wintext::EnvironmentVariable(name).value_or(std::string()); }

std::string Utf8(const std::wstring& text) { return wintext::BytesFrom(CP_UTF8, text).value_or(std::string()); }

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c; break;
    }
  }
  return out;
}

unsigned long long NowMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (ticks - 116444736000000000ull) / 10000ull;
}

}  // namespace

void AppendCall(const char* library, const char* entry, const std::string& args, const std::wstring& text) {
  const std::string path = Environment("RECITARA_SCREENREADER_LOG");
  if (path.empty()) return;
  const std::string line = std::to_string(NowMs()) + "\t" + library + "\t" + entry + "\t" + args + "\t" +
                           Escaped(Utf8(text)) + "\r\n";
  scoped::FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

bool PcTalkerRunning() { return Environment("RECITARA_PCTALKER_RUNNING") != "0"; }

}  // namespace screenreader
