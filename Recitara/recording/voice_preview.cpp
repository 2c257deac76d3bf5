// Seam: voice previews arrive with their own change.
#include "recording/voice_preview.h"

int PreviewBusy = 0;

void PreviewVoiceCommand(HWND, int) {}
