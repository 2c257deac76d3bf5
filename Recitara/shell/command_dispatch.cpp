#include "shell/command_dispatch.h"

#include "feedback/help_commands.h"
#include "feedback/spoken_feedback.h"
#include "lists/audio_list.h"
#include "lists/text_list.h"
#include "recording/recording_jobs.h"
#include "recording/voice_preview.h"
#include "resources/resource.h"
#include "shell/command_table.h"
#include "shell/main_window.h"
#include "shell/settings.h"

using recitara::RingControl;

namespace {

struct RingEntry {
  RingControl control;
  HWND* window;
};

const RingEntry kRing[] = {
    {RingControl::TextList, &TextList},         {RingControl::CharCode, &CharCodeCombo},
    {RingControl::Voice1Name, &Voice1NameCombo}, {RingControl::Voice1Volume, &Voice1VolumeCombo},
    {RingControl::Voice1Rate, &Voice1RateCombo}, {RingControl::Voice1Pitch, &Voice1PitchCombo},
    {RingControl::Voice2Use, &Voice2UseCombo},   {RingControl::Voice2Name, &Voice2NameCombo},
    {RingControl::Voice2Volume, &Voice2VolumeCombo}, {RingControl::Voice2Rate, &Voice2RateCombo},
    {RingControl::Voice2Pitch, &Voice2PitchCombo}, {RingControl::Quality, &QualityCombo},
    {RingControl::AudioList, &AudioList},
};

bool Voice2Off() { return SelectedIndex(Voice2UseCombo) == 0; }

void MoveFocus(RingControl (*step)(RingControl, bool)) {
  RingControl from = RingControlOf(GetFocus());
  SetFocus(WindowOf(step(from, Voice2Off())));
  // The device is stopped only after the focus has left the list, and silently.
  if (recitara::FocusMoveStopsPlayback(from) && PlaybackState.playing == 1) StopPlayback();
  LastFocus = GetFocus();
}

recitara::CommandContext CurrentContext(WPARAM wParam) {
  recitara::CommandContext ctx;
  HWND focus = GetFocus();
  ctx.focus = focus == TextList    ? recitara::FocusedList::TextList
              : focus == AudioList ? recitara::FocusedList::AudioList
                                   : recitara::FocusedList::None;
  ctx.textListCount = static_cast<int>(SendMessageA(TextList, LB_GETCOUNT, 0, 0));
  ctx.audioListCount = static_cast<int>(SendMessageA(AudioList, LB_GETCOUNT, 0, 0));
  ctx.playing = PlaybackState.playing == 1;
  ctx.previewBusy = PreviewBusy == 1;
  ctx.notifyCode = HIWORD(wParam);
  return ctx;
}

void RunSettingsDialog(HWND window, const char* templateName, DLGPROC procedure) {
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  DialogBoxParamA(instance, templateName, window, procedure, 0);
}

}  // namespace

RingControl RingControlOf(HWND window) {
  if (!window) return RingControl::Outside;
  for (const RingEntry& e : kRing) {
    if (*e.window == window) return e.control;
  }
  return RingControl::Outside;
}

HWND WindowOf(RingControl control) {
  for (const RingEntry& e : kRing) {
    if (e.control == control) return *e.window;
  }
  return AudioList;
}

void FocusForward() { MoveFocus(recitara::NextFocus); }
void FocusBackward() { MoveFocus(recitara::PreviousFocus); }

void ApplyVoice2Switch() {
  const BOOL enable = SelectedIndex(Voice2UseCombo) == 1;
  for (HWND combo : {Voice2NameCombo, Voice2VolumeCombo, Voice2RateCombo, Voice2PitchCombo}) {
    EnableWindow(combo, enable);
  }
}

HMENU ContextPopupForFocus() {
  HWND focus = GetFocus();
  if (focus == TextList) return TextListPopup;
  if (focus == AudioList) return AudioListPopup;
  return nullptr;
}

void ShowContextMenu(HWND window, LPARAM lParam) {
  POINT point{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  HMENU popup = ContextPopupForFocus();
  if (!popup) return;
  ClientToScreen(window, &point);
  if (FeedbackSettings.engine == kEnginePcTalker) SpeakFeedback(kAnnounceMenuOpen);
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN, point.x, point.y, 0, window, nullptr);
}

LRESULT DispatchCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<std::uint16_t>(LOWORD(wParam));
  const recitara::CommandInfo* command = recitara::FindCommand(id);
  if (!command || !recitara::CommandActs(*command, CurrentContext(wParam))) return 0;
  const bool onTextList = GetFocus() == TextList;

  switch (id) {
    case CMD_RECORD_ALL: RecordAllCommand(window); break;
    case IDC_VOICE2_USE_COMBO: ApplyVoice2Switch(); break;
    case CMD_REGISTER_TEXT_FILES: RegisterTextFiles(window); break;
    case CMD_OPEN_IN_EDITOR: OpenSelectedTextFile(window); break;
    case CMD_OPEN_DATA_FOLDER: OpenDataFolder(window); break;
    case CMD_SWITCH_TEXT_LIST_DISPLAY: SwitchTextListDisplay(window); break;
    case CMD_FOCUS_FORWARD: FocusForward(); break;
    case CMD_FOCUS_BACKWARD: FocusBackward(); break;
    case CMD_DELETE_SELECTED:
      onTextList ? DeleteSelectedTextEntry(window) : DeleteSelectedAudioFile(window);
      break;
    case CMD_DELETE_ALL: onTextList ? DeleteAllTextEntries(window) : DeleteAllAudioFiles(window); break;
    case CMD_EXIT: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case CMD_SPEAK_LIST_POSITION: SpeakListPosition(window); break;
    case CMD_RECORD_SELECTED: RecordSelectedCommand(window); break;
    case CMD_RECORD_CLIPBOARD: RecordClipboardCommand(window); break;
    case CMD_REFRESH_AUDIO_LIST: RefreshAudioListCommand(window); break;
    case CMD_PLAY_STOP: TogglePlayback(window); break;
    case CMD_PLAY_FROM_START: PlayFromStart(window); break;
    case CMD_BACK_10S:
    case CMD_BACK_1MIN:
    case CMD_BACK_5MIN:
    case CMD_FORWARD_10S:
    case CMD_FORWARD_1MIN:
    case CMD_FORWARD_5MIN: SeekPlayback(window, recitara::SeekStepMs(id)); break;
    case CMD_PAUSE_RESUME: TogglePause(window); break;
    case CMD_SPEAK_LENGTH: SpeakRecordingLength(window); break;
    case CMD_SPEAK_POSITION: SpeakPlaybackPosition(window); break;
    case CMD_PREVIEW_VOICE1: PreviewVoiceCommand(window, 1); break;
    case CMD_PREVIEW_VOICE2: PreviewVoiceCommand(window, 2); break;
    case CMD_OPTION_DIALOG: RunSettingsDialog(window, "OptionDialog", OptionDialogProc); break;
    case CMD_SPEECH_DIALOG: RunSettingsDialog(window, "SpeechDialog", SpeechDialogProc); break;
    case CMD_MANUAL:
    case CMD_COMMAND_LIST:
    case CMD_HISTORY_PAGE:
    case CMD_CHECK_UPDATE:
    case CMD_VERSION:
    case CMD_PRODUCT_PAGE:
    case CMD_MAKER_SITE:
    case CMD_INQUIRY_FORM: HelpCommand(window, id); break;
    case CMD_CONTEXT_MENU: ShowContextMenu(window, lParam); break;
    default: break;
  }
  return 0;
}
