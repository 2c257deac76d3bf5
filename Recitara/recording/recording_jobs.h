// Recording jobs: every entry (111), the selected entry (512), the clipboard text (513).
#pragma once
#include <windows.h>

void RecordAllCommand(HWND mainWindow);
void RecordSelectedCommand(HWND mainWindow);
void RecordClipboardCommand(HWND mainWindow);
