// The voice list shared by every export: filled the same way everywhere, so that a position
// in the program's combo box names the same voice in the library's hidden list.
#pragma once
#include <windows.h>
#include <sapi.h>
#include <sperror.h>

namespace hfspeech {

// Appends the installed voices to a combo box: description as text, token as item data.
void FillVoiceList(HWND list);

// The token's description (CoTaskMemAlloc'd, the caller frees it), or nullptr.
wchar_t* GetVoiceDescription(ISpObjectToken* token, LANGID language);

// Voice, volume, rate and the persistent pitch markup, the voice picked by its position in a
// hidden list filled like the program's. A position that names no voice leaves the voice alone.
void ApplyVoiceSettings(ISpVoice* voice, HWND owner, int voice_index, int volume, int rate, int pitch);

}  // namespace hfspeech
