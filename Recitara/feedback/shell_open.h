// Opening a file or a web address with the shell's default verb.
#pragma once
#include <windows.h>

#include <string>

// Everything is opened through this pointer, so the tests can see what would be opened, and
// make it fail, without starting an editor or a browser. It returns the shell's answer: above
// 32 when the file or address was handed to a program, else the reason it was not.
using ShellOpenFunction = INT_PTR (*)(HWND owner, const char* target);
extern ShellOpenFunction ShellOpen;
// Shown normally.
INT_PTR ShellOpenWithDefaultVerb(HWND owner, const char* target);

// After the shell was asked to open a file: when its answer says it could not, a box owned by
// reportTo says so, names the file as shownPath and gives the reason where the shell told
// one. True when the file was opened.
bool ReportFailedOpen(HWND reportTo, INT_PTR shellAnswer, const std::string& shownPath);
