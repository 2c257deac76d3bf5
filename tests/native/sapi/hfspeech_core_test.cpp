#include "hfspeech_core.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace hfspeech;

TEST(SpeechFlags, PlayTable) {
  struct Case { int file, wait, xml; uint32_t flags; };
  const Case cases[] = {
      {0, 1, 1, 8}, {0, 0, 1, 9}, {0, 2, 1, 9}, {0, 1, 0, 16}, {0, 1, 2, 16}, {0, 0, 0, 17},
      {0, 2, 2, 17}, {1, 1, 1, 12}, {1, 0, 1, 12}, {7, 0, 1, 12}, {-1, 2, 1, 12}, {1, 0, 0, 20},
      {1, 1, 2, 20}, {2, 0, 0, 20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayFlags(c.file, c.wait, c.xml), c.flags) << c.file << "," << c.wait << "," << c.xml;
}

TEST(SpeechFlags, RecordTable) {
  struct Case { int file, xml; uint32_t flags; };
  const Case cases[] = {{0, 1, 8}, {0, 0, 16}, {0, 2, 16}, {1, 1, 12}, {5, 1, 12}, {1, 0, 20}, {1, 2, 20}};
  for (const auto& c : cases) EXPECT_EQ(RecordFlags(c.file, c.xml), c.flags);
  EXPECT_EQ(kPitchMarkupFlags, 40u);
}

TEST(RecordingFormats, EveryCodeMapsToItsPcmFormat) {
  struct Row { int code, number; uint32_t rate; uint16_t bits, channels, align; uint32_t bytes; };
  const Row table[] = {
      {1, 4, 8000, 8, 1, 1, 8000},       {2, 5, 8000, 8, 2, 2, 16000},
      {3, 6, 8000, 16, 1, 2, 16000},     {4, 7, 8000, 16, 2, 4, 32000},
      {5, 8, 11025, 8, 1, 1, 11025},     {6, 9, 11025, 8, 2, 2, 22050},
      {7, 10, 11025, 16, 1, 2, 22050},   {8, 11, 11025, 16, 2, 4, 44100},
      {9, 16, 16000, 8, 1, 1, 16000},    {10, 17, 16000, 8, 2, 2, 32000},
      {11, 18, 16000, 16, 1, 2, 32000},  {12, 19, 16000, 16, 2, 4, 64000},
      {13, 20, 22050, 8, 1, 1, 22050},   {14, 21, 22050, 8, 2, 2, 44100},
      {15, 22, 22050, 16, 1, 2, 44100},  {16, 23, 22050, 16, 2, 4, 88200},
      {17, 32, 44100, 8, 1, 1, 44100},   {18, 33, 44100, 8, 2, 2, 88200},
      {19, 34, 44100, 16, 1, 2, 88200},  {20, 35, 44100, 16, 2, 4, 176400},
      {21, 36, 48000, 8, 1, 1, 48000},   {22, 37, 48000, 8, 2, 2, 96000},
      {23, 38, 48000, 16, 1, 2, 96000},  {24, 39, 48000, 16, 2, 4, 192000},
  };
  for (const auto& r : table) {
    ASSERT_EQ(StreamFormatOfCode(r.code), r.number) << r.code;
    WaveFormat f;
    ASSERT_TRUE(PcmFormatOfStreamFormat(r.number, f));
    EXPECT_EQ(f.format_tag, 1);
    EXPECT_EQ(f.samples_per_sec, r.rate) << r.code;
    EXPECT_EQ(f.bits_per_sample, r.bits) << r.code;
    EXPECT_EQ(f.channels, r.channels) << r.code;
    EXPECT_EQ(f.block_align, r.align) << r.code;
    EXPECT_EQ(f.avg_bytes_per_sec, r.bytes) << r.code;
    EXPECT_EQ(f.extra_size, 0);
  }
  for (int code : {0, 25, -1, 100, INT_MIN, INT_MAX}) EXPECT_EQ(StreamFormatOfCode(code), 0) << code;
}

TEST(RecordingFormats, UncodedPcmNumbersAndNonPcmNumbers) {
  WaveFormat f;
  ASSERT_TRUE(PcmFormatOfStreamFormat(12, f));  // 12 kHz, no code reaches it
  EXPECT_EQ(f.samples_per_sec, 12000u);
  ASSERT_TRUE(PcmFormatOfStreamFormat(31, f));
  EXPECT_EQ(f.samples_per_sec, 32000u);
  EXPECT_EQ(f.block_align, 4);
  for (int n : {0, 1, 3, 40, 65, -1}) EXPECT_FALSE(PcmFormatOfStreamFormat(n, f)) << n;
}

TEST(VoiceDescriptions, LanguageValueNameIsLowerCaseHex) {
  EXPECT_EQ(LanguageValueName(0x0411), u"411");
  EXPECT_EQ(LanguageValueName(0x040C), u"40c");
  EXPECT_EQ(LanguageValueName(0x0409), u"409");
  EXPECT_EQ(LanguageValueName(0), u"0");
  EXPECT_EQ(LanguageValueName(0xFFFF), u"ffff");
}

TEST(VoiceDescriptions, PitchMarkupHoldsEveryInt) {
  EXPECT_EQ(PitchMarkup(5), u"<pitch middle=\"5\"/>");
  EXPECT_EQ(PitchMarkup(-10), u"<pitch middle=\"-10\"/>");
  EXPECT_EQ(PitchMarkup(INT_MIN), u"<pitch middle=\"-2147483648\"/>");
}

TEST(RecordingMarks, OnlyTheDecimalFormOfAPlaceNamesIt) {
  struct Row { std::u16string name; int capacity, index; };
  const Row rows[] = {
      {u"0", 5, 0},   {u"4", 5, 4},     {u"5", 5, -1},   {u"12", 13, 12},  {u"12", 12, -1},
      {u"", 5, -1},   {u"00", 5, -1},   {u"01", 5, -1},  {u"-1", 5, -1},   {u"+1", 5, -1},
      {u" 1", 5, -1}, {u"1 ", 5, -1},   {u"1a", 5, -1},  {u"a", 5, -1},    {u"\uFF11", 5, -1},
      {u"0", 0, -1},  {u"0", -3, -1},   {u"2147483646", INT_MAX, 2147483646},
      {u"2147483647", INT_MAX, -1},     {u"99999999999", INT_MAX, -1},     {u"4294967296", INT_MAX, -1},
  };
  for (const auto& r : rows) EXPECT_EQ(MarkIndex(r.name, r.capacity), r.index) << r.capacity;
}

}  // namespace
