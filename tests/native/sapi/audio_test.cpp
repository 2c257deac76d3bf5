#include "audio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sapi::PcmFormat;

// Frequency from zero crossings: robust for the pure tones the test voices make.
double MeasureFrequency(const std::vector<float>& s, uint32_t rate) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (!crossings) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

double Peak(const std::vector<float>& s, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(static_cast<double>(s[i])));
  return p;
}

TEST(WavFile, HeaderRoundTripsForEveryPcmShape) {
  for (uint32_t rate : {8000u, 11025u, 22050u, 48000u}) {
    for (uint16_t bits : {uint16_t(8), uint16_t(16)}) {
      for (uint16_t ch : {uint16_t(1), uint16_t(2)}) {
        PcmFormat f{rate, bits, ch};
        std::vector<float> mono = {0.0f, 0.5f, -0.5f, 1.0f};
        auto pcm = sapi::EncodePcm(mono, f);
        ASSERT_EQ(pcm.size(), mono.size() * f.BlockAlign());
        auto file = sapi::WavHeader(f, static_cast<uint32_t>(pcm.size()));
        ASSERT_EQ(file.size(), sapi::kWavHeaderSize);
        file.insert(file.end(), pcm.begin(), pcm.end());
        auto w = sapi::ParseWav(file.data(), file.size());
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->format == f);
        EXPECT_EQ(w->size, pcm.size());
        auto back = sapi::DecodeMono(*w);
        ASSERT_EQ(back.size(), mono.size());
        for (size_t i = 0; i < mono.size(); ++i) EXPECT_NEAR(back[i], mono[i], bits == 8 ? 0.01 : 0.0001);
      }
    }
  }
}

TEST(WavFile, HeaderFieldsAreThoseOfWaveFormatEx) {
  auto h = sapi::WavHeader({48000, 16, 2}, 400);
  auto u32 = [&](size_t at) { return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ(u32(4), 38u + 400u);  // RIFF size: everything after the first 8 bytes
  EXPECT_EQ(u32(16), 18u);        // fmt chunk: 18-byte WAVEFORMATEX
  EXPECT_EQ(u16(20), 1);
  EXPECT_EQ(u16(22), 2);
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(28), 192000u);
  EXPECT_EQ(u16(32), 4);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(u16(36), 0);
  EXPECT_EQ(u32(42), 400u);
}

TEST(WavFile, RejectsWhatIsNotPcmAndCutsShortData) {
  std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'X'};
  EXPECT_FALSE(sapi::ParseWav(junk.data(), junk.size()));
  auto file = sapi::WavHeader({16000, 16, 1}, 1000);
  file.resize(file.size() + 11);  // the data chunk claims more than there is, and half a sample
  auto w = sapi::ParseWav(file.data(), file.size());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->size, 10u);
  auto other = sapi::WavHeader({16000, 16, 1}, 0);
  other[20] = 3;  // IEEE float
  EXPECT_FALSE(sapi::ParseWav(other.data(), other.size()));
}

TEST(Resampler, KeepsAToneAndItsLengthAcrossRates) {
  struct Case { uint32_t from, to; double hz; };
  const Case cases[] = {{48000, 8000, 440}, {48000, 11025, 1000}, {48000, 22050, 3000},
                        {22050, 48000, 440}, {48000, 44100, 2000}, {16000, 16000, 500}};
  for (const auto& c : cases) {
    std::vector<float> in(c.from);  // one second
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * c.hz * static_cast<double>(i) / c.from));
    auto out = sapi::Resample(in, c.from, c.to);
    EXPECT_NEAR(static_cast<double>(out.size()), c.to, 1.0);
    EXPECT_NEAR(MeasureFrequency(out, c.to), c.hz, c.hz * 0.01) << c.from << "->" << c.to;
    EXPECT_NEAR(Peak(out, out.size() / 4, out.size() * 3 / 4), 0.5, 0.03) << c.from << "->" << c.to;
  }
}

TEST(Resampler, RemovesWhatTheLowerRateCannotCarry) {
  // 6 kHz cannot exist at 8 kHz; without a low-pass it would fold to 2 kHz at full level.
  std::vector<float> in(48000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 6000 * static_cast<double>(i) / 48000.0));
  auto out = sapi::Resample(in, 48000, 8000);
  EXPECT_LT(Peak(out, out.size() / 4, out.size() * 3 / 4), 0.02);
}

TEST(ToneVoice, FrequencyAmplitudeAndDurationFollowTheSettings) {
  struct Case { double base; int volume, rate, pitch; };
  const Case cases[] = {{400, 100, 0, 0}, {1600, 50, 0, 0}, {400, 100, 10, 0},
                        {400, 100, -10, 0}, {400, 20, 0, 12}, {1600, 100, 5, -10}};
  const uint32_t rate = 22050;
  for (const auto& c : cases) {
    auto s = sapi::ToneSegment(u"あい う", {c.base, c.volume, c.rate, c.pitch}, rate);
    double char_ms = 60.0 * std::pow(3.0, -std::max(-10, std::min(10, c.rate)) / 10.0);
    size_t tone = static_cast<size_t>(std::llround(char_ms * rate / 1000.0)) * 3;  // the space is silent
    ASSERT_EQ(s.size(), tone + rate / 10);
    double hz = c.base * std::pow(2.0, std::min(10, c.pitch) / 12.0);
    EXPECT_NEAR(MeasureFrequency({s.begin(), s.begin() + static_cast<long>(tone)}, rate), hz, hz * 0.01);
    EXPECT_NEAR(Peak(s, 0, tone), 0.5 * c.volume / 100.0, 0.005);
    EXPECT_EQ(Peak(s, tone, s.size()), 0.0);  // the gap after the segment
  }
  EXPECT_TRUE(sapi::ToneSegment(u" \r\n\u3000", {}, rate).empty());
  EXPECT_EQ(sapi::CountToneCharacters(u"a\U0001F600b"), 3u);
}

// Where a mark is reached in a tone segment: the sounding characters' places in the text.
TEST(ToneVoice, CharacterStartsSkipWhiteSpaceAndSecondHalvesOfPairs) {
  EXPECT_EQ(sapi::ToneCharacterStarts(u"a \U0001F600\u3000\r\nb\tc"), (std::vector<size_t>{0, 2, 7, 9}));
  EXPECT_TRUE(sapi::ToneCharacterStarts(u" \t\r\n\u3000").empty());
  const std::u16string text = u"あ い\U0001F600う";
  EXPECT_EQ(sapi::ToneCharacterStarts(text).size(), sapi::CountToneCharacters(text));
}

}  // namespace
