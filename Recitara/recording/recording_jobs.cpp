#include "recording/recording_jobs.h"

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "feedback/spoken_feedback.h"
#include "lists/audio_list.h"
#include "lists/text_list.h"
#include "recording/dictionary_store.h"
#include "recording/hidden_process.h"
#include "recording/recording_core.h"
#include "recording/speech_binding.h"
#include "recording/text_decoding.h"
#include "resources/resource.h"
#include "scoped_win.h"
#include "shell/settings_core.h"
#include "text_encoding.h"
#include "voice2_markup.h"

RecordingStateRecord RecordingState;

namespace {

constexpr char kEmptyListMessage[] = "録音するテキストファイルをリストに登録して下さい";
constexpr char kNoClipboardTextMessage[] = "クリップボードにテキストデータが無いため、録音することができません。";
constexpr char kCancelTitle[] = "テキスト録音のキャンセル";
constexpr char kCancelText[] = "テキスト録音の中断処理を行っています。\n暫くお待ちください。";
// The progress line from the cancel on: the job is winding down, not going on.
constexpr char kStoppingLine[] = "録音を中止しています";
// The count goes between the two halves.
constexpr char kSkippedMessageHead[] = "読み込めなかったテキストファイル";
constexpr char kSkippedMessageTail[] = "件は録音せずに飛ばしました。";
constexpr char kNoSpeechLibraryMessage[] = "音声ライブラリ HFSpeech.dll を読み込めないため、録音できません。";

constexpr char kNoConverterMessage[] =
    "MP3変換プログラム（HFAudio\\HFAudio.exe）が見つかりません。録音はWAVファイルのまま残しました。";

constexpr DWORD kConverterCancelPollMs = 100;
constexpr DWORD kConverterEndWaitMs = 5000;
constexpr UINT kConverterEndedExitCode = 1;

// Where a voice's measured pace is kept, for each voice and rate: "<voice>|<rate>" holds the
// microseconds it takes over a kana, "<voice>|<rate>|kanji" over a kanji and
// "<voice>|<rate>|pause" at a pause.
constexpr char kPaceKeyPath[] = "Software\\Harrowfen\\Recitara\\Pace";
// The sample is recorded small: its length is all that is read.
constexpr int kPaceFormatCode = 7;

// The file name goes between the two halves.
constexpr char kIncompleteMessageHead[] = "録音ファイル「";
constexpr char kIncompleteMessageTail[] =
    "」に全文を書き込めませんでした。ディスクの空きが足りないか、ファイルが大きくなり過ぎています。"
    "書き込めた所までを残して録音を止めました。";

constexpr int kDialogFinished = 1;
constexpr int kDialogCancelled = static_cast<int>(recording::JobEnd::Cancelled);
constexpr int kDialogFailed = static_cast<int>(recording::JobEnd::Failed);
constexpr int kDialogNoSpeech = 4;

enum class JobKind { AllEntries, SelectedEntry, Clipboard };

// One job from its command to its end. Owned by the user-interface thread, which waits for
// the worker to end before it reads the outcome.
struct Job {
  JobKind kind;
  HWND mainWindow;
  std::vector<recording::Source> sources;
  int selectedPosition = -1;  // the entry of a selected-entry job
  recording::JobOutcome outcome;
  bool speechMissing = false;
  scoped::KernelHandle worker;
};

class Win32JobPlatform final : public recording::JobPlatform {
public:
  Win32JobPlatform(HWND mainWindow, SpeechRecorder& speech, const text::DictionaryMatcher& dictionary)
      : mainWindow_(mainWindow), speech_(speech), dictionary_(dictionary) {}

