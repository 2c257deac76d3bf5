// Recording jobs: every entry (111), the selected entry (512), the clipboard text (513).
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "recording/recording_core.h"
#include "scoped_win.h"

void RecordAllCommand(HWND mainWindow);
void RecordSelectedCommand(HWND mainWindow);
void RecordClipboardCommand(HWND mainWindow);

// Shared by the user-interface thread and a job's worker.
struct RecordingStateRecord {
  // Set by RecDialog when the user asks to cancel; cleared by the worker when it ends the job
  // as cancelled, and by every new job before it starts: a request belongs to its own job.
  std::atomic<int> cancelRequested{0};
  // Signalled by RecDialog with the request: it stops the voice of the track being recorded.
  // Made by each job before its dialog opens and closed once the dialog and the worker are
  // gone; null between jobs.
  std::atomic<HANDLE> cancelEvent{nullptr};
  // The open RecDialog; the worker closes it by a message, so the dialog ends on its own thread.
  std::atomic<HWND> recDialogWindow{nullptr};
  // Where the job stands: written by the worker, read by the dialog and its progress key.
  scoped::SrwLock progressLock;
  recording::JobProgress progress;
  bool progressKnown = false;
  // The largest wave file a job may make: the format's own limit, lowered only by tests.
  unsigned long long wavLimitBytes = recording::kWavLimitBytes;
};
extern RecordingStateRecord RecordingState;

// Sent to RecDialog by the worker: wParam is the dialog's result (1 finished, 2 cancelled).
inline constexpr UINT kEndRecDialogMessage = WM_APP + 0x271;
// Sent to RecDialog by the worker when the progress line changed.
inline constexpr UINT kRecProgressMessage = WM_APP + 0x272;
// Sent to RecDialog by its text when the user presses the progress key (Space or F5).
inline constexpr UINT kRecProgressKeyMessage = WM_APP + 0x273;
// Sent by the worker, and waited for, once the speech library is loaded: lParam is its
// position function, which the dialog's refresh then asks. Only the dialog's thread holds
// the pointer.
inline constexpr UINT kRecSpeechLoadedMessage = WM_APP + 0x274;
// Sent by the worker, and waited for, before it frees the speech library: the dialog forgets
// the position function and stops its refresh on its own thread, so no call into the library
// can be under way or come later once the worker goes on to free it.
inline constexpr UINT kRecSpeechUnloadingMessage = WM_APP + 0x275;

// The clipboard's text into ClipboardEdit; 0 when the clipboard cannot be opened or holds no text.
int LoadClipboardText(HWND clipboardEdit);

INT_PTR CALLBACK RecDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
