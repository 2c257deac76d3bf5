#include "recording/job_settings_win32.h"

#include "app_state.h"
#include "resources/resource.h"

namespace {

HWND Control(HWND mainWindow, int id) { return GetDlgItem(mainWindow, id); }

// The voice-2 settings when voice 2 is on. Without a selected voice (a saved position
// beyond the installed voices) the first listed voice speaks the brackets, so they are
// still told apart by volume, rate and pitch and the tags name a real voice.
std::optional<text::Voice2Settings> ReadVoice2(HWND mainWindow) {
  if (SelectedIndex(Control(mainWindow, IDC_VOICE2_USE_COMBO)) != 1) return std::nullopt;
  const HWND names = Control(mainWindow, IDC_VOICE2_NAME_COMBO);
  int index = SelectedIndex(names);
  if (index < 0 && SendMessageA(names, CB_GETCOUNT, 0, 0) > 0) index = 0;
  text::Voice2Settings s;
  if (index >= 0) s.voiceName = ComboItemText(names, index);
  s.volumePosition = SelectedIndex(Control(mainWindow, IDC_VOICE2_VOLUME_COMBO));
  s.ratePosition = SelectedIndex(Control(mainWindow, IDC_VOICE2_RATE_COMBO));
  s.pitchPosition = SelectedIndex(Control(mainWindow, IDC_VOICE2_PITCH_COMBO));
  return s;
}

}  // namespace

recording::JobSettings CaptureJobSettings(HWND mainWindow) {
  recording::JobSettings s;
  s.qualityPosition = SelectedIndex(Control(mainWindow, IDC_QUALITY_COMBO));
  s.charCodePosition = SelectedIndex(Control(mainWindow, IDC_CHAR_CODE_COMBO));
  const HWND voiceNames = Control(mainWindow, IDC_VOICE1_NAME_COMBO);
  s.voice1.index = SelectedIndex(voiceNames);
  s.voice1.name = ComboItemText(voiceNames, s.voice1.index);
  s.voice1.volumePosition = SelectedIndex(Control(mainWindow, IDC_VOICE1_VOLUME_COMBO));
  s.voice1.ratePosition = SelectedIndex(Control(mainWindow, IDC_VOICE1_RATE_COMBO));
  s.voice1.pitchPosition = SelectedIndex(Control(mainWindow, IDC_VOICE1_PITCH_COMBO));
  s.voice2 = ReadVoice2(mainWindow);
  s.split = recording::SplitOfRow(RecordingSplit);
  s.daisyBook = RecordingForm == 1;
  if (AozoraCleanup) s.aozora = AozoraRubyBase ? text::AozoraRuby::kBase : text::AozoraRuby::kReading;
  return s;
}
