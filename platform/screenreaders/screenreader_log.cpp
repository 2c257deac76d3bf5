#include "screenreader_log.h"

#include <windows.h>

#include <vector>

#include "scoped_win.h"

namespace screenreader {

namespace {

std::string Environment(const char* name) {
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) return {};
  std::vector<char> value(needed);
  const DWORD written = GetEnvironmentVariableA(name, value.data(), needed);
  if (written == 0 || written >= needed) return {};
  return std::string(value.data(), written);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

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
