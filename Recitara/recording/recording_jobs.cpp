// Seam: recording jobs arrive with their own change.
#include "recording/recording_jobs.h"

void RecordAllCommand(HWND) {}
void RecordSelectedCommand(HWND) {}
void RecordClipboardCommand(HWND) {}
