#include "lists/audio_list.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <string>

#include "app_state.h"
#include "feedback/spoken_feedback.h"
#include "lists/mci_sender.h"
#include "lists/playback_core.h"
#include "scoped_win.h"
#include "win_text.h"

PlaybackStateRecord PlaybackState{0, 0};

namespace {

constexpr char kDeleteRefused[] =
    "再生中は音声ファイルを削除することができません。\n再生を停止してから削除を実行してください。";

void Mci(const char* command, HWND notifyWindow = nullptr) {
  SendMciCommand(command, nullptr, 0, notifyWindow);
}
void Mci(const std::string& command) { Mci(command.c_str()); }

// A query's reply as a number; a failed query reads as 0.
std::int64_t MciNumber(const char* command) {
  char reply[128] = {};
  if (SendMciCommand(command, reply, sizeof reply, nullptr) != 0) return 0;
  reply[sizeof reply - 1] = '\0';
  return recitara::ParseMciNumber(reply);
}


std::string ItemText(HWND list, int position) { return wintext::RowText(list, LB_GETTEXTLEN, LB_GETTEXT, position); }

// Always the data folder itself: should it not have been entered at start-up, the list shows
// another folder's files, and no deletion may reach those.
std::string RecordingPathOf(const std::string& name) { return recitara::RecordingPath(kDataFolderPath, name); }

// The short form keeps the command string plain; when the system has none (the file is gone),
// the full path is sent as it is and the open fails like any other.
std::string ShortPath(const std::string& path) { return wintext::ShortPathName(path).value_or(path); }

void OpenSelectedRecording() {
  const std::string name = ItemText(AudioList, ListSelection(AudioList));
  Mci(recitara::MciOpenCommand(ShortPath(RecordingPathOf(name))));
}

void PlayOnWithNotify(HWND mainWindow) { Mci("play Play notify", mainWindow); }

bool HasSelectedItem() { return ListItemCount(AudioList) > 0 && ListSelection(AudioList) >= 0; }

}  // namespace

void StopPlayback() {
  Mci("stop Play");
  Mci("close Play");
  PlaybackState.playing = 0;
}

int FillAudioListWith(HWND audioList, const char* pattern) {
  WIN32_FIND_DATAA found{};
  scoped::FindHandle search(FindFirstFileA(pattern, &found));
  if (!search) return 0;
  bool first = true;
  return recitara::FillNames(
      [&](std::string& name) {
        if (!first && !FindNextFileA(search.get(), &found)) return false;
        first = false;
        name = found.cFileName;
        return true;
      },
      [&](const std::string& name) {
        // The list box's own sort compares digits as text and would put 23 seconds before 6.
        const std::size_t at = recitara::RecordingInsertPosition(
            static_cast<std::size_t>(ListItemCount(audioList)),
            [&](std::size_t i) { return ItemText(audioList, static_cast<int>(i)); }, name);
        SendMessageA(audioList, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.c_str()));
      });
}

void FillAudioList(HWND audioList) {
  FillAudioListWith(audioList, "*.wav");
  FillAudioListWith(audioList, "*.mp3");
}

void RefreshAudioList(HWND) {
  SetCurrentDirectoryA(DataFolder.c_str());
  SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
  FillAudioList(AudioList);
}

void OpenDataFolder(HWND mainWindow) {
  ShellExecuteA(mainWindow, nullptr, kDataFolderPath, nullptr, nullptr, SW_SHOWNORMAL);
}

void RefreshAudioListCommand(HWND mainWindow) {
  RefreshAudioList(mainWindow);
  SendMessageA(AudioList, LB_SETCURSEL, 0, 0);
  SpeakFeedback(kAnnounceListRefreshed);
}

