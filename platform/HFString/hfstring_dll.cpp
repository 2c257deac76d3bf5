// Placeholder over the system's code pages until the portable encoding core lands here.
#include <windows.h>
#include <cstring>

#define HFSTRING_BUILDING
#include "hfstring.h"

extern "C" {

int __cdecl ConvertToUnicode(const char* source, wchar_t* destination) {
  int n = MultiByteToWideChar(932, 0, source, -1, destination, 0x7fffffff);
  return n > 0;
}
int __cdecl ConvertToShiftJis(const wchar_t* source, char* destination) {
  int n = WideCharToMultiByte(932, 0, source, -1, destination, 0x7fffffff, nullptr, nullptr);
  return n > 0;
}
int __cdecl ConvertString(char*, int) { return 0; }
int __cdecl GetStringCode(const char*, int) { return 932; }
int __cdecl FindString(const char* text, const char* pattern, int* position) {
  const char* hit = std::strstr(text, pattern);
  *position = hit ? static_cast<int>(hit - text) : -1;
  return 1;
}
int __cdecl FindStringB(const char*, const char*, int* position) {
  *position = -1;
  return 1;
}
}
