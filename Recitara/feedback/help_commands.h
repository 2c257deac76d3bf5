// The help menu: manual, command list, web pages, update check, version box.
#pragma once
#include <windows.h>

void HelpCommand(HWND mainWindow, int commandId);
