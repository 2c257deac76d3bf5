// What cutting a text into tracks costs on the text's side, against the same text made in
// one piece, in one run: the longest real work and 10 MB of real works, cleaned up, with
// voice 2 on, cut at the headings and every 3,500 characters (about ten minutes of speech)
// and each track marked up and converted on its own. A job's time is the voice's: tens of
// minutes of speech for these texts; the figures here are what splitting adds to that.
//   build/native/bench/tracks_bench
#include <benchmark/benchmark.h>

#include <string>

#include "aozora_works.h"
#include "text_pipeline.h"
#include "tracks.h"

namespace {

using benchtexts::LongestWork;
using benchtexts::TenMegabytesOfWorks;

text::TextPasses Passes() {
  text::TextPasses p;
  p.aozora = text::AozoraRuby::kReading;
  return p;
}

text::Voice2Settings Voice2() {
  text::Voice2Settings v;
  v.voiceName = "Recitara Tone 2";
  v.volumePosition = 20;
  v.ratePosition = 10;
  v.pitchPosition = 10;
  return v;
}

void Whole(benchmark::State& state, const std::string& (*source)()) {
  const std::string& bytes = source();
  if (bytes.empty()) return state.SkipWithError("no Aozora Bunko works");
  for (auto _ : state) {
    std::u16string spoken = text::FinishText(bytes, Voice2(), Passes());
    benchmark::DoNotOptimize(spoken.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void InTracks(benchmark::State& state, const std::string& (*source)()) {
  const std::string& bytes = source();
  if (bytes.empty()) return state.SkipWithError("no Aozora Bunko works");
  std::size_t tracks = 0;
  for (auto _ : state) {
    const text::PreparedText prepared = text::PrepareText(bytes, Passes());
    text::TrackPlanRequest request;
    request.atHeadings = true;
    request.targetCharacters = 3500;
    const auto ranges = text::PlanTracks(prepared.sjis, prepared.headings, request);
    tracks = ranges.size();
    for (const text::TrackRange& r : ranges) {
      std::u16string spoken = text::TrackText(prepared, r, Voice2());
      benchmark::DoNotOptimize(spoken.data());
    }
  }
  state.counters["tracks"] = static_cast<double>(tracks);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(Whole, work_147KB, &LongestWork)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InTracks, work_147KB, &LongestWork)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Whole, works_10MB, &TenMegabytesOfWorks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InTracks, works_10MB, &TenMegabytesOfWorks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
