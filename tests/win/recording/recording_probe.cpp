// Looks into a running Recitara for the recording scenarios, and handles its clipboard:
//   recording_probe clip-set TEXT   puts TEXT (the ANSI form of the argument) on the clipboard
//   recording_probe clip-clear      empties the clipboard
//   recording_probe message         prints the text of Recitara's open message box (UTF-8); exit 1 if none
//   recording_probe ok              closes that message box with OK
//   recording_probe recording       prints 1 while RecDialog is open, else 0
//   recording_probe focus           prints the control id that has the focus in the main window
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "window_class.h"

namespace {

std::string WindowText(HWND w) {
  char text[2048] = {};
  GetWindowTextA(w, text, sizeof text);
  return text;
}

using testwindows::ClassOf;

struct Search {
  DWORD pid;
  const char* titles[2];
  HWND found;
};

BOOL CALLBACK FindDialogProc(HWND w, LPARAM p) {
  auto* search = reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != search->pid || !IsWindowVisible(w) || ClassOf(w) != "#32770") return TRUE;
  const std::string title = WindowText(w);
  for (const char* t : search->titles) {
    if (t && title == t) {
      search->found = w;
      return FALSE;
    }
  }
  return TRUE;
}

// A visible dialog of the main window's process whose title is one of the given ones.
HWND FindDialog(const char* a, const char* b = nullptr) {
  HWND main = FindWindowA("RCTAWC", "Recitara");
  if (!main) return nullptr;
  Search s{0, {a, b}, nullptr};
  GetWindowThreadProcessId(main, &s.pid);
  EnumWindows(FindDialogProc, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

BOOL CALLBACK LongestStaticProc(HWND c, LPARAM p) {
  auto* out = reinterpret_cast<std::string*>(p);
  if (_stricmp(ClassOf(c).c_str(), "Static") == 0) {
    std::string t = WindowText(c);
    if (t.size() > out->size()) *out = t;
  }
  return TRUE;
}

std::string LongestStatic(HWND dialog) {
  std::string best;
  EnumChildWindows(dialog, LongestStaticProc, reinterpret_cast<LPARAM>(&best));
  return best;
}

void PrintUtf8(const std::string& ansi) {
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, w.data(), n);
  const int m = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string u(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, u.data(), m, nullptr, nullptr);
  std::printf("%s\n", u.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string cmd = argv[1];
  if (cmd == "clip-set" && argc > 2) {
    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    const size_t n = std::strlen(argv[2]) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(block), argv[2], n);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    return 0;
  }
  if (cmd == "clip-clear") {
    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    CloseClipboard();
    return 0;
  }
  if (cmd == "message" || cmd == "ok") {
    HWND box = FindDialog("Recitara");
    if (!box) return 1;
    if (cmd == "message") PrintUtf8(LongestStatic(box));
    else PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (cmd == "recording") {
    std::printf("%d\n", FindDialog("テキスト録音中", "テキスト録音のキャンセル") ? 1 : 0);
    return 0;
  }
  if (cmd == "focus") {
    HWND main = FindWindowA("RCTAWC", "Recitara");
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!main || !GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return 1;
    std::printf("%d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
    return 0;
  }
  return 2;
}
