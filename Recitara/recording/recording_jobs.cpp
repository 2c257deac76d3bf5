#include "recording/recording_jobs.h"

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "feedback/help_core.h"
#include "feedback/spoken_feedback.h"
#include "lists/audio_list.h"
#include "lists/text_list.h"
#include "recording/dictionary_store.h"
#include "recording/job_platform.h"
#include "recording/job_run.h"
#include "recording/job_settings_win32.h"
#include "recording/recording_core.h"
#include "recording/speech_binding.h"
#include "scoped_win.h"

RecordingStateRecord RecordingState;

namespace {

constexpr char kEmptyListMessage[] = "録音するテキストファイルをリストに登録して下さい";
constexpr char kNoClipboardTextMessage[] = "クリップボードにテキストデータが無いため、録音することができません。";
// The count goes between the two halves.
constexpr char kSkippedMessageHead[] = "読み込めなかったテキストファイル";
constexpr char kSkippedMessageTail[] = "件は録音せずに飛ばしました。";
constexpr char kNoSpeechLibraryMessage[] = "音声ライブラリ HFSpeech.dll を読み込めないため、録音できません。";

constexpr char kNoConverterMessage[] =
    "MP3変換プログラム（HFAudio\\HFAudio.exe）が見つかりません。録音はWAVファイルのまま残しました。";

constexpr char kPaceNotKeptMessage[] =
    "測定した録音音声の速さをレジストリに保存できませんでした。次の録音でもう一度測定します。";

// The file name goes between the two halves.
constexpr char kIncompleteMessageHead[] = "録音ファイル「";
constexpr char kIncompleteMessageTail[] =
    "」に全文を書き込めませんでした。ディスクの空きが足りないか、ファイルが大きくなり過ぎています。"
    "書き込めた所までを残して録音を止めました。";

// The book's folder name goes between the two halves.
constexpr char kBookNotMadeHead[] = "DAISY図書「";
constexpr char kBookNotMadeTail[] =
    "」を作れませんでした。ディスクの空きが足りないか、データフォルダに書き込めません。"
    "作りかけの図書は残さずに録音を止めました。";

constexpr char kMarksMissingMessage[] =
    "録音に使った音声が文の位置を知らせなかったため、DAISY図書の一部の文は前の文と一続きで再生されます。"
    "見出しと文ごとの移動が粗くなることがあります。";

constexpr int kDialogFinished = 1;
constexpr int kDialogCancelled = static_cast<int>(recording::JobEnd::Cancelled);
constexpr int kDialogFailed = static_cast<int>(recording::JobEnd::Failed);
constexpr int kDialogNoSpeech = 4;

// Hands the speech library's position function to the dialog for as long as this lives: it
// is made after the library is loaded and goes before the library is freed. Both messages
// are sent, not posted: a posted message could be served after the library is gone.
class DialogPositionSource {
public:
  explicit DialogPositionSource(SpeechRecorder::PositionFn position) {
    SendMessageA(RecordingState.recDialogWindow.load(), kRecSpeechLoadedMessage, 0,
                 reinterpret_cast<LPARAM>(reinterpret_cast<void*>(position)));
  }
  ~DialogPositionSource() { SendMessageA(RecordingState.recDialogWindow.load(), kRecSpeechUnloadingMessage, 0, 0); }
  DialogPositionSource(const DialogPositionSource&) = delete;
  DialogPositionSource& operator=(const DialogPositionSource&) = delete;
};

// The sources and the settings were settled by the command.
DWORD RunJob(Job& job) {
  int result = kDialogNoSpeech;
  {
    SpeechRecorder speech;
    if (speech.ok()) {
      // Read once for the whole job, as every other setting: a change made meanwhile applies
      // from the next job.
      job.config.settings.dictionary = std::make_shared<const text::DictionaryMatcher>(LoadDictionaryMatcher());
      Win32JobPlatform platform(job.mainWindow, speech, job.config.settings);
      const DialogPositionSource position(speech.position());
      job.outcome = recording::RunRecordingJob(job.sources, job.config, platform);
      job.paceNotKept = platform.paceNotKept();
      result = static_cast<int>(job.outcome.end);
    } else {
      job.speechMissing = true;
    }
  }  // HFSpeech is freed before the dialog closes.
  PostMessageA(RecordingState.recDialogWindow.load(), kEndRecDialogMessage, static_cast<WPARAM>(result), 0);
  return 0;
}

}  // namespace

// One worker for all entries, the selected entry and the clipboard alike.
DWORD WINAPI RecordingWorker(void* job) { return RunJob(*static_cast<Job*>(job)); }

