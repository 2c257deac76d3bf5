// Turns one segment of text into samples with the engine of its voice.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "voice_tokens.h"

namespace standin {

struct SynthRequest {
  const VoiceSpec* voice = nullptr;
  std::u16string text;
  int volume = 100;  // 0..100, interface and markup combined
  int rate = 0;      // -10..10
  int pitch = 0;     // -10..10
  // Told the characters of the text spoken so far, as the engine gets through them: each
  // character for the tone voices, the whole text at once for Open JTalk. May be empty.
  std::function<void(size_t)> spoken;
  // Places in the text (UTF-16 units, ascending) of the segment's marks, and what is told
  // each one's index when it is reached: after the sink has every sample before it and none
  // after. Marks not reached when the speech stops are never told. `reached` may be empty.
  std::vector<size_t> marks;
  std::function<void(size_t)> reached;
};

// Receives mono samples at the output rate, in order; false stops the synthesis.
using SampleSink = std::function<bool(const std::vector<float>&)>;
// Polled between pieces of work: true when the speech was purged.
using StopCheck = std::function<bool()>;

// S_OK when everything was delivered (or the speech was stopped); an error when the engine
// failed, for an Open JTalk voice for instance when its program is missing.
HRESULT Synthesize(const SynthRequest& request, uint32_t rate, const SampleSink& sink, const StopCheck& stopped);

}  // namespace standin
