// The Aozora Bunko clean-up against a plain copy of the same text, in one run: the longest
// real work (147 KB) and 10 MB of real works end to end, in both ruby modes; recognition
// of a 10 MB text without the notation (the whole text read); the UTF-16 step with and
// without the gaiji spliced in, and with the splice done as the text converts; a hostile
// text of unclosed headings. The
// clean-up takes its text by value, so each of its iterations starts with a copy of the
// text: the copy alone is the floor to compare with.
//   build/native/bench/aozora_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "aozora_cleanup.h"
#include "aozora_works.h"
#include "corpus.h"
#include "text_encoding.h"

namespace {

namespace fs = std::filesystem;

using benchtexts::kWorks;
const std::string& Work() { return benchtexts::LongestWork(); }
const std::string& TenMegabytes() { return benchtexts::TenMegabytesOfWorks(); }

const std::string& PlainTenMegabytes() {
  static const std::string text = text::Utf16ToSjis(corpus::Japanese(5u * 1024 * 1024, 11));
  return text;
}

bool Missing(benchmark::State& s, const std::string& text) {
  if (!text.empty()) return false;
  s.SkipWithError(("no Aozora Bunko texts in " + kWorks.string()).c_str());
  return true;
}

void Clean(benchmark::State& s, const std::string& text, text::AozoraRuby ruby) {
  if (Missing(s, text)) return;
  for (auto _ : s) benchmark::DoNotOptimize(text::CleanAozoraText(text, ruby).text.data());
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * text.size()));
}
void Copy(benchmark::State& s, const std::string& text) {
  if (Missing(s, text)) return;
  for (auto _ : s) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * text.size()));
}

void Work147K_Clean_Reading(benchmark::State& s) { Clean(s, Work(), text::AozoraRuby::kReading); }
void Work147K_Clean_Base(benchmark::State& s) { Clean(s, Work(), text::AozoraRuby::kBase); }
void Work147K_Copy(benchmark::State& s) { Copy(s, Work()); }
void Works10MB_Clean_Reading(benchmark::State& s) { Clean(s, TenMegabytes(), text::AozoraRuby::kReading); }
void Works10MB_Clean_Base(benchmark::State& s) { Clean(s, TenMegabytes(), text::AozoraRuby::kBase); }
void Works10MB_Copy(benchmark::State& s) { Copy(s, TenMegabytes()); }
BENCHMARK(Work147K_Clean_Reading)->Unit(benchmark::kMicrosecond);
BENCHMARK(Work147K_Clean_Base)->Unit(benchmark::kMicrosecond);
BENCHMARK(Work147K_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Works10MB_Clean_Reading)->Unit(benchmark::kMillisecond);
BENCHMARK(Works10MB_Clean_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(Works10MB_Copy)->Unit(benchmark::kMillisecond);

// A hostile text: 45,000 ［＃ここから中見出し］ never closed, then 400,000 short lines (3.4 MB),
// plain or each with a ruby: every line end and every ruby meets the open headings. Any
// text of this size cleans up in milliseconds.
std::string UnclosedHeadings(std::string_view line, std::size_t lines) {
  std::string text;
  for (int k = 0; k < 45000; ++k) text += "\x81\x6D\x81\x94\x82\xB1\x82\xB1\x82\xA9\x82\xE7\x92\x86\x8C\xA9\x8F\x6F\x82\xB5\x81\x6E\r\n";
  for (std::size_t k = 0; k < lines; ++k) text += line;
  return text;
}
const std::string& UnclosedHeadingsLines() {
  static const std::string text = UnclosedHeadings("\x82\xA0\x82\xA2\r\n", 400000);  // あい
  return text;
}
const std::string& UnclosedHeadingsRubies() {
  static const std::string text = UnclosedHeadings("\x8E\x9A\x81\x73\x82\xB6\x81\x74\r\n", 240000);  // 字《じ》
  return text;
}
void UnclosedHeadings3MB_Lines_Clean(benchmark::State& s) { Clean(s, UnclosedHeadingsLines(), text::AozoraRuby::kReading); }
void UnclosedHeadings3MB_Rubies_Clean(benchmark::State& s) { Clean(s, UnclosedHeadingsRubies(), text::AozoraRuby::kReading); }
BENCHMARK(UnclosedHeadings3MB_Lines_Clean)->Unit(benchmark::kMillisecond);
BENCHMARK(UnclosedHeadings3MB_Rubies_Clean)->Unit(benchmark::kMillisecond);

void Recognition_Plain10MB(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(text::IsAozoraText(PlainTenMegabytes()));
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * PlainTenMegabytes().size()));
}
BENCHMARK(Recognition_Plain10MB)->Unit(benchmark::kMillisecond);

// The clean-up's copy loop alone: 10 MB with no notation in it (the clean-up runs whatever
// the text is; the pipeline asks for recognition first).
void Plain10MB_Clean(benchmark::State& s) { Clean(s, PlainTenMegabytes(), text::AozoraRuby::kReading); }
void Plain10MB_Copy(benchmark::State& s) { Copy(s, PlainTenMegabytes()); }
BENCHMARK(Plain10MB_Clean)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain10MB_Copy)->Unit(benchmark::kMillisecond);

// The conversion to UTF-16 of the cleaned 10 MB, then the gaiji put in their places.
void Works10MB_ToUtf16(benchmark::State& s, bool splice) {
  if (Missing(s, TenMegabytes())) return;
  const text::AozoraText cleaned = text::CleanAozoraText(TenMegabytes(), text::AozoraRuby::kReading);
  std::u16string out;
  for (auto _ : s) {
    text::SjisToUtf16(cleaned.text, out);
    if (splice) text::SpliceGaiji(out, cleaned.gaiji);
    benchmark::DoNotOptimize(out.data());
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * cleaned.text.size()));
}
void Works10MB_ToUtf16_Spliced(benchmark::State& s) { Works10MB_ToUtf16(s, true); }
void Works10MB_ToUtf16_Only(benchmark::State& s) { Works10MB_ToUtf16(s, false); }
BENCHMARK(Works10MB_ToUtf16_Spliced)->Unit(benchmark::kMillisecond);
BENCHMARK(Works10MB_ToUtf16_Only)->Unit(benchmark::kMillisecond);
// The pipeline's form: converted and spliced in one pass, into a new string each time
// (its pages touched afresh, as in a recording).
void Works10MB_ToUtf16_SplicedAtOnce(benchmark::State& s) {
  if (Missing(s, TenMegabytes())) return;
  const text::AozoraText cleaned = text::CleanAozoraText(TenMegabytes(), text::AozoraRuby::kReading);
  for (auto _ : s) {
    const std::u16string out = text::SjisToUtf16WithGaiji(cleaned.text, cleaned.gaiji);
    benchmark::DoNotOptimize(out.data());
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * cleaned.text.size()));
}
BENCHMARK(Works10MB_ToUtf16_SplicedAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace

// The data is made before any timing starts.
int main(int argc, char** argv) {
  Work();
  TenMegabytes();
  PlainTenMegabytes();
  UnclosedHeadingsLines();
  UnclosedHeadingsRubies();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
