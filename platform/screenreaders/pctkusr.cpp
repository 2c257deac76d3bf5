// PC-Talker's user library as the program calls it, by ordinal: 8 asks whether PC-Talker
// runs and takes speech, 69 speaks a Shift_JIS text. Logs each call; speaks nothing.
#include <windows.h>

#include <string>

#include "screenreader_log.h"
#include "win_text.h"

namespace {

std::wstring FromShiftJis(const char* text) {
  if (!text) return {};
  return wintext::WideFrom(932, text).value_or(std::wstring());
}

}  // namespace

extern "C" {

BOOL WINAPI PctkStatus() {
  const bool running = screenreader::PcTalkerRunning();
  screenreader::AppendCall("PCTKUSR", "#8", running ? "answer=1" : "answer=0", L"");
  return running ? TRUE : FALSE;
}

BOOL WINAPI PctkSpeak(const char* text, int a, int b, int c) {
  const std::string args = std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
  screenreader::AppendCall("PCTKUSR", "#69", args, FromShiftJis(text));
  return TRUE;
}

}
