// The text core against its peers on the same data: conversions of a 20 MB Japanese text
// in each direction (glibc iconv and ICU's windows-31j as peers), detection of short and
// long files (libuchardet as peer), and the voice-2 markup of a 5 MB text with about
// 34,000 dialogue pairs (a memcpy of the output as the floor).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "iconv_oracle.h"
#include "text_encoding.h"
#include "voice2_markup.h"

#if HAVE_ICU
#include <unicode/ucnv.h>
#endif
#if HAVE_UCHARDET
#include <uchardet/uchardet.h>
#endif

namespace {

struct Data {
  std::u16string utf16;
  std::string utf16Bytes, sjis, euc, utf8;
  Data() {
    utf16 = corpus::Japanese(10u * 1024 * 1024, 42);  // about 20 MB as Shift_JIS
    utf16Bytes = Utf16Bytes(utf16);
    sjis = *Iconv("CP932", "UTF-16LE")(utf16Bytes);
    euc = *Iconv("EUC-JP-MS", "UTF-16LE")(utf16Bytes);
    utf8 = *Iconv("UTF-8", "UTF-16LE")(utf16Bytes);
  }
};
const Data& D() {
  static const Data d;
  return d;
}

void Throughput(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// glibc iconv into a buffer sized once.
void RunIconv(benchmark::State& state, const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  for (auto _ : state) {
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    char* op = out.data();
    std::size_t ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    benchmark::DoNotOptimize(op);
  }
  iconv_close(cd);
  Throughput(state, in.size());
}

// The core writes into a string reused across iterations, as iconv and ICU write into a
// buffer made once: this machine takes longer to fault in fresh pages than to convert.
template <typename Out, typename In, typename F>
void RunCore(benchmark::State& s, const In& in, F convert) {
  Out out;
  for (auto _ : s) {
    convert(in, out);
    benchmark::DoNotOptimize(out.data());
  }
  Throughput(s, in.size() * sizeof(typename In::value_type));
}
void SjisToUtf16_Core(benchmark::State& s) {
  RunCore<std::u16string>(s, D().sjis, [](const std::string& in, std::u16string& out) { text::SjisToUtf16(in, out); });
}
void SjisToUtf16_Iconv(benchmark::State& s) { RunIconv(s, "UTF-16LE", "CP932", D().sjis); }
void Utf16ToSjis_Core(benchmark::State& s) {
  RunCore<std::string>(s, D().utf16, [](const std::u16string& in, std::string& out) { text::Utf16ToSjis(in, out); });
}
void Utf16ToSjis_Iconv(benchmark::State& s) { RunIconv(s, "CP932", "UTF-16LE", D().utf16Bytes); }
void EucToSjis_Core(benchmark::State& s) {
  RunCore<std::string>(s, D().euc, [](const std::string& in, std::string& out) { text::EucToSjis(in, out); });
}
void EucToSjis_Iconv(benchmark::State& s) { RunIconv(s, "CP932", "EUC-JP-MS", D().euc); }
void Utf8ToSjis_Core(benchmark::State& s) {
  RunCore<std::string>(s, D().utf8, [](const std::string& in, std::string& out) { text::Utf8ToSjis(in, out); });
}
void Utf8ToSjis_Iconv(benchmark::State& s) { RunIconv(s, "CP932", "UTF-8", D().utf8); }
BENCHMARK(SjisToUtf16_Core)->Unit(benchmark::kMillisecond);
BENCHMARK(SjisToUtf16_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16ToSjis_Core)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16ToSjis_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(EucToSjis_Core)->Unit(benchmark::kMillisecond);
BENCHMARK(EucToSjis_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToSjis_Core)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToSjis_Iconv)->Unit(benchmark::kMillisecond);

#if HAVE_ICU
void SjisToUtf16_Icu(benchmark::State& s) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open("windows-31j", &e);
  std::vector<UChar> out(D().sjis.size() + 16);
  for (auto _ : s) {
    e = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_toUChars(c, out.data(), static_cast<int32_t>(out.size()), D().sjis.data(),
                                           static_cast<int32_t>(D().sjis.size()), &e));
  }
  ucnv_close(c);
  Throughput(s, D().sjis.size());
}
void Utf16ToSjis_Icu(benchmark::State& s) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open("windows-31j", &e);
  std::vector<char> out(D().utf16.size() * 2 + 16);
  for (auto _ : s) {
    e = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                                             reinterpret_cast<const UChar*>(D().utf16.data()),
                                             static_cast<int32_t>(D().utf16.size()), &e));
  }
  ucnv_close(c);
  Throughput(s, D().utf16Bytes.size());
}
BENCHMARK(SjisToUtf16_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16ToSjis_Icu)->Unit(benchmark::kMillisecond);
#endif

