// A character that code page 932 lacks reaches the voice from every Unicode source, through
// every pass, as the text says it; only what no voice can say is dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dictionary_matcher.h"
#include "iconv_oracle.h"
#include "text_encoding.h"
#include "text_pipeline.h"
#include "tracks.h"

namespace {

// 𠮷 (U+20BB7) in a name, a run of CJK extension B, hangul and a Latin letter without a best
// fit, an emoji; é and the no-break space keep their best fit and space; a C1 control, a
// zero-width space and an unpaired surrogate are dropped; the source's own U+E000 stays.
const std::u16string kSaid = u"𠮷田農園、𠀋𡈽𡌛、한글、ŋ、😀。é\u00A0x\u0085\u200By\uE000";
const std::u16string kHeard = u"𠮷田農園、𠀋𡈽𡌛、한글、ŋ、😀。e x" u"y\uE000";
const char16_t kLoneSurrogate = 0xD842;

std::string Le(const std::u16string& s) { return Utf16Bytes(s); }
std::string Be(const std::u16string& s) {
  std::string b = Utf16Bytes(s);
  for (std::size_t k = 0; k + 1 < b.size(); k += 2) std::swap(b[k], b[k + 1]);
  return b;
}
// Every unit outside ASCII as a \u escape with its fallback, as word processors write it.
std::string Rtf(const std::u16string& s) {
  std::string out = "{\\rtf1\\ansi\\ansicpg932\\uc1 ";
  for (const char16_t u : s) {
    if (u < 0x80) out.push_back(static_cast<char>(u));
    else out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(u))) + "?";
  }
  return out + "}";
}

TEST(CarriedChars, EveryUnicodeSourceReachesTheVoiceWhole) {
  Iconv utf8("UTF-8", "UTF-16LE");
  const std::string u8 = *utf8(Utf16Bytes(kSaid));
  // An unpaired surrogate in the middle: it cannot be UTF-8, only UTF-16 and \u.
  std::u16string withLone = kSaid;
  withLone.insert(withLone.find(u'x') + 1, 1, kLoneSurrogate);
  const struct {
    const char* name;
    std::string bytes;
    int position;
  } cases[] = {
      {"UTF-8", u8, text::kCharCodeAuto},
      {"UTF-8 chosen", u8, text::kCharCodeUtf8},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + u8, text::kCharCodeAuto},
      {"UTF-16LE with its mark", Le(u"\uFEFF" + withLone), text::kCharCodeAuto},
      {"UTF-16LE with its mark, chosen", Le(u"\uFEFF" + withLone), text::kCharCodeUnicode},
      {"UTF-16LE without a mark", Le(withLone), text::kCharCodeAuto},
      {"UTF-16LE without a mark, chosen", Le(withLone), text::kCharCodeUnicode},
      {"UTF-16BE with its mark", Be(u"\uFEFF" + withLone), text::kCharCodeAuto},
      {"UTF-16BE with its mark, chosen", Be(u"\uFEFF" + withLone), text::kCharCodeUnicode},
      {"rich text with \\u", Rtf(withLone), text::kCharCodeAuto},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::Utf16ToUtf8(text::DecodeFileBytes(c.bytes, c.position, std::nullopt)), text::Utf16ToUtf8(kHeard))
        << c.name;
}

