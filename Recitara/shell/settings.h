// The settings kept between runs under HKCU\Software\Harrowfen\Recitara, and their dialogs.
#pragma once
#include <windows.h>

struct FeedbackSettingsRecord {
  int engine;  // 0 none, 1 SAPI5, 2 PC-Talker, 3 NVDA
  int voice;
  int volume;
  int rate;
  int pitch;
};

inline constexpr int kEngineNone = 0;
inline constexpr int kEngineSapi = 1;
inline constexpr int kEnginePcTalker = 2;
inline constexpr int kEngineNvda = 3;

extern FeedbackSettingsRecord FeedbackSettings;
extern int ShowFullPath;
extern int RemoveRecordedEntries;

int WriteDefaultSettings();
int LoadSettings(HWND mainWindow);
void SaveSettings(HWND mainWindow);
INT_PTR CALLBACK OptionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SpeechDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
