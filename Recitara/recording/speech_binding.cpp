#include "recording/speech_binding.h"

#include "app_state.h"
#include "hfspeech.h"
#include "hfspeech_core.h"
#include "program_files.h"
#include "win_text.h"

#include <type_traits>

static_assert(std::is_same_v<SpeechRecorder::PositionFn, RecPositionSAPIFn>);

RecordingVoice ReadRecordingVoice(HWND nameCombo, HWND volumeCombo, HWND rateCombo, HWND pitchCombo) {
  return RecordingVoice{SelectedIndex(nameCombo), SelectedIndex(volumeCombo) * 5, SelectedIndex(rateCombo) - 10,
                        SelectedIndex(pitchCombo) - 10};
}

std::wstring WidePath(const std::string& path) { return wintext::WideFrom(CP_ACP, path).value_or(std::wstring()); }

SpeechRecorder::SpeechRecorder() : module_(LoadProgramLibrary("HFSpeech.dll")) {
  if (!module_) return;
  rec_ = reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecSAPI"));
  recEx_ = reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecExSAPI"));
  position_ = reinterpret_cast<PositionFn>(reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecPositionSAPI")));
}

recording::RecordEnd SpeechRecorder::Record(const std::wstring& path, const wchar_t* text, HWND owner,
                                            const RecordingVoice& voice, bool xml, int formatCode, HANDLE stop) {
  if (!recEx_) return recording::RecordEnd::Incomplete;
  switch (reinterpret_cast<RecExSAPIFn>(recEx_)(path.c_str(), text, owner, voice.voiceIndex, voice.volume,
                                                voice.rate, voice.pitch, 0, xml ? 1 : 0, formatCode, stop)) {
    case hfspeech::kRecComplete: return recording::RecordEnd::Complete;
    case hfspeech::kRecStopped: return recording::RecordEnd::Stopped;
    default: return recording::RecordEnd::Incomplete;
  }
}

void SpeechRecorder::Abort(HWND owner, const RecordingVoice& voice, int formatCode) {
  if (!rec_) return;
  reinterpret_cast<RecSAPIFn>(rec_)(L"", L"", owner, voice.voiceIndex, voice.volume, voice.rate, voice.pitch, 0,
                                    0, 1, formatCode);
}
