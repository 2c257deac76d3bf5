#include "recording/job_platform.h"

#include "app_state.h"
#include "recording/hidden_process.h"
#include "recording/recording_jobs.h"
#include "recording/text_decoding.h"
#include "scoped_win.h"
#include "text_encoding.h"
#include "voice2_markup.h"
#include "win_text.h"

namespace {

constexpr DWORD kConverterCancelPollMs = 100;
constexpr DWORD kConverterEndWaitMs = 5000;
constexpr UINT kConverterEndedExitCode = 1;

// Where a voice's measured pace is kept, for each voice and rate: "<voice>|<rate>" holds the
// microseconds it takes over a kana, "<voice>|<rate>|kanji" over a kanji and
// "<voice>|<rate>|pause" at a pause.
constexpr char kPaceKeyPath[] = "Software\\Harrowfen\\Recitara\\Pace";
// The sample is recorded small: its length is all that is read.
constexpr int kPaceFormatCode = 7;

// Microseconds a kana, a kanji and a pause, under the name, the name with "|kanji" and the
// name with "|pause".
recording::VoicePace KeptPace(const std::string& name) {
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

// False when any figure could not be written: a pace kept in part would be read as unknown.
bool KeepPace(const std::string& name, const recording::VoicePace& pace) {
  scoped::RegKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPaceKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  auto write = [&](const std::string& value, double seconds) {
    const DWORD data = static_cast<DWORD>(seconds * 1e6 + 0.5);
    return RegSetValueExA(key.get(), value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
           ERROR_SUCCESS;
  };
  const bool kana = write(name, pace.kanaSeconds);
  const bool kanji = write(name + "|kanji", pace.kanjiSeconds);
  const bool pause = write(name + "|pause", pace.pauseSeconds);
  return kana && kanji && pause;
}

}  // namespace

bool Win32JobPlatform::CancelRequested() { return RecordingState.cancelRequested.load() != 0; }
void Win32JobPlatform::ClearCancelRequest() { RecordingState.cancelRequested.store(0); }

bool Win32JobPlatform::FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long Win32JobPlatform::FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

void Win32JobPlatform::RemoveFile(const std::string& path) { ::DeleteFileA(path.c_str()); }

bool Win32JobPlatform::WriteFile(const std::string& path, std::string_view bytes) {
  bool whole = false;
  {
    scoped::FileHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    whole = true;
    for (std::string_view rest = bytes; whole && !rest.empty();) {
      // One write moves at most 4 GB - 1 bytes.
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
      DWORD wrote = 0;
      whole = ::WriteFile(file.get(), rest.data(), piece, &wrote, nullptr) && wrote == piece;
      rest.remove_prefix(wrote);
    }
  }
  // Half a file would be taken for the whole one.
  if (!whole) ::DeleteFileA(path.c_str());
  return whole;
}

recording::LocalTime Win32JobPlatform::Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void Win32JobPlatform::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

bool Win32JobPlatform::Decode(const recording::Source& source, const recording::JobSettings& settings,
                              text::PreparedText& text) {
  PreparedSource prepared = source.clipboard ? PrepareClipboardText(mainWindow_, settings)
                                             : PrepareTextFile(mainWindow_, source.fullPath, settings);
  if (prepared.status != DecodeStatus::Ok) return false;
  text = std::move(prepared.text);
  return true;
}

recording::TrackRecording Win32JobPlatform::Record(const std::string& wavPath, const std::u16string& text, bool xml,
                                                   int formatCode) {
  // The same units as RecSAPI's text: handed over as they stand, not copied.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const recording::RecordEnd end = speech_.Record(WidePath(wavPath), reinterpret_cast<const wchar_t*>(text.c_str()),
                                                  mainWindow_, Voice(), xml, formatCode, RecordingState.cancelEvent.load());
  return {end, FileSize(wavPath)};
}

recording::TrackRecording Win32JobPlatform::RecordMarked(const std::string& wavPath, const std::u16string& text,
                                                         int formatCode, std::size_t marks) {
  std::vector<long long> offsets(marks, -1);
  const recording::RecordEnd end =
      speech_.RecordMarked(WidePath(wavPath), reinterpret_cast<const wchar_t*>(text.c_str()), mainWindow_, Voice(),
                           formatCode, RecordingState.cancelEvent.load(), offsets);
  return {end, FileSize(wavPath), std::move(offsets)};
}

std::optional<double> Win32JobPlatform::AudioSeconds(const std::string& path) {
  scoped::FileHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0) return std::nullopt;
  const auto whole = static_cast<unsigned long long>(size.QuadPart);
  const bool mp3 = path.size() >= 4 && _stricmp(path.c_str() + path.size() - 4, ".mp3") == 0;
  // A wave file's length is in its header; an MP3's is counted frame by frame, and a book's
  // files stay under an hour, tens of megabytes at most.
  constexpr unsigned long long kWaveHead = 64 * 1024, kLargestMp3 = 512ull << 20;
  if (mp3 && whole > kLargestMp3) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(mp3 ? whole : std::min(whole, kWaveHead)), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD piece = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 24));
    if (!ReadFile(file.get(), bytes.data() + got, want, &piece, nullptr) || piece == 0) break;
    got += piece;
  }
  bytes.resize(got);
  return mp3 ? recording::Mp3Seconds(bytes) : recording::WaveSecondsOfFile(bytes, whole);
}

