#include "lists/audio_list.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "feedback/spoken_feedback.h"
#include "lists/audio_entries.h"
#include "lists/book_playback.h"
#include "lists/mci_sender.h"
#include "lists/playback_core.h"
#include "scoped_win.h"
#include "win_text.h"

PlaybackStateRecord PlaybackState{0, 0};

namespace {

constexpr char kDeleteRefused[] =
    "再生中は音声ファイルを削除することができません。\n再生を停止してから削除を実行してください。";
constexpr char kDeleteErrorCaption[] = "削除エラー";
// One book's entry, or the head of the list of several, goes before the text.
constexpr char kSeveralBooks[] = "次のDAISY図書";
constexpr char kBooksNotWhollyDeleted[] =
    "は、中に削除できないファイルかフォルダがあったため、全てを削除することはできませんでした。";
constexpr char kWhereTheRestIs[] =
    "残ったものは、ファイル(F)メニューの「音声ファイルの保存先を開く(E)」で開くフォルダで確かめてください。";
// A message box names at most this many books; the rest are counted.
constexpr std::size_t kBooksNamed = 5;

// The audio files of the book being played, and which of them is playing; empty while a
// recording file plays.
struct BookInPlay {
  std::vector<std::string> paths;
  std::size_t current = 0;
};
BookInPlay PlayingBook;

// True when MCI carried the command out.
bool Mci(const char* command, HWND notifyWindow = nullptr) {
  return SendMciCommand(command, nullptr, 0, notifyWindow) == 0;
}
bool Mci(const std::string& command) { return Mci(command.c_str()); }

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

bool OpenForPlayback(const std::string& path) { return Mci(recitara::MciOpenCommand(ShortPath(path))); }

bool IsPlainFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// A SMIL file's text. A book's SMIL files are small: one that is not, or cannot be read
// whole, counts as missing and so ends the book there.
std::optional<std::string> ReadSmilFile(const std::string& path) {
  constexpr LONGLONG kLargestSmil = 16 * 1024 * 1024;
  if (!IsRegularFile(path)) return std::nullopt;
  scoped::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestSmil) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                         got != bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

// The full paths of the audio files a book plays from its start; none when it has none to
// play or its folder is not a plain folder any more.
std::vector<std::string> BookAudioPaths(const std::string& folder) {
  std::vector<std::string> paths;
  if (!IsPlainFolder(folder)) return paths;
  const std::vector<std::string> names = recitara::BookAudioOrder(
      [&](std::size_t place) { return ReadSmilFile(folder + "\\" + recitara::SmilFileName(place)); });
  for (const std::string& name : names) paths.push_back(folder + "\\" + name);
  return paths;
}

// Opens what the selected entry plays first; for a book, what follows is kept for
// OnMciNotify. A book without a file to play opens nothing, and so fails as a recording file
// that is gone: nothing plays.
void OpenSelectedRecording() {
  PlayingBook = {};
  const std::string entry = ItemText(AudioList, ListSelection(AudioList));
  const std::optional<std::string> folder = recitara::BookFolderOfEntry(entry);
  if (!folder) {
    OpenForPlayback(RecordingPathOf(entry));
    return;
  }
  PlayingBook.paths = BookAudioPaths(RecordingPathOf(*folder));
  if (!PlayingBook.paths.empty()) OpenForPlayback(PlayingBook.paths.front());
}

void PlayOnWithNotify(HWND mainWindow) { Mci("play Play notify", mainWindow); }

// Goes on with the book's next audio file that opens; false when the book is at its end.
bool PlayNextBookFile(HWND mainWindow) {
  while (PlayingBook.current + 1 < PlayingBook.paths.size()) {
    ++PlayingBook.current;
    if (OpenForPlayback(PlayingBook.paths[PlayingBook.current])) {
      PlayOnWithNotify(mainWindow);
      return true;
    }
  }
  return false;
}

// Removes a book's folder with the files directly in it and nothing else; true when it is
// gone. A subfolder is not expected in a book and is never entered, however plain it looks:
// the book's writer made none, so what one holds is the user's, and a rule that went into
// plain subfolders would be only as safe as every kind of link being marked as one. A
// reparse point is left as it is too, file or folder, so nothing is reached through one.
// ncc.html goes last, and only when all else went: while anything of the book is left, its
// entry stays in the list where the user is told to look, and can be deleted again.
bool DeleteBookFolder(const std::string& folder) {
  if (!IsPlainFolder(folder)) return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
  bool whole = true;
  WIN32_FIND_DATAA found{};
  scoped::FindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (search) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == ".." || lstrcmpiA(name.c_str(), recitara::kBookNavigationFile) == 0) continue;
      if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
          !DeleteFileA((folder + "\\" + name).c_str())) {
        whole = false;
      }
    } while (FindNextFileA(search.get(), &found));
  }
  search.reset();
  if (!whole) return false;
  const std::string navigation = folder + "\\" + recitara::kBookNavigationFile;
  if (IsRegularFile(navigation) && !DeleteFileA(navigation.c_str())) return false;
  return RemoveDirectoryA(folder.c_str()) != 0;
}

// Deletes what an entry stands for. False only for a book not wholly removed: a recording
// file that stays is shown by the refreshed list, as it always was.
bool DeleteEntry(const std::string& entry) {
  if (const std::optional<std::string> folder = recitara::BookFolderOfEntry(entry)) {
    return DeleteBookFolder(RecordingPathOf(*folder));
  }
  DeleteFileA(RecordingPathOf(entry).c_str());
  return true;
}

