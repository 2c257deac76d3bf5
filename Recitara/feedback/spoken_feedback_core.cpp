#include "feedback/spoken_feedback_core.h"

#include "shell/settings_core.h"

namespace recitara {

FeedbackPath FeedbackPathFor(int engine) {
  switch (engine) {
    case 1: return FeedbackPath::Sapi;
    case 2: return FeedbackPath::PcTalker;
    case 3: return FeedbackPath::Nvda;
    default: return FeedbackPath::Silent;
  }
}

SapiVoiceSettings SapiSettingsFor(int voice, int volumeIndex, int rateIndex, int pitchIndex) {
  return {voice, VolumeFromIndex(volumeIndex), RateFromIndex(rateIndex), PitchFromIndex(pitchIndex)};
}

bool PausesAfter(FeedbackPath path, bool handedOver) { return path != FeedbackPath::Silent && handedOver; }

std::size_t WideBufferUnits(std::size_t byteLength) { return 2 * byteLength + 2; }

unsigned long PauseMilliseconds(int milliseconds) {
  return milliseconds > 0 ? static_cast<unsigned long>(milliseconds) : 0ul;
}

}  // namespace recitara
