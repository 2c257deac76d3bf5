// The stand-in's voices, read from their SAPI tokens in the registry: which engine speaks
// a token and with what settings.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "scoped_win.h"

namespace standin {

struct VoiceSpec {
  enum class Engine { None, Tone, OpenJTalk };
  std::wstring token_id;  // the token's full registry path
  std::wstring name;      // Attributes\Name
  Engine engine = Engine::None;
  double tone_hz = 0;
  // Open JTalk: Unix paths, and the voice's own all-pass constant and pitch offset.
  std::wstring program, dictionary, voice_file;
  std::wstring all_pass;  // empty: the voice file's default
  double half_tones = 0;
};

// Registry access by full path ("HKEY_LOCAL_MACHINE\\..."); an empty key when missing.
scoped::RegKey OpenRegistryPath(const std::wstring& path);
bool ReadRegistryString(HKEY key, const wchar_t* name, std::wstring& out);
// Token keys under a category path, in registry order (the order SAPI enumerates them).
std::vector<std::wstring> TokenIdsUnder(const std::wstring& category);
// Whether a token key's attributes meet "Name=...;Gender=..." requirements.
bool TokenMatches(HKEY token, const std::u16string& required);

// Reads the token at a full registry path ("HKEY_LOCAL_MACHINE\...").
bool LoadVoice(const std::wstring& token_id, VoiceSpec& out);

// Every token of the voice category, in registry order (the order SAPI enumerates them).
std::vector<std::wstring> VoiceTokenIds();

// The first token whose attributes meet "Name=...;Gender=..." requirements; false if none.
bool FindVoice(const std::u16string& required, VoiceSpec& out);

// The voice used before any SetVoice: the category's DefaultTokenId when it names a voice
// of this stand-in, else the first voice that has an engine here.
bool DefaultVoice(VoiceSpec& out);

}  // namespace standin
