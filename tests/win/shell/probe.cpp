// Looks into a running Recitara from outside, for the end-to-end scenarios:
//   recitara_probe focus   prints the control id that has the focus (0 if none)
//   recitara_probe menu    prints 1 while the program is in menu mode, else 0
//   recitara_probe exists  prints 1 when the main window exists, else 0
//   recitara_probe selected ID   prints the selected index of the combo box ID (-1: none)
//   recitara_probe rect ID [TITLE]  prints the screen rectangle of control ID's client area as
//                                   "left top width height", in the main window or in the
//                                   dialog titled TITLE
//   recitara_probe boxtext TITLE   prints the message of the message box titled TITLE (its
//                                  bytes as the program has them, Shift_JIS)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "window_class.h"

namespace {

// A message box's message is its longest static text; the icon is a static without text.
BOOL CALLBACK LongestStatic(HWND child, LPARAM found) {
  if (lstrcmpiA(testwindows::ClassOf(child).c_str(), "Static") != 0) return TRUE;
  const int length = GetWindowTextLengthA(child);
  std::string text(static_cast<std::size_t>(length) + 2, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(child, text.data(), length + 2)));
  auto* longest = reinterpret_cast<std::string*>(found);
  if (text.size() > longest->size()) *longest = text;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HWND main = FindWindowA("RCTAWC", "Recitara");
  if (std::strcmp(argv[1], "exists") == 0) {
    std::printf("%d\n", main ? 1 : 0);
    return 0;
  }
  if (!main) return 1;
  if (std::strcmp(argv[1], "selected") == 0 && argc > 2) {
    HWND combo = GetDlgItem(main, std::atoi(argv[2]));
    std::printf("%d\n", combo ? static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) : -2);
    return 0;
  }
  if (std::strcmp(argv[1], "boxtext") == 0 && argc > 2) {
    HWND box = FindWindowA("#32770", argv[2]);
    if (!box) return 1;
    std::string text;
    EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&text));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::printf("\n");
    return 0;
  }
  if (std::strcmp(argv[1], "rect") == 0 && argc > 2) {
    HWND owner = main;
    if (argc > 3) owner = FindWindowA("#32770", argv[3]);
    HWND control = owner ? GetDlgItem(owner, std::atoi(argv[2])) : nullptr;
    RECT r{};
    if (!control || !GetClientRect(control, &r)) return 1;
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return 1;
  if (std::strcmp(argv[1], "focus") == 0) {
    std::printf("%d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
  } else if (std::strcmp(argv[1], "menu") == 0) {
    std::printf("%d\n", (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) || info.hwndMenuOwner ? 1 : 0);
  } else {
    return 2;
  }
  return 0;
}
