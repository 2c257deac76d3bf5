// Seam: the settings store arrives with its own change; until then nothing is read or kept.
#include "shell/settings.h"

FeedbackSettingsRecord FeedbackSettings{0, 0, 10, 10, 10};
int ShowFullPath = 1;
int RemoveRecordedEntries = 0;

int WriteDefaultSettings() { return 1; }
int LoadSettings(HWND) { return 1; }
void SaveSettings(HWND) {}

INT_PTR CALLBACK OptionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 2);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK SpeechDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return OptionDialogProc(dialog, message, wParam, lParam);
}