TEST(CarriedChars, ThroughTheMarkupTheCleanUpAndTheDictionary) {
  Iconv utf8("UTF-8", "UTF-16LE");
  const auto decode = [&](const std::u16string& said, const std::optional<text::Voice2Settings>& voice2,
                          const text::TextPasses& passes = {}) {
    return text::Utf16ToUtf8(text::DecodeFileBytes(*utf8(Utf16Bytes(said)), text::kCharCodeAuto, voice2, passes));
  };
  // Voice 2 speaks the carried name; what XML needs escaped still is.
  EXPECT_EQ(decode(u"「𠮷田です」<𠮷&", text::Voice2Settings{"V", 20, 10, 10}),
            "<voice required=\"Name=V\"><volume level=\"100\"><rate absspeed=\"0\"><pitch absmiddle=\"0\">"
            "𠮷田です</pitch></rate></volume></voice>&lt;𠮷&amp;");

  // A ruby over a carried kanji takes it into its base; when the base is kept, so is it.
  // Carried characters around the notes and the notation's own gaiji keep their order.
  text::TextPasses reading, base;
  reading.aozora = text::AozoraRuby::kReading;
  base.aozora = text::AozoraRuby::kBase;
  const std::u16string aozora = u"𠮷田《よしだ》さんと한※［＃「口＋世」、U+546D］［＃「𠮷」に傍点］😀\uE000";
  EXPECT_EQ(decode(aozora, std::nullopt, reading), "よしださんと한呭😀\uE000");
  EXPECT_EQ(decode(aozora, std::nullopt, base), "𠮷田さんと한呭😀\uE000");

  // The dictionary reads around a carried character, never through it, and its readings
  // move the characters after them; a reading that holds U+E000 takes none of theirs.
  const text::DictionaryMatcher dictionary(std::vector<text::DictionaryEntry>{
      {"農園", "のうえん"}, {"田", "\xEE\x80\x80"}, {"한", "はん"}});
  text::TextPasses withDictionary;
  withDictionary.dictionary = &dictionary;
  EXPECT_EQ(decode(u"𠮷田農園😀農園한글𠮷", std::nullopt, withDictionary), "𠮷\uE000のうえん😀のうえん한글𠮷");
}

// What no voice can say is dropped; every other character that code page 932 lacks is
// carried, an emoji sequence with its joiner and presentation selector.
TEST(CarriedChars, WhatIsCarriedAndWhatIsDropped) {
  const struct {
    char32_t c;
    bool carried;
  } cases[] = {
      {0x20BB7, true},  {0x2000B, true},  {0xD55C, true},   {0x014B, true},   {0x1F600, true},
      {0x1F3FB, true},  {0x200D, true},   {0xFE0F, true},   {0x0301, true},   {0xF8FF, true},
      {0x0085, false},  {0x009F, false},  {0xD842, false},  {0xDFB7, false},  {0xFFFE, false},
      {0x10FFFF, false}, {0xFDD0, false}, {0x200B, false},  {0x200E, false},  {0x202E, false},
      {0xFEFF, false},  {0xFE00, false},  {0xE0100, false}, {0xE0067, false}, {0x110000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::IsCarried(c.c), c.carried) << std::hex << static_cast<unsigned>(c.c);
  const std::u16string sequence = u"👩‍💻❤️";
  EXPECT_EQ(text::DecodeFileBytes(Utf16Bytes(u"\uFEFF" + sequence), text::kCharCodeAuto, std::nullopt), sequence);
}

// Each track speaks its own carried characters, wherever the cuts fall.
TEST(CarriedChars, FollowTheCutsIntoTracks) {
  Iconv utf8("UTF-8", "UTF-16LE");
  std::u16string said;
  for (int k = 0; k < 40; ++k) said += u"𠮷田さんは한국に行った😀。";
  const text::DictionaryMatcher dictionary(std::vector<text::DictionaryEntry>{{"行った", "いった"}});
  text::TextPasses passes;
  passes.dictionary = &dictionary;
  const text::PreparedText prepared = text::PrepareText(text::Utf8ToCarried(*utf8(Utf16Bytes(said))), passes);
  text::TrackPlanRequest request;
  request.targetCharacters = 37;
  const std::vector<text::TrackRange> tracks = text::PlanTracks(prepared.sjis, prepared.headings, request);
  ASSERT_GT(tracks.size(), 5u);
  std::u16string joined;
  for (const text::TrackRange& t : tracks) {
    const std::u16string spoken = text::TrackText(prepared, t, std::nullopt);
    EXPECT_EQ(spoken.find(u'\uE000'), std::u16string::npos) << text::Utf16ToUtf8(spoken);
    joined += spoken;
  }
  std::u16string heard;
  for (int k = 0; k < 40; ++k) heard += u"𠮷田さんは한국にいった😀。";
  EXPECT_EQ(text::Utf16ToUtf8(joined), text::Utf16ToUtf8(heard));
}

// What the native tool prints is what the program speaks.
TEST(CarriedChars, TheToolPrintsThem) {
  const std::string path = ::testing::TempDir() + "carried_tool.txt";
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF𠮷田農園の한글😀";
  std::string out;
  FILE* p = popen((std::string(RECITARA_TEXT_TOOL) + " --dict /dev/null " + path).c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out, "𠮷田農園の한글😀");
  std::filesystem::remove(path);
}

}  // namespace
