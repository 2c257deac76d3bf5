// Seam: the text file list arrives with its own change.
#include "lists/text_list.h"

void RegisterTextFiles(HWND) {}
void OpenSelectedTextFile(HWND) {}
void SwitchTextListDisplay(HWND) {}
void DeleteSelectedTextEntry(HWND) {}
void DeleteAllTextEntries(HWND) {}
void SpeakListPosition(HWND) {}
void RemoveTextListEntry(int) {}
