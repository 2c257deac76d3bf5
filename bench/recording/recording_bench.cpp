// recording_bench convert CONVERTER WAV MP3 RUNS
//   starts the converter as the program does (hidden, waited for) and prints the median ms
// recording_bench job FOLDER VOICE_NAME
//   records every .txt of FOLDER twice with the named voice: once by direct RecSAPI calls,
//   once as an F2 job through the real main window; prints both times in ms
// recording_bench split FOLDER VOICE_NAME SPLIT_POSITION RUNS
//   F2 jobs over every .txt of FOLDER, unsplit and split by the "録音の分割" row given, in
//   turn; the voice's pace is measured once before (as the program keeps it); prints the
//   median of each and the tracks the split made
// recording_bench workers FOLDER VOICE_NAME SPLIT_POSITION RUNS
//   F2 jobs over every .txt of FOLDER split by the row given, recorded one track at a time and
//   two at once, in turn (the order alternates run by run); the pace is measured once before;
//   prints the median of each and the highest working set of this process during each kind
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hfspeech.h"
#include "app_state.h"
#include "bench_clock.h"
#include "converter_start.h"
#include "lists/text_list.h"
#include "recording/recording_core.h"
#include "lists_fixture.h"
#include "resources/resource.h"
#include "shell/main_window.h"

