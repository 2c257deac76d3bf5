// Throughput of the stand-in's portable core: what a long recording spends outside synthesis.
#include <benchmark/benchmark.h>

#include <cmath>

#include "audio.h"
#include "sapi_xml.h"
#include "text_pieces.h"

namespace {

std::u16string Chapter(size_t chars) {
  const std::u16string sentence = u"吾輩は猫である。名前はまだ無い。「どこで生れたか」とんと見当がつかぬ。\n";
  std::u16string out;
  while (out.size() < chars) out += sentence;
  out.resize(chars);
  return out;
}

// The program's voice-2 markup around every quotation of a 50,000-character text.
void BM_MarkupReader(benchmark::State& state) {
  std::u16string text = Chapter(50000);
  std::u16string marked;
  for (char16_t c : text) {
    if (c == u'「') marked += u"<voice required=\"Name=Recitara Tone 2\"><volume level=\"50\"><rate absspeed=\"0\"><pitch absmiddle=\"2\">";
    else if (c == u'」') marked += u"</pitch></rate></volume></voice>";
    else marked += c;
  }
  for (auto _ : state) benchmark::DoNotOptimize(sapi::ParseMarkup(marked, {}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * marked.size() * 2));
}
BENCHMARK(BM_MarkupReader)->Unit(benchmark::kMillisecond);

void BM_SplitForSynthesis(benchmark::State& state) {
  std::u16string text = Chapter(50000);
  for (auto _ : state) benchmark::DoNotOptimize(sapi::SplitForSynthesis(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_SplitForSynthesis)->Unit(benchmark::kMillisecond);

// Ten seconds of Open JTalk's 48 kHz output to each rate the format codes use.
void BM_Resample(benchmark::State& state) {
  std::vector<float> in(480000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(0.3 * std::sin(0.05 * static_cast<double>(i)));
  const auto to = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sapi::Resample(in, 48000, to));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Resample)->Arg(8000)->Arg(11025)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
