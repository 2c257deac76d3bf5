#include "hfaudio_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace hfaudio;

namespace {

void Put16(std::string& s, std::uint16_t v) { s += static_cast<char>(v & 0xFF); s += static_cast<char>(v >> 8); }
void Put32(std::string& s, std::uint32_t v) { Put16(s, static_cast<std::uint16_t>(v)); Put16(s, static_cast<std::uint16_t>(v >> 16)); }

// A header as SAPI writes one: an 18-byte fmt chunk, then data.
std::string Header(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                   std::uint32_t dataSize, bool extraChunk = false) {
  std::string s = "RIFF";
  Put32(s, 0);
  s += "WAVE";
  if (extraChunk) {
    s += "LIST";
    Put32(s, 3);
    s += "abc";
    s += '\0';  // pad byte of an odd chunk
  }
  s += "fmt ";
  Put32(s, 18);
  Put16(s, tag);
  Put16(s, channels);
  Put32(s, rate);
  Put32(s, rate * channels * bits / 8);
  Put16(s, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(s, bits);
  Put16(s, 0);
  s += "data";
  Put32(s, dataSize);
  return s;
}

TEST(WavHeader, ReadsThePcmFormatAndWhereTheSamplesAre) {
  std::string error;
  const std::string h = Header(1, 2, 48000, 16, 192000);
  auto info = ParseWavHeader(h, h.size() + 192000, error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->channels, 2);
  EXPECT_EQ(info->sampleRate, 48000u);
  EXPECT_EQ(info->bitsPerSample, 16);
  EXPECT_EQ(info->blockAlign, 4);
  EXPECT_EQ(info->dataOffset, h.size());
  EXPECT_EQ(info->dataSize, 192000u);

  const std::string odd = Header(1, 1, 16000, 16, 100, true);
  info = ParseWavHeader(odd, odd.size() + 100, error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->dataOffset, odd.size());
}

TEST(WavHeader, AnUnfinishedFileIsCutToWholeFrames) {
  std::string error;
  const std::string h = Header(1, 2, 48000, 16, 0xFFFFFFFFu);
  auto info = ParseWavHeader(h, h.size() + 1003, error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->dataSize, 1000u);
}

TEST(WavHeader, RefusesWhatIsNoPcmWave) {
  struct Case { const char* name; std::string bytes; } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not a wave file at all"},
      {"compressed", Header(0x55, 2, 48000, 16, 10)},
      {"24-bit", Header(1, 2, 48000, 24, 10)},
      {"six channels", Header(1, 6, 48000, 16, 10)},
      {"no data chunk", Header(1, 2, 48000, 16, 10).substr(0, 12 + 8 + 18)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWavHeader(c.bytes, c.bytes.size(), error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// A RIFF header, then one chunk that claims `size` bytes, then whatever follows.
std::string AfterRiff(const char* id, std::uint32_t size, const std::string& rest = "") {
  std::string s = "RIFF";
  Put32(s, 0);
  s += "WAVE";
  s += id;
  Put32(s, size);
  return s + rest;
}

// Chunk sizes near 4 GiB must end the walk with an answer in a 32-bit build as well, where
// the position plus such a size wraps around to where the walk already was.
TEST(WavHeader, ChunkSizesNearFourGibEndTheWalk) {
  const std::string wave = Header(1, 2, 48000, 16, 4).substr(12) + "abcd";  // fmt and data chunks
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"0xFFFFFFF8 right after the header", AfterRiff("JUNK", 0xFFFFFFF8u, wave),
       "chunk \"JUNK\" runs past the end of the file"},
      {"0xFFFFFFF4, wraps to before the chunk", AfterRiff("JUNK", 0xFFFFFFF4u, wave),
       "chunk \"JUNK\" runs past the end of the file"},
      {"odd 0xFFFFFFFF with its pad byte", AfterRiff("LIST", 0xFFFFFFFFu, wave),
       "chunk \"LIST\" runs past the end of the file"},
      {"0xFFFFFFF0 after the format", Header(1, 2, 48000, 16, 0).substr(0, 38) + AfterRiff("JUNK", 0xFFFFFFF0u).substr(12),
       "chunk \"JUNK\" runs past the end of the file"},
      {"a format chunk of 0xFFFFFFF8", AfterRiff("fmt ", 0xFFFFFFF8u, wave),
       "chunk \"fmt \" runs past the end of the file"},
      {"a small chunk longer than the file", AfterRiff("JUNK", 100, wave), "chunk \"JUNK\" runs past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWavHeader(c.bytes, c.bytes.size(), error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// A chunk that fits is skipped, however large, when the file is that large.
TEST(WavHeader, ALargeChunkThatTheFileHoldsIsSkipped) {
  const std::string head = AfterRiff("JUNK", 0xFFFFFFF0u);
  std::string error;
  EXPECT_FALSE(ParseWavHeader(head, head.size() + 0xFFFFFFF0ull + 1000, error));
  EXPECT_EQ(error, "no format chunk") << "the next chunk lies beyond the bytes that were read";
}

TEST(HostCommand, ArgumentsSurviveTheWindowsQuotingRules) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"plain", "\"plain\""},
      {"a b", "\"a b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"ends\\", "\"ends\\\\\""},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
      {"no\\special", "\"no\\special\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.in), c.out) << c.in;

  const std::string line = HostLameCommand("/d/a b.wav", "/t/o b.mp3", "/t/s", "/t/l");
  EXPECT_EQ(line.rfind("/bin/sh -c ", 0), 0u);
  EXPECT_NE(line.find("-b 192"), std::string::npos);
  EXPECT_NE(line.find("HFAUDIO_LAME:-lame"), std::string::npos);
  EXPECT_NE(line.find(" hfaudio \"/d/a b.wav\" \"/t/o b.mp3\" \"/t/s\" \"/t/l\""), std::string::npos);
}

TEST(HostCommand, StatusIsAnExitCodeOnACompleteLine) {
  EXPECT_EQ(ParseStatus("0\n"), 0);
  EXPECT_EQ(ParseStatus("127\n"), 127);
  EXPECT_FALSE(ParseStatus(""));
  EXPECT_FALSE(ParseStatus("1"));  // still being written
  EXPECT_FALSE(ParseStatus("\n"));
  EXPECT_FALSE(ParseStatus("x\n"));
}

}  // namespace
