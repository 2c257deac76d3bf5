// The class name of a window, as the tests tell dialogs, message boxes and controls apart.
#pragma once
#include <windows.h>

#include <string>

namespace testwindows {

// Class names are at most 256 characters long.
inline std::string ClassOf(HWND window) {
  char name[257] = {};
  const int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

}  // namespace testwindows
