#include "message_box_watch.h"

#include "window_class.h"

namespace {

MessageBoxWatch* current = nullptr;

struct Statics {
  std::string text;
  HICON icon = nullptr;
};

BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
  auto* statics = reinterpret_cast<Statics*>(param);
  if (lstrcmpiA(testwindows::ClassOf(child).c_str(), "Static") != 0) return TRUE;
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    statics->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    return TRUE;
  }
  int length = GetWindowTextLengthA(child);
  std::string text(static_cast<size_t>(length) + 2, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(child, text.data(), length + 2)));
  if (!text.empty()) statics->text = text;
  return TRUE;
}

}  // namespace

MessageBoxWatch::MessageBoxWatch(int answer) : answer_(answer) {
  current = this;
  hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxWatch::~MessageBoxWatch() {
  if (hook_) UnhookWindowsHookEx(hook_);
  current = nullptr;
}

LRESULT CALLBACK MessageBoxWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && current) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (testwindows::ClassOf(window) == "#32770") current->note(window);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void MessageBoxWatch::note(HWND box) {
  // A box is activated again when it regains the focus; note and answer it once.
  if (GetPropA(box, "MessageBoxWatch.noted")) return;
  SetPropA(box, "MessageBoxWatch.noted", reinterpret_cast<HANDLE>(1));
  SeenMessageBox seen{};
  char caption[256] = {};
  GetWindowTextA(box, caption, sizeof caption);
  seen.caption = caption;
  Statics statics;
  EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&statics));
  seen.text = statics.text;
  seen.owner = GetWindow(box, GW_OWNER);
  seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
  seen.hasYes = GetDlgItem(box, IDYES) != nullptr;
  seen.hasNo = GetDlgItem(box, IDNO) != nullptr;
  seen.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
  seen.questionIcon = statics.icon && statics.icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION));
  seen.informationIcon =
      statics.icon && statics.icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION));
  seen.warningIcon = statics.icon && statics.icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING));
  seen_.push_back(seen);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, answer_)));
}
