// Voice previews (541, 542): a sample sentence recorded to TempFolder and played.
#pragma once
#include <windows.h>

// 1 while a preview worker runs; set by the UI thread, cleared by the worker.
extern int PreviewBusy;

void PreviewVoiceCommand(HWND mainWindow, int voice);
