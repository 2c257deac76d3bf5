// Short spoken confirmations through the engine the user chose.
#pragma once

// Speaks a zero-ended Shift_JIS text, then holds the calling (UI) thread for the given
// milliseconds. Always returns 1.
int SpeakFeedback(const char* text, int milliseconds);