// Detection: a short file (about 200 bytes) and a long one (1 MB), each encoding.
std::string Sample(int which, std::size_t chars) {
  const char* names[] = {"CP932", "EUC-JP-MS", "UTF-8", "UTF-16LE"};
  return *Iconv(names[which], "UTF-16LE")(Utf16Bytes(corpus::Japanese(chars, 7)));
}
void Detect_Core(benchmark::State& s) {
  const std::string bytes = Sample(static_cast<int>(s.range(0)), static_cast<std::size_t>(s.range(1)));
  for (auto _ : s) benchmark::DoNotOptimize(text::DetectCodePage(bytes));
}
BENCHMARK(Detect_Core)->ArgsProduct({{0, 1, 2, 3}, {100, 500000}})->Unit(benchmark::kMicrosecond);
#if HAVE_UCHARDET
void Detect_Uchardet(benchmark::State& s) {
  const std::string bytes = Sample(static_cast<int>(s.range(0)), static_cast<std::size_t>(s.range(1)));
  for (auto _ : s) {
    uchardet_t u = uchardet_new();
    uchardet_handle_data(u, bytes.data(), bytes.size());
    uchardet_data_end(u);
    benchmark::DoNotOptimize(uchardet_get_charset(u));
    uchardet_delete(u);
  }
}
BENCHMARK(Detect_Uchardet)->ArgsProduct({{0, 1, 2, 3}, {100, 500000}})->Unit(benchmark::kMicrosecond);
#endif

// 5 MB of Shift_JIS with about 34,000 dialogue pairs.
const std::string& Dialogue() {
  static const std::string text = [] {
    const std::string& base = D().sjis;
    std::string out;
    std::size_t pairs = 0;
    for (std::size_t i = 0; out.size() < 5u * 1024 * 1024; i += 120) {
      out += "\x81\x75";
      out.append(base, i % (base.size() - 200), 40);
      out += "\x81\x76";
      out.append(base, (i + 40) % (base.size() - 200), 110);
      ++pairs;
    }
    return out;
  }();
  return text;
}
void Markup_Core(benchmark::State& s) {
  const text::Voice2Settings v{"Microsoft Haruka Desktop - Japanese", 10, 10, 12};
  for (auto _ : s) benchmark::DoNotOptimize(text::ApplyVoice2Markup(Dialogue(), v));
  Throughput(s, Dialogue().size());
}
void Markup_MemcpyOfOutput(benchmark::State& s) {
  const std::string out = text::ApplyVoice2Markup(Dialogue(), {"Microsoft Haruka Desktop - Japanese", 10, 10, 12});
  std::string copy(out.size(), '\0');
  for (auto _ : s) {
    std::memcpy(copy.data(), out.data(), out.size());
    benchmark::ClobberMemory();
  }
  Throughput(s, Dialogue().size());
}
BENCHMARK(Markup_Core)->Unit(benchmark::kMillisecond);
BENCHMARK(Markup_MemcpyOfOutput)->Unit(benchmark::kMillisecond);

}  // namespace

// The data is made before any timing starts.
int main(int argc, char** argv) {
  D();
  Dialogue();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
