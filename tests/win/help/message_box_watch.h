// Watches the message boxes that the calling thread opens, notes what each one said, and
// answers it with a chosen button, so that code which asks the user can run unattended.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct SeenMessageBox {
  std::string caption;
  std::string text;
  HWND owner;
  bool hasOk, hasYes, hasNo, hasCancel;
  bool questionIcon, informationIcon, warningIcon;
};

class MessageBoxWatch {
public:
  // `answer` is the button pressed in every box: IDOK, IDYES, IDNO...
  explicit MessageBoxWatch(int answer);
  ~MessageBoxWatch();
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

  const std::vector<SeenMessageBox>& seen() const { return seen_; }

private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  void note(HWND box);

  HHOOK hook_;
  int answer_;
  std::vector<SeenMessageBox> seen_;
};
