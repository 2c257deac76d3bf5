// The settings kept between runs under HKCU\Software\Harrowfen\Recitara, and their dialogs.
#pragma once
#include <windows.h>

#include "app_state.h"

class SpeechLibrary;

// Shown once, owned by the window the user is in, when a dialog's OK or the exit could not
// store the settings; the program keeps using them until it ends.
inline constexpr char kSettingsNotSavedMessage[] = "設定を保存できませんでした。次に起動した時は、前に保存された設定で始まります。";

int WriteDefaultSettings();
int LoadSettings(HWND mainWindow);
void SaveSettings(HWND mainWindow);
INT_PTR CALLBACK OptionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SpeechDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// OpenSAPI, GetVoiceSAPI, CloseSAPI as one group for one combo box. The voice tokens that
// the library leaves as item data are released before COM ends on this thread: nothing of
// the program reads them, and after CloseSAPI they could no longer be released safely.
// Does nothing when an export is missing, so the box stays empty.
void FillVoiceCombo(const SpeechLibrary& library, HWND combo);