namespace {

recording::Source EntrySource(int position) {
  return recording::Source{false, TextListFileName(position), TextListFullPath(position)};
}

// Runs the job behind RecDialog and returns the dialog's result. The worker is started by
// the dialog once it exists, so it can never try to close a dialog that is not open yet.
INT_PTR RunJobDialog(Job& job) {
  RecordingState.cancelRequested.store(0);
  RecordingState.recDialogWindow.store(nullptr);
  // Manual reset: once set, every later recording of the job stops at once too.
  scoped::KernelHandle cancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  RecordingState.cancelEvent.store(cancelEvent.get());
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(job.mainWindow, GWLP_HINSTANCE));
  const INT_PTR result =
      DialogBoxParamA(instance, "RecDialog", job.mainWindow, RecDialogProc, reinterpret_cast<LPARAM>(&job));
  // The worker has nothing left to do but return; the job must outlive it.
  if (job.worker) WaitForSingleObject(job.worker.get(), INFINITE);
  RecordingState.recDialogWindow.store(nullptr);
  RecordingState.cancelEvent.store(nullptr);
  return result;
}

void WarnEmptyList(HWND mainWindow) {
  MessageBoxA(mainWindow, kEmptyListMessage, kMessageCaption, MB_ICONWARNING);
  SetFocus(TextList);
  // The main window gives the focus back to LastFocus whenever it is activated again.
  LastFocus = TextList;
}

void RemoveRecordedFromList(const Job& job) {
  if (!RemoveRecordedEntries) return;
  if (job.kind == JobKind::AllEntries) {
    if (job.outcome.skipped.empty()) {
      EmptyTextList();
      return;
    }
    // Entries that could not be read stay for another try; the rest go, last first so the
    // positions still hold.
    for (auto it = job.outcome.recorded.rbegin(); it != job.outcome.recorded.rend(); ++it) {
      RemoveTextListEntry(static_cast<int>(*it));
    }
  } else if (job.kind == JobKind::SelectedEntry && !job.outcome.recorded.empty()) {
    RemoveTextListEntry(job.selectedPosition);
  }
}

// Puts the audio list's selection on a file or a book the job made (its path), or on the
// list's first entry when there is none or it is not listed.
void SelectAudioFile(const std::string& path) {
  LRESULT at = LB_ERR;
  if (!path.empty()) at = AudioListEntryOf(path);
  SendMessageA(AudioList, LB_SETCURSEL, at == LB_ERR ? 0 : static_cast<WPARAM>(at), 0);
}

void FinishJob(Job& job, INT_PTR result) {
  if (job.speechMissing) {
    MessageBoxA(job.mainWindow, kNoSpeechLibraryMessage, kMessageCaption, MB_ICONWARNING);
    return;
  }
  if (result == kDialogFinished) {
    RemoveRecordedFromList(job);
    RefreshAudioList(job.mainWindow);
    SelectAudioFile(job.outcome.firstFile);
    SetFocus(AudioList);
    LastFocus = AudioList;
    if (job.config.settings.daisyBook && job.outcome.sources.size() == 1) {
      const std::string& book = job.outcome.sources.front().book;
      SpeakFeedback((kAnnounceBookMadeHead + book.substr(book.rfind('\\') + 1) + kAnnounceBookMadeTail).c_str(),
                    kAnnounceBooksMade.pauseMs);
    } else if (job.config.settings.daisyBook) {
      SpeakFeedback(kAnnounceBooksMade, static_cast<int>(job.outcome.sources.size()), 0);
    } else if (!recording::AnnouncesTracks(job.outcome)) {
      SpeakFeedback(kAnnounceRecordingFinished);
    } else {
      const int tracks = static_cast<int>(job.outcome.tracks);
      SpeakFeedback(job.outcome.splitForLimit ? kAnnounceTracksMadeForLimit : kAnnounceTracksMade, tracks, 0);
    }
    if (!job.outcome.skipped.empty()) {
      const std::string text =
          kSkippedMessageHead + std::to_string(job.outcome.skipped.size()) + kSkippedMessageTail;
      MessageBoxA(job.mainWindow, text.c_str(), kMessageCaption, MB_ICONWARNING);
    }
  }
  if (result == kDialogCancelled) {
    // What the job kept is listed; the focus stays where the user was.
    RefreshAudioList(job.mainWindow);
    SelectAudioFile(job.outcome.firstFile);
    if (job.config.settings.daisyBook && !job.outcome.sources.empty()) {
      SpeakFeedback(kAnnounceBooksKept, static_cast<int>(job.outcome.sources.size()), 0);
    } else if (job.outcome.tracks > 0) {
      SpeakFeedback(kAnnounceRecordingCancelled, static_cast<int>(job.outcome.tracks), 0);
    } else {
      SpeakFeedback(kAnnounceRecordingCancelledNothingKept);
    }
  }
  if (result == kDialogFailed && !job.outcome.bookNotMade.empty()) {
    // Nothing of that book is left to show; the books finished before it are listed.
    RefreshAudioList(job.mainWindow);
    SelectAudioFile(job.outcome.firstFile);
    const std::string& book = job.outcome.bookNotMade;
    const std::string text = kBookNotMadeHead + book.substr(book.rfind('\\') + 1) + kBookNotMadeTail;
    MessageBoxA(job.mainWindow, text.c_str(), kMessageCaption, MB_ICONWARNING);
  } else if (result == kDialogFailed) {
    const std::string& path = job.outcome.incompleteFile;
    // The message says that what was written is kept: the list shows it, and the file it names
    // is where the user lands when looking for it.
    RefreshAudioList(job.mainWindow);
    SelectAudioFile(path);
    const std::string text = kIncompleteMessageHead + path.substr(path.rfind('\\') + 1) + kIncompleteMessageTail;
    MessageBoxA(job.mainWindow, text.c_str(), kMessageCaption, MB_ICONWARNING);
  }
  // A cancelled or failed job may have kept wave files for want of the converter too.
  if (job.outcome.converterMissing) MessageBoxA(job.mainWindow, kNoConverterMessage, kMessageCaption, MB_ICONWARNING);
  if (job.outcome.marksMissing) MessageBoxA(job.mainWindow, kMarksMissingMessage, kMessageCaption, MB_ICONWARNING);
  if (job.paceNotKept) MessageBoxA(job.mainWindow, kPaceNotKeptMessage, kMessageCaption, MB_ICONWARNING);
}

