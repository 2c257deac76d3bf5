// The settings a recording job takes when it starts, read from the main window's boxes and
// the option flags. Called on the user-interface thread, before the job's worker exists; the
// dictionary is not read here (the worker reads its file).
#pragma once
#include <windows.h>

#include "recording/job_settings.h"

recording::JobSettings CaptureJobSettings(HWND mainWindow);