  bool CancelRequested() override { return RecordingState.cancelRequested.load() != 0; }
  void ClearCancelRequest() override { RecordingState.cancelRequested.store(0); }
  bool FileExists(const std::string& path) override {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  long long FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  }
  void RemoveFile(const std::string& path) override { ::DeleteFileA(path.c_str()); }
  recording::LocalTime Now() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  }
  void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
  int QualityPosition() override { return SelectedIndex(QualityCombo); }
  bool Decode(const recording::Source& source, recording::DecodedSource& decoded) override {
    PreparedSource prepared = source.clipboard ? PrepareClipboardText(mainWindow_, &dictionary_)
                                               : PrepareTextFile(mainWindow_, source.fullPath, &dictionary_);
    if (prepared.status != DecodeStatus::Ok) return false;
    decoded.text = std::move(prepared.text);
    decoded.voice2 = std::move(prepared.voice2);
    return true;
  }
  recording::RecordEnd Record(const std::string& wavPath, const std::u16string& text, bool xml,
                              int formatCode) override {
    RecordingState.currentOutputPath = wavPath;
    // The same units as RecSAPI's text: handed over as they stand, not copied.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return speech_.Record(WidePath(wavPath), reinterpret_cast<const wchar_t*>(text.c_str()), mainWindow_, Voice(),
                          xml, formatCode, RecordingState.cancelEvent.load());
  }
  void AbortRecording() override {
    speech_.Abort(mainWindow_, Voice(), recording::JobFormatCode(SelectedIndex(QualityCombo)));
  }
  recording::VoicePace MeasuredPace(const std::optional<text::Voice2Settings>& voice2) override {
    const std::string name = PaceName(voice2);
    if (const recording::VoicePace kept = KeptPace(name); kept.known()) return kept;
    const recording::VoicePace measured =
        recording::PaceOf(SampleSeconds(recording::KanaPaceSample(), voice2),
                          SampleSeconds(recording::KanjiPaceSample(), voice2),
                          SampleSeconds(recording::PausePaceSample(), voice2));
    if (measured.known()) KeepPace(name, measured);
    return measured;
  }
  void ShowProgress(const recording::JobProgress& progress) override {
    {
      scoped::ExclusiveLock lock(RecordingState.progressLock);
      RecordingState.progress = progress;
      RecordingState.progressKnown = true;
    }
    PostMessageA(RecordingState.recDialogWindow.load(), kRecProgressMessage, 0, 0);
  }
  recording::ProcessRun RunProcess(const std::string& commandLine) override {
    using End = recording::ProcessRun::End;
    const scoped::KernelHandle process = StartHiddenProcess(commandLine);
    if (!process) return {End::NotStarted, 0};
    // A converter that hangs on a broken file must not hold the job for ever: Esc ends it.
    while (WaitForSingleObject(process.get(), kConverterCancelPollMs) == WAIT_TIMEOUT) {
      if (CancelRequested()) {
        TerminateProcess(process.get(), kConverterEndedExitCode);
        // Its MP3 file is closed only once it is gone; the job deletes that file next.
        WaitForSingleObject(process.get(), kConverterEndWaitMs);
        return {End::Cancelled, 0};
      }
    }
    DWORD exitCode = 1;
    if (!GetExitCodeProcess(process.get(), &exitCode)) exitCode = 1;
    return {End::Exited, exitCode};
  }

