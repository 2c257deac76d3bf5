// The list of text files waiting to be recorded, and its commands.
#pragma once
#include <windows.h>

#include <string>

void RegisterTextFiles(HWND mainWindow);        // 501
void OpenSelectedTextFile(HWND mainWindow);     // 503
void SwitchTextListDisplay(HWND mainWindow);    // 505
void DeleteSelectedTextEntry(HWND mainWindow);  // 508, TextList half
void DeleteAllTextEntries(HWND mainWindow);     // 509, TextList half
void SpeakListPosition(HWND mainWindow);        // 511, both lists
void RemoveTextListEntry(int position);

// Shows the open dialog for text files, owned by owner. 1 when the user confirmed a choice
// (the selection then holds it), 0 when the dialog was cancelled or failed.
int ChooseTextFiles(HWND owner);

// The entries for the recording jobs. The count is TextList's item count; a position outside
// it reads as an empty string.
int TextListEntryCount();
std::string TextListFullPath(int position);
std::string TextListFileName(int position);
// Removes every entry (509 after confirmation, and the jobs after recording all entries).
void EmptyTextList();