void DeleteSelectedAudioFile(HWND mainWindow) {
  if (!HasSelectedItem()) return;
  if (PlaybackState.playing == 1) {
    MessageBoxA(mainWindow, kDeleteRefused, "削除エラー", MB_ICONINFORMATION | MB_OK);
    return;
  }
  const int position = ListSelection(AudioList);
  const std::string name = ItemText(AudioList, position);
  const std::string question = name + "を削除します。\nこのまま音声ファイルを削除してよろしいですか？";
  if (MessageBoxA(mainWindow, question.c_str(), "削除確認", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  DeleteFileA(RecordingPathOf(name).c_str());
  RefreshAudioList(mainWindow);
  const int next = recitara::SelectionAfterDelete(position, ListItemCount(AudioList));
  SendMessageA(AudioList, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
  SetFocus(AudioList);
  SpeakFeedback(kAnnounceDeleted);
}

void DeleteAllAudioFiles(HWND mainWindow) {
  if (ListItemCount(AudioList) <= 0) return;
  if (PlaybackState.playing == 1) {
    MessageBoxA(mainWindow, kDeleteRefused, "削除エラー", MB_ICONINFORMATION | MB_OK);
    return;
  }
  if (MessageBoxA(mainWindow, "録音済みの音声ファイルを全て削除します。\nこのまま削除してよろしいですか？",
                  "削除確認", MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  const int count = ListItemCount(AudioList);
  for (int i = 0; i < count; ++i) DeleteFileA(RecordingPathOf(ItemText(AudioList, i)).c_str());
  SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
  SetFocus(AudioList);
  SpeakFeedback(kAnnounceDeleted);
}

void TogglePlayback(HWND mainWindow) {
  if (PlaybackState.playing != 0) {
    StopPlayback();
    return;
  }
  if (!HasSelectedItem()) return;
  OpenSelectedRecording();
  Mci("seek Play to 0");
  PlayOnWithNotify(mainWindow);
  PlaybackState.playing = 1;
}

void PlayFromStart(HWND mainWindow) {
  if (PlaybackState.playing != 1) return;
  Mci("stop Play");
  Mci("seek Play to 0");
  PlayOnWithNotify(mainWindow);
}

void SeekPlayback(HWND mainWindow, int stepMs) {
  if (PlaybackState.playing != 1) return;
  Mci("stop Play");
  const std::int64_t position = MciNumber("status Play position");
  Mci(recitara::MciSeekCommand(recitara::SeekTarget(position, stepMs)));
  PlayOnWithNotify(mainWindow);
}

void TogglePause(HWND) {
  if (PlaybackState.playing != 1) return;
  if (PlaybackState.paused == 1) {
    Mci("resume Play");
    PlaybackState.paused = 0;
  } else {
    Mci("pause Play");
    PlaybackState.paused = 1;
  }
}

std::string FormatPlayTime(std::int64_t milliseconds) {
  const recitara::PlayTime t = recitara::SplitPlayTime(milliseconds);
  return FormatAnnouncement(kAnnounceRecordingLength, t.minutes, t.seconds);
}

void SpeakRecordingLength(HWND) {
  std::string text;
  if (PlaybackState.playing == 1) {
    text = FormatPlayTime(MciNumber("status Play length"));
  } else {
    if (!HasSelectedItem()) return;
    OpenSelectedRecording();
    text = FormatPlayTime(MciNumber("status Play length"));
    Mci("close Play");
  }
  SpeakFeedback(text.c_str(), kAnnounceRecordingLength.pauseMs);
}

void SpeakPlaybackPosition(HWND) {
  if (PlaybackState.playing == 1) {
    const recitara::PlayTime t = recitara::SplitPlayTime(MciNumber("status Play position"));
    SpeakFeedback(kAnnouncePlaybackPosition, t.minutes, t.seconds);
  } else {
    SpeakFeedback(kAnnounceNotPlaying);
  }
}

bool OnMciNotify(HWND, WPARAM, LPARAM) {
  if (PlaybackState.playing != 1) return false;
  const std::int64_t length = MciNumber("status Play length");
  const std::int64_t position = MciNumber("status Play position");
  if (!recitara::PlaybackReachedEnd(length, position)) return false;
  Mci("stop Play");
  Mci("close Play");
  PlaybackState.playing = 0;
  SpeakFeedback(kAnnouncePlaybackEnded);
  return true;
}