private:
  static RecordingVoice Voice() {
    return ReadRecordingVoice(Voice1NameCombo, Voice1VolumeCombo, Voice1RateCombo, Voice1PitchCombo);
  }

  // The voice as the list names it and the rate's position: what the pace depends on. Voice
  // 2's markup sets its rate inside voice 1's recording, which a voice may take relative to
  // voice 1's: its name holds both rates.
  static std::string PaceName(const std::optional<text::Voice2Settings>& voice2) {
    const std::string first =
        ComboItemText(Voice1NameCombo, SelectedIndex(Voice1NameCombo)) + "|" + std::to_string(SelectedIndex(Voice1RateCombo));
    if (!voice2) return first;
    return voice2->voiceName + "|" + std::to_string(voice2->ratePosition) + "|" + first;
  }

  // Microseconds a kana, a kanji and a pause, under the name, the name with "|kanji" and the
  // name with "|pause".
  static recording::VoicePace KeptPace(const std::string& name) {
    scoped::RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPaceKeyPath, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return {};
    auto read = [&](const std::string& value) {
      DWORD type = 0, data = 0, size = sizeof data;
      if (RegQueryValueExA(key.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
              ERROR_SUCCESS ||
          type != REG_DWORD || size != sizeof data)
        return 0.0;
      return data / 1e6;
    };
    return {read(name), read(name + "|kanji"), read(name + "|pause")};
  }

  static void KeepPace(const std::string& name, const recording::VoicePace& pace) {
    scoped::RegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPaceKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
      return;
    auto write = [&](const std::string& value, double seconds) {
      const DWORD data = static_cast<DWORD>(seconds * 1e6 + 0.5);
      RegSetValueExA(key.get(), value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    };
    write(name, pace.kanaSeconds);
    write(name + "|kanji", pace.kanjiSeconds);
    write(name + "|pause", pace.pauseSeconds);
  }

  // Records a sample with the recording voice, or in voice 2's markup, into a temporary file
  // and times it; 0 when nothing came of it.
  double SampleSeconds(const std::string& sample, const std::optional<text::Voice2Settings>& voice2) {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) return 0;
    const std::string path = std::string(folder) + "RecitaraPace.wav";
    // Voice 2 speaks the sample as it speaks a passage in corner brackets: 「 and 」 around it.
    const std::u16string spoken =
        text::SjisToUtf16(voice2 ? text::ApplyVoice2Markup("\x81\x75" + sample + "\x81\x76", *voice2) : sample);
    speech_.Record(WidePath(path), reinterpret_cast<const wchar_t*>(spoken.c_str()), mainWindow_, Voice(),
                   voice2.has_value(), kPaceFormatCode);
    std::string bytes;
    {
      scoped::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
      LARGE_INTEGER size{};
      if (file && GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
        bytes.resize(got);
      }
    }
    ::DeleteFileA(path.c_str());
    return recording::WaveSeconds(bytes).value_or(0.0);
  }

  HWND mainWindow_;
  SpeechRecorder& speech_;
  const text::DictionaryMatcher& dictionary_;
};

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

// The sources were settled by the command.
DWORD RunJob(Job& job) {
  int result = kDialogNoSpeech;
  {
    SpeechRecorder speech;
    if (speech.ok()) {
      // Read once for the whole job: a change made meanwhile applies from the next job.
      const text::DictionaryMatcher dictionary = LoadDictionaryMatcher();
      Win32JobPlatform platform(job.mainWindow, speech, dictionary);
      const DialogPositionSource position(speech.position());
      recording::JobConfig config{kDataFolderPath, recording::ConverterPath(ProgramFolder)};
      config.splitAtHeadings = recitara::SplitsAtHeadings(RecordingSplit);
      config.splitMinutes = recitara::TrackMinutesOfSplit(RecordingSplit);
      config.wavLimitBytes = RecordingState.wavLimitBytes;
      job.outcome = recording::RunRecordingJob(job.sources, config, platform);
      result = static_cast<int>(job.outcome.end);
    } else {
      job.speechMissing = true;
    }
  }  // HFSpeech is freed before the dialog closes.
  PostMessageA(RecordingState.recDialogWindow.load(), kEndRecDialogMessage, static_cast<WPARAM>(result), 0);
  return 0;
}

// One worker for all entries, the selected entry and the clipboard alike.
DWORD WINAPI RecordingWorker(void* job) { return RunJob(*static_cast<Job*>(job)); }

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