namespace {

int Convert(const std::string& converter, const std::string& wav, const std::string& mp3, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = NowMs();
    const scoped::KernelHandle process = convertertest::StartConverter(converter, wav, mp3);
    if (!process) return 1;
    WaitForSingleObject(process.get(), INFINITE);
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.0f\n", times[times.size() / 2]);
  return 0;
}

std::vector<std::string> TextFiles(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*.txt").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring ReadShiftJis(const std::string& path) {
  std::string bytes;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char chunk[4096];
  DWORD got = 0;
  while (f != INVALID_HANDLE_VALUE && ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  const int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return w;
}

// Voice 1 as named, at its middle settings, 22.05 kHz stereo, Shift_JIS; -1 without the voice.
int SetUpVoice(const char* voiceName) {
  using namespace liststest;
  EnsureMainWindow();
  const int voice = static_cast<int>(
      SendMessageA(Voice1NameCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(voiceName)));
  if (voice < 0) {
    std::fprintf(stderr, "no voice named %s\n", voiceName);
    return -1;
  }
  SendMessageA(Voice1NameCombo, CB_SETCURSEL, static_cast<WPARAM>(voice), 0);
  SendMessageA(Voice1VolumeCombo, CB_SETCURSEL, 20, 0);
  SendMessageA(Voice1RateCombo, CB_SETCURSEL, 10, 0);
  SendMessageA(Voice1PitchCombo, CB_SETCURSEL, 10, 0);
  SendMessageA(Voice2UseCombo, CB_SETCURSEL, 0, 0);
  SendMessageA(QualityCombo, CB_SETCURSEL, 5, 0);  // 22.05 kHz stereo
  SendMessageA(CharCodeCombo, CB_SETCURSEL, 1, 0);
  return voice;
}

bool RegisterAll(const std::string& folder, const std::vector<std::string>& names) {
  using namespace liststest;
  std::string typed;
  for (const std::string& n : names) typed += "\"" + n + "\" ";
  RunAnswering([] { Command(CMD_REGISTER_TEXT_FILES); },
               {{"テキストファイルを開く", [folder](HWND d) { TypeFileNameAndConfirm(d, folder); }},
                {"テキストファイルを開く", [typed](HWND d) { TypeFileNameAndConfirm(d, typed); }}});
  if (TextListEntryCount() == static_cast<int>(names.size())) return true;
  std::fprintf(stderr, "registered %d of %zu files\n", TextListEntryCount(), names.size());
  return false;
}

int Job(const std::string& folder, const char* voiceName) {
  using namespace liststest;
  const int voice = SetUpVoice(voiceName);
  if (voice < 0) return 1;
  const std::vector<std::string> names = TextFiles(folder);
  const std::string data = kDataFolderPath;
  RemoveFiles(data, "*.wav");

  // The speech library's own calls on the same texts, one after the other.
  HMODULE library = LoadLibraryA("HFSpeech.dll");
  auto rec = reinterpret_cast<RecSAPIFn>(reinterpret_cast<void*>(GetProcAddress(library, "RecSAPI")));
  if (!rec) return 1;
  const double directStart = NowMs();
  for (const std::string& n : names) {
    const std::wstring text = ReadShiftJis(folder + "\\" + n);
    const std::string out = data + "\\direct-" + n + ".wav";
    std::wstring wide(out.begin(), out.end());
    rec(wide.c_str(), text.c_str(), MainWindow, voice, 100, 0, 0, 0, 0, 0, 16);
  }
  const double direct = NowMs() - directStart;
  FreeLibrary(library);
  RemoveFiles(data, "*.wav");

  if (!RegisterAll(folder, names)) return 1;
  const double jobStart = NowMs();
  Command(CMD_RECORD_ALL);
  const double job = NowMs() - jobStart;
  std::printf("files=%zu direct_ms=%.0f job_ms=%.0f\n", names.size(), direct, job);
  return 0;
}

// Counts the recordings the last job left, then clears them, so every job gets plain names.
// With `lengths`, also the seconds each holds, in name order.
std::size_t TakeRecordings(std::vector<double>* lengths = nullptr) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((std::string(kDataFolderPath) + "\\*.wav").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do names.emplace_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
  }
  std::sort(names.begin(), names.end());
  const std::size_t count = names.size();
  for (const std::string& name : lengths ? names : std::vector<std::string>()) {
    std::string bytes;
    HANDLE f = CreateFileA((std::string(kDataFolderPath) + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    char chunk[65536];
    DWORD got = 0;
    while (f != INVALID_HANDLE_VALUE && ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    lengths->push_back(recording::WaveSeconds(bytes).value_or(0.0));
  }
  liststest::RemoveFiles(kDataFolderPath, "*.wav");
  return count;
}

int Split(const std::string& folder, const char* voiceName, int position, int runs) {
  using namespace liststest;
  if (SetUpVoice(voiceName) < 0) return 1;
  const std::vector<std::string> names = TextFiles(folder);
  if (!RegisterAll(folder, names)) return 1;
  TakeRecordings();
  // The pace is measured by the first split job and kept: the runs below compare the
  // cutting and the extra recordings, as every later job of the user does.
  RecordingSplit = position;
  const double firstStart = NowMs();
  Command(CMD_RECORD_ALL);
  const double first = NowMs() - firstStart;
  std::vector<double> lengths;
  const std::size_t tracks = TakeRecordings(&lengths);
  std::string shown;
  for (double l : lengths) shown += (shown.empty() ? "" : ",") + std::to_string(static_cast<int>(l));
  std::vector<double> whole, split;
  for (int r = 0; r < runs; ++r) {
    // Which goes first changes every run: a job can find the machine busy with what the one
    // before it left (a large file being deleted, caches filled).
    for (int pos : r % 2 ? std::vector<int>{position, 0} : std::vector<int>{0, position}) {
      RecordingSplit = pos;
      const double start = NowMs();
      Command(CMD_RECORD_ALL);
      (pos ? split : whole).push_back(NowMs() - start);
      TakeRecordings();
    }
  }
  std::sort(whole.begin(), whole.end());
  std::sort(split.begin(), split.end());
  std::printf("files=%zu tracks=%zu track_seconds=%s first_split_ms=%.0f whole_ms=%.0f split_ms=%.0f\n", names.size(),
              tracks, shown.c_str(), first, whole[whole.size() / 2], split[split.size() / 2]);
  return 0;
}

// The highest working set of this process while it lives, sampled; the process's own peak
// covers its whole life, and so cannot tell one job from the next.
class WorkingSetWatch {
public:
  WorkingSetWatch() : thread_([this] {
      while (!done_) {
        PROCESS_MEMORY_COUNTERS counters{};
        if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
          highest_ = std::max<std::size_t>(highest_, counters.WorkingSetSize);
        Sleep(20);
      }
    }) {}
  ~WorkingSetWatch() {
    if (thread_.joinable()) Stop();
  }
  std::size_t Stop() {
    done_ = true;
    thread_.join();
    return highest_;
  }

private:
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> highest_{0};
  std::thread thread_;
};

int Workers(const std::string& folder, const char* voiceName, int position, int runs) {
  using namespace liststest;
  if (SetUpVoice(voiceName) < 0) return 1;
  const std::vector<std::string> names = TextFiles(folder);
  if (!RegisterAll(folder, names)) return 1;
  TakeRecordings();
  RecordingSplit = position;
  RecordingWorkers = 1;
  Command(CMD_RECORD_ALL);  // measures and keeps the pace
  const std::size_t tracks = TakeRecordings();
  std::vector<double> times[2];
  std::size_t memory[2] = {0, 0};
  for (int r = 0; r < runs; ++r) {
    for (int workers : r % 2 ? std::vector<int>{2, 1} : std::vector<int>{1, 2}) {
      RecordingWorkers = workers;
      WorkingSetWatch watch;
      const double start = NowMs();
      Command(CMD_RECORD_ALL);
      times[workers - 1].push_back(NowMs() - start);
      memory[workers - 1] = std::max(memory[workers - 1], watch.Stop());
      TakeRecordings();
    }
  }
  for (auto& t : times) std::sort(t.begin(), t.end());
  std::printf("files=%zu tracks=%zu one_ms=%.0f two_ms=%.0f one_peak_mb=%.1f two_peak_mb=%.1f\n", names.size(), tracks,
              times[0][times[0].size() / 2], times[1][times[1].size() / 2], static_cast<double>(memory[0]) / 1048576.0,
              static_cast<double>(memory[1]) / 1048576.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "convert") return Convert(argv[2], argv[3], argv[4], std::atoi(argv[5]));
  if (argc == 4 && std::string(argv[1]) == "job") return Job(argv[2], argv[3]);
  if (argc == 6 && std::string(argv[1]) == "split") return Split(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  if (argc == 6 && std::string(argv[1]) == "workers")
    return Workers(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  std::fprintf(stderr,
               "usage: recording_bench convert CONVERTER WAV MP3 RUNS | job FOLDER VOICE | split FOLDER VOICE ROW RUNS | "
               "workers FOLDER VOICE ROW RUNS\n");
  return 2;
}
