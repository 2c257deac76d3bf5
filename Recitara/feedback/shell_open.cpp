#include "feedback/shell_open.h"

#include <shellapi.h>

#include "app_state.h"
#include "feedback/help_core.h"

ShellOpenFunction ShellOpen = ShellOpenWithDefaultVerb;

namespace {

// The file's path goes first.
constexpr char kOpenFailedMessage[] = "を開けませんでした。";
constexpr char kNoProgramReason[] = "この種類のファイルを開くプログラムが、Windowsに設定されていません。";
constexpr char kNotFoundReason[] = "ファイルが見つかりません。";
constexpr char kOtherReason[] = "ファイルを開くプログラムを起動できませんでした。";

const char* ReasonText(recitara::ShellOpenFailure failure) {
  switch (failure) {
    case recitara::ShellOpenFailure::NoProgram: return kNoProgramReason;
    case recitara::ShellOpenFailure::NotFound: return kNotFoundReason;
    default: return kOtherReason;
  }
}

}  // namespace

INT_PTR ShellOpenWithDefaultVerb(HWND owner, const char* target) {
  return reinterpret_cast<INT_PTR>(ShellExecuteA(owner, nullptr, target, nullptr, nullptr, SW_SHOWNORMAL));
}

bool ReportFailedOpen(HWND reportTo, INT_PTR shellAnswer, const std::string& shownPath) {
  const recitara::ShellOpenFailure failure = recitara::ShellOpenFailureOf(shellAnswer);
  if (failure == recitara::ShellOpenFailure::None) return true;
  // Without a program for .txt the shell shows nothing itself: this box is all the user learns.
  const std::string text = shownPath + kOpenFailedMessage + "\n" + ReasonText(failure);
  MessageBoxA(reportTo, text.c_str(), kMessageCaption, MB_ICONWARNING | MB_OK);
  return false;
}
