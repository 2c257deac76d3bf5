// book_bench WORK VOICE_INDEX ROUNDS
//   records the work through the recording job as audio files and as a talking book, in turn
//   (the order alternating from round to round), with the voice of that index, and prints
//   the median milliseconds of each and what the book adds in percent. The job runs as the
//   program's worker runs it, on the real platform and speech library, without the dialog.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_state.h"
#include "bench_clock.h"
#include "recording/job_platform.h"
#include "recording/recording_jobs.h"
#include "recording/recording_core.h"
#include "recording/speech_binding.h"
#include "scoped_win.h"

namespace {

std::string TempFolder(const char* name) {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Empties the folder of what a run made: its files, and the files of the books in it.
void Empty(Win32JobPlatform& platform, const std::string& folder) {
  WIN32_FIND_DATAA found;
  scoped::FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) platform.RemoveFolder(folder + "\\" + name);
    else DeleteFileA((folder + "\\" + name).c_str());
  } while (FindNextFileA(find.get(), &found));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: book_bench WORK VOICE_INDEX ROUNDS\n");
    return 2;
  }
  const std::string work = argv[1];
  const int voice = std::atoi(argv[2]);
  const int rounds = std::max(1, std::atoi(argv[3]));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  recording::JobConfig config;
  config.dataFolder = TempFolder("RecitaraBookBench");
  config.generator = "Recitara bench";
  config.settings.voice1 = {"bench voice", voice, 20, 10, 10};
  config.settings.qualityPosition = 2;
  config.settings.aozora = text::AozoraRuby::kReading;
  // Both record a file a chapter, so that the book differs only by what makes it a book.
  config.settings.split.atHeadings = true;
  SpeechRecorder speech;
  if (!speech.ok()) {
    std::fprintf(stderr, "HFSpeech.dll not found\n");
    return 1;
  }
  const std::string name = work.substr(work.find_last_of("\\/") + 1);
  const std::vector<recording::Source> sources{recording::Source{false, name, work}};
  std::vector<double> times[2];
  std::size_t made[2] = {0, 0};
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const bool book = (k + round) % 2 == 1;
      recording::JobConfig run = config;
      run.settings.daisyBook = book;
      Win32JobPlatform platform(nullptr, speech, run.settings);
      Empty(platform, config.dataFolder);
      RecordingState.cancelRequested.store(0);
      const double start = NowMs();
      const recording::JobOutcome outcome = recording::RunRecordingJob(sources, run, platform);
      // The final pause is the same for both and no work: it is not counted.
      times[book].push_back(NowMs() - start - recording::kFinalPauseMs);
      made[book] = outcome.tracks;
      if (outcome.end != recording::JobEnd::Finished) {
        std::fprintf(stderr, "the %s job did not finish\n", book ? "book" : "files");
        return 1;
      }
      Empty(platform, config.dataFolder);
    }
  }
  const double files = Median(times[0]), book = Median(times[1]);
  std::printf("files %.0f ms (%zu files)  book %.0f ms (%zu files)  the book adds %+.2f%%\n", files, made[0], book,
              made[1], 100.0 * (book - files) / files);
  return 0;
}
