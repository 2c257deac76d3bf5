// The help menu: manual, command list, web pages, update check, version box.
#pragma once
#include <windows.h>

// Commands 561 to 568; any other identifier does nothing.
void HelpCommand(HWND mainWindow, int commandId);

// Hands a file name or a web address to the shell with its default verb, shown normally.
// The help commands and the update check open everything through this pointer, so the tests
// can see what would be opened without starting an editor or a browser.
using ShellOpenFunction = void (*)(HWND owner, const char* target);
extern ShellOpenFunction HelpShellOpen;
void ShellOpenWithDefaultVerb(HWND owner, const char* target);
