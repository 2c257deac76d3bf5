// The log the screen-reader stand-ins write and the tests read.
//
// Every call appends one line, UTF-8, ended by CR LF, with five tab-separated fields:
//   time      milliseconds since 1970-01-01 UTC, when the call arrived
//   library   "PCTKUSR" or "nvdaControllerClient"
//   entry     "#8" (PC-Talker's status), "#69" (PC-Talker's speech), "nvdaController_speakText"
//   args      "answer=1" / "answer=0" for #8, the three numbers "5,1,0" for #69, empty for NVDA
//   text      the spoken text in UTF-8 (from Shift_JIS for PC-Talker, from UTF-16 for NVDA),
//             with backslash, tab, CR and LF written as \\ \t \r \n
//
// Environment, read at every call:
//   RECITARA_SCREENREADER_LOG   the log file's path; nothing is logged while it is unset
//   RECITARA_PCTALKER_RUNNING   "0" makes PC-Talker's status answer "not running"
#pragma once
#include <string>

namespace screenreader {

void AppendCall(const char* library, const char* entry, const std::string& args, const std::wstring& text);
bool PcTalkerRunning();

}  // namespace screenreader