void TellBooksNotWhollyDeleted(HWND mainWindow, const std::vector<std::string>& entries) {
  std::string text = entries.size() == 1 ? entries.front() : kSeveralBooks;
  text += kBooksNotWhollyDeleted;
  if (entries.size() > 1) {
    for (std::size_t i = 0; i < entries.size() && i < kBooksNamed; ++i) text += "\n" + entries[i];
    if (entries.size() > kBooksNamed) text += "\nほか" + std::to_string(entries.size() - kBooksNamed) + "件";
  }
  text += "\n";
  text += kWhereTheRestIs;
  MessageBoxA(mainWindow, text.c_str(), kDeleteErrorCaption, MB_ICONWARNING | MB_OK);
}

bool HasSelectedItem() { return ListItemCount(AudioList) > 0 && ListSelection(AudioList) >= 0; }

}  // namespace

void StopPlayback() {
  Mci("stop Play");
  Mci("close Play");
  PlaybackState.playing = 0;
  PlayingBook = {};
}

namespace {

// Adds the entries that entryOf makes of what the search for pattern finds, each where the
// list's order puts it, at most the fill limit of them; names it makes nothing of do not count.
int FillFound(HWND audioList, const char* pattern,
              const std::function<std::optional<std::string>(const WIN32_FIND_DATAA&)>& entryOf) {
  WIN32_FIND_DATAA found{};
  scoped::FindHandle search(FindFirstFileA(pattern, &found));
  if (!search) return 0;
  bool first = true;
  return recitara::FillNames(
      [&](std::string& entry) {
        for (;;) {
          if (!first && !FindNextFileA(search.get(), &found)) return false;
          first = false;
          if (std::optional<std::string> made = entryOf(found)) {
            entry = std::move(*made);
            return true;
          }
        }
      },
      [&](const std::string& entry) {
        // The list box's own sort compares digits as text and would put 23 seconds before 6.
        const std::size_t at = recitara::RecordingInsertPosition(
            static_cast<std::size_t>(ListItemCount(audioList)),
            [&](std::size_t i) { return ItemText(audioList, static_cast<int>(i)); }, entry);
        SendMessageA(audioList, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry.c_str()));
      });
}

}  // namespace

int FillAudioListWith(HWND audioList, const char* pattern) {
  return FillFound(audioList, pattern, [](const WIN32_FIND_DATAA& found) -> std::optional<std::string> {
    if (!recitara::ListsAsRecordingFile(found.cFileName)) return std::nullopt;
    return std::string(found.cFileName);
  });
}

int FillAudioListWithBooks(HWND audioList) {
  return FillFound(audioList, "*", [](const WIN32_FIND_DATAA& found) -> std::optional<std::string> {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    const std::string folder = found.cFileName;
    const bool reparsePoint = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Read only for a folder that could be a book: "." and ".." would look outside.
    if (!recitara::ListsAsBook(folder, reparsePoint, true)) return std::nullopt;
    if (!IsRegularFile(folder + "\\" + recitara::kBookNavigationFile)) return std::nullopt;
    return recitara::BookEntryText(folder);
  });
}

void FillAudioList(HWND audioList) {
  FillAudioListWith(audioList, "*.wav");
  FillAudioListWith(audioList, "*.mp3");
  FillAudioListWithBooks(audioList);
}

int AudioListEntryOf(const std::string& path) {
  std::string target = path;
  while (!target.empty() && target.back() == '\\') target.pop_back();
  const std::string name = target.substr(target.rfind('\\') + 1);
  const std::string entry = IsPlainFolder(target) ? recitara::BookEntryText(name) : name;
  return static_cast<int>(
      SendMessageA(AudioList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str())));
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
  const bool deleted = DeleteEntry(name);
  RefreshAudioList(mainWindow);
  const int next = recitara::SelectionAfterDelete(position, ListItemCount(AudioList));
  SendMessageA(AudioList, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
  if (deleted) {
    SetFocus(AudioList);
    SpeakFeedback(kAnnounceDeleted);
  } else {
    // The box is read aloud in place of the announcement; the focus comes back to the list after it.
    TellBooksNotWhollyDeleted(mainWindow, {name});
    SetFocus(AudioList);
  }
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
  std::vector<std::string> left;
  for (int i = 0; i < count; ++i) {
    const std::string entry = ItemText(AudioList, i);
    if (!DeleteEntry(entry)) left.push_back(entry);
  }
  SendMessageA(AudioList, LB_RESETCONTENT, 0, 0);
  if (left.empty()) {
    SetFocus(AudioList);
    SpeakFeedback(kAnnounceDeleted);
    return;
  }
  // The books that stay are listed again, so the message's names are there to be found.
  RefreshAudioList(mainWindow);
  SendMessageA(AudioList, LB_SETCURSEL, 0, 0);
  TellBooksNotWhollyDeleted(mainWindow, left);
  SetFocus(AudioList);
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
  // A book's start is its first audio file.
  if (PlayingBook.current > 0) {
    Mci("close Play");
    PlayingBook.current = 0;
    OpenForPlayback(PlayingBook.paths.front());
  }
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
    // A book's is that of the file it plays first.
    OpenSelectedRecording();
    text = FormatPlayTime(MciNumber("status Play length"));
    Mci("close Play");
    PlayingBook = {};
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

bool OnMciNotify(HWND mainWindow, WPARAM, LPARAM) {
  if (PlaybackState.playing != 1) return false;
  const std::int64_t length = MciNumber("status Play length");
  const std::int64_t position = MciNumber("status Play position");
  if (!recitara::PlaybackReachedEnd(length, position)) return false;
  Mci("stop Play");
  Mci("close Play");
  // A book plays on with its next file; a file that does not open is passed over.
  if (PlayNextBookFile(mainWindow)) return true;
  PlaybackState.playing = 0;
  PlayingBook = {};
  SpeakFeedback(kAnnouncePlaybackEnded);
  return true;
}
