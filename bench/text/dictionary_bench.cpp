// The pronunciation dictionary at the sizes a user meets: 10,000 entries applied to a
// 10 MB Shift_JIS text (goal: under 150 ms), and a file of 10,000 entries loaded (goal:
// under 20 ms), with and without making the matcher. And one hostile case: a long written
// form that almost matches everywhere, which must cost no more than a short one (goal:
// well under a second).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "corpus.h"
#include "dictionary_matcher.h"
#include "text_encoding.h"
#include "user_dictionary.h"

namespace {

struct Data {
  std::string sjis;
  std::vector<text::DictionaryEntry> entries;
  std::string file;
  Data() {
    const std::u16string utf16 = corpus::Japanese(5u * 1024 * 1024, 42);  // about 10 MB as Shift_JIS
    sjis = text::Utf16ToSjis(utf16);
    // Written forms of two to five characters taken from the text itself, so that each
    // one occurs; readings of hiragana.
    std::mt19937 rng(3);
    std::unordered_set<std::u16string> seen;
    while (entries.size() < 10000) {
      const std::size_t length = 2 + rng() % 4;
      const std::u16string written = utf16.substr(rng() % (utf16.size() - length), length);
      if (written.find_first_of(u"\r\n「」") != std::u16string::npos || !seen.insert(written).second) continue;
      std::u16string reading;
      for (std::size_t k = 0; k < 2 * length; ++k) reading.push_back(static_cast<char16_t>(0x3041 + rng() % 83));
      entries.push_back({text::Utf16ToUtf8(written), text::Utf16ToUtf8(reading)});
    }
    for (const text::DictionaryEntry& e : entries) file += e.written + "\t" + e.reading + "\r\n";
  }
};
const Data& D() {
  static const Data d;
  return d;
}

void Apply10000EntriesTo10MB(benchmark::State& state) {
  const text::DictionaryMatcher matcher(D().entries);
  std::size_t replacements = 0;
  for (auto _ : state) benchmark::DoNotOptimize(matcher.Apply(D().sjis, &replacements));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * D().sjis.size()));
  state.counters["replacements"] = static_cast<double>(replacements);
}

// The same, telling where each replacement fell, as the preparation of a recording asks so
// that the headings follow the text.
void Apply10000EntriesTo10MBTellingWhere(benchmark::State& state) {
  const text::DictionaryMatcher matcher(D().entries);
  std::vector<text::DictionaryReplacement> where;
  where.reserve(1 << 20);
  for (auto _ : state) {
    where.clear();
    benchmark::DoNotOptimize(matcher.Apply(D().sjis, nullptr, &where));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * D().sjis.size()));
  state.counters["replacements"] = static_cast<double>(where.size());
}

// あ and あ×10,000+い over 400 KB of あ: every あ is replaced, and at every one of them
// the long form is still open.
void ApplyALongAlmostMatchingForm(benchmark::State& state) {
  const std::string a = text::Utf8ToSjis(u8"あ");
  std::string longForm;
  for (int k = 0; k < 10000; ++k) longForm += u8"あ";
  longForm += u8"い";
  const text::DictionaryMatcher matcher({{u8"あ", u8"ア"}, {longForm, u8"長"}});
  std::string sjis;
  for (std::size_t k = 0; k < 200u * 1024; ++k) sjis += a;
  std::size_t replacements = 0;
  for (auto _ : state) benchmark::DoNotOptimize(matcher.Apply(sjis, &replacements));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sjis.size()));
  state.counters["replacements"] = static_cast<double>(replacements);
}

void Load10000Entries(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::UserDictionary::FromFileBytes(D().file)->size());
}

void Load10000EntriesAndMakeTheMatcher(benchmark::State& state) {
  for (auto _ : state) {
    const text::UserDictionary dictionary = *text::UserDictionary::FromFileBytes(D().file);
    benchmark::DoNotOptimize(text::DictionaryMatcher(dictionary).size());
  }
}

BENCHMARK(Apply10000EntriesTo10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Apply10000EntriesTo10MBTellingWhere)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyALongAlmostMatchingForm)->Unit(benchmark::kMillisecond);
BENCHMARK(Load10000Entries)->Unit(benchmark::kMillisecond);
BENCHMARK(Load10000EntriesAndMakeTheMatcher)->Unit(benchmark::kMillisecond);

}  // namespace

// The data is made before any timing starts.
int main(int argc, char** argv) {
  D();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