void RunAndFinish(Job& job) { FinishJob(job, RunJobDialog(job)); }

unsigned LogicalProcessors() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return static_cast<unsigned>(info.dwNumberOfProcessors);
}

// Everything the job reads of the program is taken here, on the user-interface thread.
std::unique_ptr<Job> NewJob(JobKind kind, HWND mainWindow) {
  auto job = std::make_unique<Job>();
  job->kind = kind;
  job->mainWindow = mainWindow;
  job->config.dataFolder = kDataFolderPath;
  job->config.converterPath = recording::ConverterPath(ProgramFolder);
  job->config.wavLimitBytes = RecordingState.wavLimitBytes;
  job->config.settings = CaptureJobSettings(mainWindow);
  job->config.generator = "Recitara " + recitara::VersionLabel(recitara::kProgramVersion);
  job->config.workers = recording::WorkersOf(RecordingWorkers, LogicalProcessors());
  return job;
}

}  // namespace

void RecordAllCommand(HWND mainWindow) {
  const int count = TextListEntryCount();
  if (count <= 0) {
    WarnEmptyList(mainWindow);
    return;
  }
  auto job = NewJob(JobKind::AllEntries, mainWindow);
  for (int i = 0; i < count; ++i) job->sources.push_back(EntrySource(i));
  RunAndFinish(*job);
}

void RecordSelectedCommand(HWND mainWindow) {
  const int count = TextListEntryCount();
  if (count <= 0) {
    WarnEmptyList(mainWindow);
    return;
  }
  auto job = NewJob(JobKind::SelectedEntry, mainWindow);
  int position = static_cast<int>(SendMessageA(TextList, LB_GETCURSEL, 0, 0));
  // The list keeps a selection while it has entries; should it have none, the entry with
  // the caret is the one the user is on.
  if (position < 0 || position >= count) position = static_cast<int>(SendMessageA(TextList, LB_GETCARETINDEX, 0, 0));
  if (position < 0 || position >= count) position = 0;
  job->selectedPosition = position;
  job->sources.push_back(EntrySource(position));
  RunAndFinish(*job);
}

void RecordClipboardCommand(HWND mainWindow) {
  if (!LoadClipboardText(ClipboardEdit) || GetWindowTextLengthA(ClipboardEdit) == 0) {
    MessageBoxA(mainWindow, kNoClipboardTextMessage, kMessageCaption, MB_ICONWARNING);
    return;
  }
  auto job = NewJob(JobKind::Clipboard, mainWindow);
  job->sources.push_back(recording::Source{true, "", ""});
  RunAndFinish(*job);
}
