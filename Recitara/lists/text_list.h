// The list of text files waiting to be recorded, and its commands.
#pragma once
#include <windows.h>

void RegisterTextFiles(HWND mainWindow);        // 501
void OpenSelectedTextFile(HWND mainWindow);     // 503
void SwitchTextListDisplay(HWND mainWindow);    // 505
void DeleteSelectedTextEntry(HWND mainWindow);  // 508, TextList half
void DeleteAllTextEntries(HWND mainWindow);     // 509, TextList half
void SpeakListPosition(HWND mainWindow);        // 511, both lists
void RemoveTextListEntry(int position);