// Puts the audio list's selection on a file the job made, or on the list's first entry when
// there is none or the file is not listed.
void SelectAudioFile(const std::string& path) {
  LRESULT at = LB_ERR;
  if (!path.empty()) {
    const std::string name = path.substr(path.rfind('\\') + 1);
    at = SendMessageA(AudioList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  }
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
    if (!recording::AnnouncesTracks(job.outcome)) {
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
    if (job.outcome.tracks > 0) {
      SpeakFeedback(kAnnounceRecordingCancelled, static_cast<int>(job.outcome.tracks), 0);
    } else {
      SpeakFeedback(kAnnounceRecordingCancelledNothingKept);
    }
  }
  if (result == kDialogFailed) {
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
}

void RunAndFinish(Job& job) { FinishJob(job, RunJobDialog(job)); }

std::unique_ptr<Job> NewJob(JobKind kind, HWND mainWindow) {
  auto job = std::make_unique<Job>();
  job->kind = kind;
  job->mainWindow = mainWindow;
  return job;
}

}  // namespace

namespace {
// The dialog's text has the focus: the progress key reaches it, not the dialog.
LRESULT CALLBACK RecTextProc(HWND text, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropA(text, "RecitaraPreviousProc"));
  if (message == WM_GETDLGCODE && lParam) {
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && (key->wParam == VK_SPACE || key->wParam == VK_F5)) return DLGC_WANTMESSAGE;
  }
  if (message == WM_KEYDOWN && (wParam == VK_SPACE || wParam == VK_F5)) {
    SendMessageA(GetParent(text), kRecProgressKeyMessage, 0, 0);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(text, "RecitaraPreviousProc");
    SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return previous ? CallWindowProcA(previous, text, message, wParam, lParam) : DefWindowProcA(text, message, wParam, lParam);
}

constexpr UINT_PTR kProgressTimer = 1;

// The speech library's position function while the job's library is loaded, else null. The
// dialog's thread alone reads and writes it: the worker hands it over and takes it back by
// messages that thread serves, so it can never be called after the library is freed.
SpeechRecorder::PositionFn DialogPosition = nullptr;

// Whether the user has asked to cancel this job; the dialog's thread alone uses it.
bool Stopping = false;

// The furthest the voice was seen in the current track; the dialog's thread alone uses it.
struct {
  std::size_t file = 0, track = 0;
  long position = -1;
} SeenPosition;
constexpr UINT kProgressTimerMs = 1000;

// The progress line as it stands, with the voice's position in the current track when the
// speech library tells it; empty before the first track starts.
std::string ProgressLine() {
  if (Stopping) return kStoppingLine;
  recording::JobProgress progress;
  {
    scoped::ExclusiveLock lock(RecordingState.progressLock);
    if (!RecordingState.progressKnown) return {};
    progress = RecordingState.progress;
  }
  // The library forgets the position once a track is in its file, before the worker moves
  // on: the furthest position seen in a track stands, so the line never goes back.
  const SpeechRecorder::PositionFn ask = DialogPosition;
  long position = ask ? ask() : -1;
  if (SeenPosition.file != progress.file || SeenPosition.track != progress.track)
    SeenPosition = {progress.file, progress.track, -1};
  if (position > SeenPosition.position) SeenPosition.position = position;
  else position = SeenPosition.position;
  return recording::ProgressText(progress, position);
}

void ShowProgressLine(HWND dialog) {
  const std::string line = ProgressLine();
  char shown[256] = {};
  GetDlgItemTextA(dialog, IDC_REC_PROGRESS_TEXT, shown, sizeof shown);
  // Only a change is written: a screen reader may read a static control's every update.
  if (line != shown) SetDlgItemTextA(dialog, IDC_REC_PROGRESS_TEXT, line.c_str());
}
}  // namespace

