#include "recording/speech_binding.h"

#include "app_state.h"
#include "hfspeech.h"
#include "hfspeech_core.h"
#include "program_files.h"
#include "win_text.h"

#include <algorithm>
#include <type_traits>

// The looked-up address is cast unchecked; this stops the build if the two pointer types differ.
static_assert(std::is_same_v<SpeechRecorder::PositionFn, RecPositionSAPIFn>);

RecordingVoice ReadRecordingVoice(HWND nameCombo, HWND volumeCombo, HWND rateCombo, HWND pitchCombo) {
  // Nothing is clamped: volume position 20 gives 100, rate position 10 gives 0, and no selection
  // (-1) gives volume -5.
  return RecordingVoice{SelectedIndex(nameCombo), SelectedIndex(volumeCombo) * 5, SelectedIndex(rateCombo) - 10,
                        SelectedIndex(pitchCombo) - 10};
}

std::wstring WidePath(const std::string& path) { return wintext::WideFrom(CP_ACP, path).value_or(std::wstring()); }

SpeechRecorder::SpeechRecorder() : module_(LoadProgramLibrary("HFSpeech.dll")) {
  if (!module_) return;
  rec_ = reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecSAPI"));
  recEx_ = reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecExSAPI"));
  recMarks_ = reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecMarksSAPI"));
  position_ = reinterpret_cast<PositionFn>(reinterpret_cast<void*>(GetProcAddress(module_.get(), "RecPositionSAPI")));
}

namespace {

recording::RecordEnd EndOf(int result) {
  switch (result) {
    case hfspeech::kRecComplete: return recording::RecordEnd::Complete;
    case hfspeech::kRecStopped: return recording::RecordEnd::Stopped;
    default: return recording::RecordEnd::Incomplete;
  }
}

}  // namespace

recording::RecordEnd SpeechRecorder::Record(const std::wstring& path, const wchar_t* text, HWND owner,
                                            const RecordingVoice& voice, bool xml, int formatCode, HANDLE stop) {
  if (!recEx_) return recording::RecordEnd::Incomplete;
  return EndOf(reinterpret_cast<RecExSAPIFn>(recEx_)(path.c_str(), text, owner, voice.voiceIndex, voice.volume,
                                                     voice.rate, voice.pitch, 0, xml ? 1 : 0, formatCode, stop));
}

recording::RecordEnd SpeechRecorder::RecordMarked(const std::wstring& path, const wchar_t* text, HWND owner,
                                                  const RecordingVoice& voice, int formatCode, HANDLE stop,
                                                  std::vector<long long>& marks) {
  std::fill(marks.begin(), marks.end(), -1);
  if (!recMarks_) return Record(path, text, owner, voice, true, formatCode, stop);
  constexpr unsigned long long kUnreached = ~0ull;
  // The library counts its entries in an int; a track of more sentences than that has the
  // rest heard with the last one it could mark.
  const int capacity = static_cast<int>(std::min<std::size_t>(marks.size(), 0x7FFFFFFF));
  std::vector<unsigned long long> offsets(static_cast<std::size_t>(capacity), kUnreached);
  int count = 0;
  const int result = reinterpret_cast<RecMarksSAPIFn>(recMarks_)(
      path.c_str(), text, owner, voice.voiceIndex, voice.volume, voice.rate, voice.pitch, 0, 1, formatCode, stop,
      offsets.data(), capacity, &count);
  for (std::size_t k = 0; k < offsets.size(); ++k)
    if (offsets[k] != kUnreached && offsets[k] <= 0x7FFFFFFFFFFFFFFFull) marks[k] = static_cast<long long>(offsets[k]);
  return EndOf(result);
}

void SpeechRecorder::Abort(HWND owner, const RecordingVoice& voice, int formatCode) {
  if (!rec_) return;
  reinterpret_cast<RecSAPIFn>(rec_)(L"", L"", owner, voice.voiceIndex, voice.volume, voice.rate, voice.pitch, 0,
                                    0, 1, formatCode);
}
