// What the list tests share: the one real main window of the process, a way to answer the
// modal windows that a command opens (the open dialog, message boxes), the announcements
// the lists make, and wave files to play.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "control_reads.h"
#include "test_files.h"

namespace liststest {

// Creates the main window on first use (its start-up makes the data folder current).
void EnsureMainWindow();
void Command(int id);
// Gives a control the focus as Tab would, so that the main window hands it back to the
// control after a message box.
void FocusByKeyboard(HWND control);
// Dispatches the thread's pending messages.
void Pump();
// Pumps messages until done() holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// What the screen reader was given to speak since the last ClearAnnouncements, in order
// (Shift_JIS). The feedback engine is NVDA, whose stand-in logs every call.
void ClearAnnouncements();
std::vector<std::string> Announcements();

// MCI command strings sent by the lists since the last ClearMciLog (they still reach MCI).
void ClearMciLog();
std::vector<std::string> MciLog();
// The replies of the logged commands that asked for one, in order ("" for a failed query).
std::vector<std::string> MciReplies();

// One modal window that a command opens, and what to do with it. The step waits for a
// visible dialog of this process with the given caption, reads its message text, then acts.
struct DialogStep {
  std::string caption;
  std::function<void(HWND dialog)> act;
};
struct SeenDialog {
  std::string caption;
  std::string text;  // the message text of a message box; empty for other dialogs
};
// Runs command on this thread while a helper thread works through the steps in order.
// Returns what the steps found; a step that found no window in time is left out.
std::vector<SeenDialog> RunAnswering(const std::function<void()>& command, const std::vector<DialogStep>& steps);

// Actions for DialogStep.
void PressButton(HWND dialog, int id);
// Types text into the open dialog's file-name box and confirms.
void TypeFileNameAndConfirm(HWND dialog, const std::string& text);
// Selects every file that the open dialog's folder view shows, then confirms.
void SelectAllFilesAndConfirm(HWND dialog);

// Files for the tests.
using testfiles::ReadWholeFile;
void WriteFile(const std::string& path, const std::string& bytes);
// A PCM wave file of the given length (8 kHz, 8-bit, mono).
void WriteWave(const std::string& path, int milliseconds);
// Makes the folder and its parents.
void MakeFolder(const std::string& path);
// Removes the files in folder that match pattern.
void RemoveFiles(const std::string& folder, const char* pattern);
std::string TempRoot();

std::vector<std::string> ListItems(HWND list);

}  // namespace liststest