INT_PTR CALLBACK RecDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      RecordingState.recDialogWindow.store(dialog);
      {
        scoped::ExclusiveLock lock(RecordingState.progressLock);
        RecordingState.progressKnown = false;
      }
      SeenPosition = {0, 0, -1};
      Stopping = false;
      DialogPosition = nullptr;
      SetTimer(dialog, kProgressTimer, kProgressTimerMs, nullptr);
      if (HWND text = GetDlgItem(dialog, IDC_REC_DIALOG_TEXT)) {
        SetPropA(text, "RecitaraPreviousProc", reinterpret_cast<HANDLE>(GetWindowLongPtrA(text, GWLP_WNDPROC)));
        SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecTextProc));
      }
      Job* job = reinterpret_cast<Job*>(lParam);
      job->worker.reset(CreateThread(nullptr, 0, RecordingWorker, job, 0, nullptr));
      // Without a worker nobody would ever close the dialog.
      if (!job->worker) EndDialog(dialog, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        RecordingState.cancelRequested.store(1);
        // The event outlives the dialog: the job closes it only after the dialog has ended.
        if (HANDLE stop = RecordingState.cancelEvent.load()) SetEvent(stop);
        SetWindowTextA(dialog, kCancelTitle);
        SetDlgItemTextA(dialog, IDC_REC_DIALOG_TEXT, kCancelText);
        Stopping = true;
        ShowProgressLine(dialog);
        return TRUE;
      }
      return FALSE;
    case kRecSpeechLoadedMessage:
      DialogPosition = reinterpret_cast<SpeechRecorder::PositionFn>(reinterpret_cast<void*>(lParam));
      return TRUE;
    case kRecSpeechUnloadingMessage:
      DialogPosition = nullptr;
      KillTimer(dialog, kProgressTimer);
      return TRUE;
    case kEndRecDialogMessage:
      DialogPosition = nullptr;
      KillTimer(dialog, kProgressTimer);
      EndDialog(dialog, static_cast<INT_PTR>(wParam));
      return TRUE;
    case kRecProgressMessage:
    case WM_TIMER:
      ShowProgressLine(dialog);
      return TRUE;
    case kRecProgressKeyMessage: {
      // Spoken without stopping anything: the job goes on on its worker.
      const std::string line = ProgressLine();
      if (!line.empty()) SpeakFeedback(line.c_str(), kProgressPauseMs);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

namespace {
// Whether the clipboard's owner put Unicode text there itself: the formats come in the order
// they were put, the ones the system makes from others after them.
bool OwnerPutUnicodeText() {
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    if (format == CF_UNICODETEXT) return true;
    if (format == CF_TEXT) return false;
  }
  return false;
}

// The text of a clipboard block, up to its terminator or the block's end, whichever comes
// first (the block's size bounds the copy even when its text lacks a terminator).
template <typename Char>
std::basic_string<Char> BlockText(HANDLE data) {
  std::basic_string<Char> copy;
  if (const auto* text = static_cast<const Char*>(GlobalLock(data))) {
    const SIZE_T size = GlobalSize(data) / sizeof(Char);
    SIZE_T length = 0;
    while (length < size && text[length] != 0) ++length;
    copy.assign(text, length);
    GlobalUnlock(data);
  }
  return copy;
}
}  // namespace

// Unicode text that its owner put on the clipboard becomes Shift_JIS by the text core's
// rule (a no-break space from a web page is a space), where the system's own ANSI copy has
// a "?" that a voice would read aloud, and is kept whole for the decoding, which carries
// what Shift_JIS cannot hold (𠮷, an emoji) to the voice. Text put there as ANSI is taken
// as its bytes, which the decoding's detection reads (they may be EUC-JP or UTF-8).
int LoadClipboardText(HWND clipboardEdit) {
  if (!OpenClipboard(MainWindow)) return 0;
  std::string copy;
  std::u16string unicode;
  bool found = false;
  if (HANDLE wide = OwnerPutUnicodeText() ? GetClipboardData(CF_UNICODETEXT) : nullptr) {
    unicode = BlockText<char16_t>(wide);
    copy = text::Utf16ToSjis(unicode);
    found = true;
  } else if (HANDLE data = GetClipboardData(CF_TEXT)) {
    copy = BlockText<char>(data);
    found = true;
  }
  CloseClipboard();
  if (!found) return 0;
  SetWindowTextA(clipboardEdit, "");
  SetWindowTextA(clipboardEdit, copy.c_str());
  KeepClipboardUnicodeText(std::move(unicode), WindowText(clipboardEdit));
  return 1;
}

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
