// The decisions of spoken feedback that need no window: which path an engine value takes,
// the SAPI parameters, whether the pause follows, and the size of the wide text buffer.
#pragma once
#include <cstddef>
#include <string>

namespace recitara {

enum class FeedbackPath { Silent, Sapi, PcTalker, Nvda };

// 0 none, 1 SAPI 5, 2 PC-Talker, 3 NVDA; any other value is silent.
FeedbackPath FeedbackPathFor(int engine);

struct SapiVoiceSettings {
  int voice;
  int volume;  // 0 to 100
  int rate;    // -10 to +10
  int pitch;   // -10 to +10
};
// From the positions of the spoken-feedback dialog's boxes.
SapiVoiceSettings SapiSettingsFor(int voice, int volumeIndex, int rateIndex, int pitchIndex);

// The pause exists to let speech that was handed over be heard before the program moves on:
// it follows only when a speaking path took the text (PC-Talker running, NVDA's client and
// HFSpeech found).
bool PausesAfter(FeedbackPath path, bool handedOver);

// UTF-16 code units for the converted form of a Shift_JIS text of the given byte length,
// terminator included. Sized from the text so that no announcement can overrun it: every
// byte yields at most one code unit, with room to spare for a converter that substitutes.
std::size_t WideBufferUnits(std::size_t byteLength);

// An announcement's text with its "%d" placeholders filled in order; placeholders beyond the
// second, and every other byte, stay as they are. Works on Shift_JIS bytes: '%' is never the
// trail byte of a double-byte character.
std::string FillPlaceholders(const std::string& format, int first, int second);

// A pause as the sleep call takes it: negative means none.
unsigned long PauseMilliseconds(int milliseconds);

}  // namespace recitara