bool Win32JobPlatform::CreateFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

// Never over something that stands there: a book is not written into a folder that exists.
bool Win32JobPlatform::MoveFolder(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}

// Only what the job put there: the files directly inside. A folder or a link inside it is no
// file of a book's and is left, and the folder with it.
void Win32JobPlatform::RemoveFolder(const std::string& path) {
  WIN32_FIND_DATAA found{};
  {
    scoped::FindHandle search(FindFirstFileA((path + "\\*").c_str(), &found));
    if (search) {
      do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        ::DeleteFileA((path + "\\" + found.cFileName).c_str());
      } while (FindNextFileA(search.get(), &found));
    }
  }
  RemoveDirectoryA(path.c_str());
}

// The job's event stops every recording that waits on it; the cancel flag stays down, so the
// job ends as the failure that called for the stop, not as the user's cancel. The event is
// the job's own and goes with it.
void Win32JobPlatform::StopRecordings() {
  if (HANDLE stop = RecordingState.cancelEvent.load()) SetEvent(stop);
}

void Win32JobPlatform::AbortRecording() {
  speech_.Abort(mainWindow_, Voice(), recording::JobFormatCode(settings_.qualityPosition));
}

recording::VoicePace Win32JobPlatform::MeasuredPace(const std::optional<text::Voice2Settings>& voice2) {
  const std::string name = PaceName(voice2);
  if (const recording::VoicePace kept = KeptPace(name); kept.known()) return kept;
  const recording::VoicePace measured =
      recording::PaceOf(SampleSeconds(recording::KanaPaceSample(), voice2),
                        SampleSeconds(recording::KanjiPaceSample(), voice2),
                        SampleSeconds(recording::PausePaceSample(), voice2));
  if (measured.known() && !KeepPace(name, measured)) paceNotKept_ = true;
  return measured;
}

void Win32JobPlatform::ShowProgress(const recording::JobProgress& progress) {
  {
    scoped::ExclusiveLock lock(RecordingState.progressLock);
    RecordingState.progress = progress;
    RecordingState.progressKnown = true;
  }
  PostMessageA(RecordingState.recDialogWindow.load(), kRecProgressMessage, 0, 0);
}

recording::ProcessRun Win32JobPlatform::RunProcess(const std::string& commandLine) {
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

RecordingVoice Win32JobPlatform::Voice() const {
  const recording::VoiceSettings& v = settings_.voice1;
  return RecordingVoice{v.index, v.volumePosition * 5, v.ratePosition - 10, v.pitchPosition - 10};
}

// The voice as the list names it and the rate's position: what the pace depends on. Voice
// 2's markup sets its rate inside voice 1's recording, which a voice may take relative to
// voice 1's: its name holds both rates.
std::string Win32JobPlatform::PaceName(const std::optional<text::Voice2Settings>& voice2) const {
  const std::string first = settings_.voice1.name + "|" + std::to_string(settings_.voice1.ratePosition);
  if (!voice2) return first;
  return voice2->voiceName + "|" + std::to_string(voice2->ratePosition) + "|" + first;
}

// Records a sample with the recording voice, or in voice 2's markup, into a temporary file
// and times it; 0 when nothing came of it.
double Win32JobPlatform::SampleSeconds(const std::string& sample, const std::optional<text::Voice2Settings>& voice2) {
  const std::optional<std::string> folder = wintext::TempPath();
  if (!folder || folder->empty()) return 0;
  const std::string path = *folder + "RecitaraPace.wav";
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
