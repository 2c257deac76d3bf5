// The headings of a plain text: which lines are headings and which are sentences that
// merely begin with the words, where each heading's bytes lie, the levels a book's kinds
// of heading take, and the library's own works with their notation taken away.
#include "plain_headings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aozora_cleanup.h"
#include "test_files.h"
#include "text_encoding.h"
#include "utf.h"

using namespace text;

namespace {

using Level = AozoraHeadingLevel;

std::string S(const char* utf8) { return Utf8ToSjis(utf8); }
std::string TextOf(const std::string& sjis, const AozoraHeading& h) { return sjis.substr(h.begin, h.end - h.begin); }
std::string U8(const std::string& sjis) { return Utf16ToUtf8(SjisToUtf16(sjis)); }

// Each offset at which a Shift_JIS character begins, and the text's end.
std::vector<bool> Boundaries(const std::string& sjis) {
  std::vector<bool> at(sjis.size() + 1, false);
  for (std::size_t i = 0; i < sjis.size();) {
    at[i] = true;
    const auto b = static_cast<unsigned char>(sjis[i]);
    i += IsSjisLead(b) && i + 1 < sjis.size() && IsSjisTrail(static_cast<unsigned char>(sjis[i + 1])) ? 2 : 1;
  }
  at[sjis.size()] = true;
  return at;
}

// A line of its own, between lines of prose, so that what the function finds can only come
// from it.
std::string AmidProse(const std::string& line) {
  return S("　彼は歩いた。\r\n") + line + S("\r\n　雨が降った。\r\n");
}

struct HeadingCase {
  const char* line;
  const char* heading;  // the line trimmed
};

TEST(PlainHeadings, LinesThatAreHeadings) {
  const HeadingCase cases[] = {
      {"第三章　旅立ち", "第三章　旅立ち"},
      {"第3話 再会", "第3話 再会"},
      {"第十二回", "第十二回"},
      {"第一部", "第一部"},
      {"第二節　川", "第二節　川"},
      {"第一幕", "第一幕"},
      {"第〇章", "第〇章"},
      {"第百二十三話", "第百二十三話"},
      {"第千話　終わりの始まり", "第千話　終わりの始まり"},
      {"第十章", "第十章"},  // 十 is 0x8F 0x5C: a trail byte that reads as a backslash
      {"第六話", "第六話"},  // 六 is 0x98 0x5A, a Z
      {"第１２章　霧", "第１２章　霧"},
      {"第12章", "第12章"},
      {"第2024回", "第2024回"},
      {"第三章旅立ち", "第三章旅立ち"},
      {"第三章『旅立ち』", "第三章『旅立ち』"},
      {"第一章：出会い", "第一章：出会い"},
      {"第一章　さらば友よ！", "第一章　さらば友よ！"},
      {"第五章　第一の夜", "第五章　第一の夜"},
      {"第 3 話", "第 3 話"},
      {"第　三　章", "第　三　章"},
      {"　　第一章　　", "第一章"},
      {"\t 第一章 \t", "第一章"},
      {"　第二章　雨　", "第二章　雨"},
      {"序章", "序章"},
      {"終章", "終章"},
      {"プロローグ", "プロローグ"},
      {"エピローグ", "エピローグ"},
      {"あとがき", "あとがき"},
      {"　あとがき　", "あとがき"},
      {"プロローグ　雨の朝", "プロローグ　雨の朝"},
      {"あとがき 新装版に寄せて", "あとがき 新装版に寄せて"},
      // Forty characters, the most a heading may have.
      {"第一章　一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六",
       "第一章　一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六"},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = AmidProse(S(c.line));
    const auto headings = PlainTextHeadings(text);
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(TextOf(text, headings[0]), S(c.heading));
    EXPECT_EQ(headings[0].level, Level::kLarge);
  }
}

TEST(PlainHeadings, LinesThatAreNot) {
  const char* const cases[] = {
      // The words at the head of a sentence.
      "第三章で述べたように、",
      "第三章で述べたように",
      "第二回は中止になった",
      "第一部を読む",
      "彼は序章を読んだ。",
      "あとがきにかえて書く。",
      "あとがきにかえて",
      "序章で",
      "プロローグ。",
      "序章、",
      "第一章。",
      "第一章｡",
      "第一章　彼は言った、",
      "第一章　「旅立ち」",
      "第一章　旅立ちの日、彼は",
      // Each mark of prose, on its own.
      "第一章　旅立ち、",
      "第一章　旅立ち。",
      "第一章　旅立ち，",
      "第一章　旅立ち．",
      "第一章　旅立ち「",
      "第一章　旅立ち」",
      "第一章　旅立ち､",
      "第一章　旅立ち｡",
      "第一章　旅立ち｢",
      "第一章　旅立ち｣",
      "あとがき　旅立ち」",
      "第一に、鼠色は深川ねずみといわれる。",
      // A heading word followed by a sentence too long for a heading, marks or none.
      "第一章　その朝彼は早く起きて川のほとりを歩き橋を渡って町の外れの古い寺まで歩いて行ったのだった",
      "第一章　その朝彼は早く起きて川のほとりを歩き、橋を渡って町の外れの古い寺まで歩いて行ったのだった。",
      "エピローグ　その朝彼は早く起きて川のほとりを歩き橋を渡って町の外れの古い寺まで歩いて行ったのだった",
      // Forty-one characters.
      "第一章　一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七",
      // Not the words.
      "第",
      "第一",
      "第三",
      "第章",
      "第三条",
      "第三図",
      "第１2章",
      "三章",
      "この第一章は短い",
      "序",
      "章",
      "プロロー",
      "　",
      "",
  };
  for (const char* line : cases) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(PlainTextHeadings(AmidProse(S(line))).empty());
  }
}

// ￠ is 0x81 0x91: after it the bytes 0xE6 0x88 0xEA 0x8F 0xCD would read 第一章 one byte
// out of step, but they are 謌齒ﾍ.
TEST(PlainHeadings, BytesOutOfStepAreNoHeading) {
  const std::string line("\x81\x91\xE6\x88\xEA\x8F\xCD", 7);
  ASSERT_EQ(U8(line), "￠謌齒ﾍ");
  EXPECT_TRUE(PlainTextHeadings(AmidProse(line)).empty());
  EXPECT_TRUE(PlainTextHeadings(line).empty());
}

struct OffsetCase {
  std::string text;
  std::vector<std::string> before;  // what comes before each heading
  std::vector<std::string> headings;
};

// Offsets count bytes of double-byte text whose trail bytes look like ASCII (ソ 表 能 十
// end in a backslash, ァ in @, the same trail as the ideographic space), a line whose last
// byte is a lead without its trail, and titles that end in such characters.
TEST(PlainHeadings, OffsetsAreBytesOnCharacterBoundaries) {
  const std::string lone("\x82", 1);  // a lead byte without its trail
  const OffsetCase cases[] = {
      {S("ソ表能十\r\n第一章\r\n"), {S("ソ表能十\r\n")}, {S("第一章")}},
      {S("ァァ\r\n　　第十章　能\r\n"), {S("ァァ\r\n　　")}, {S("第十章　能")}},
      // 普 is 0x95 0x81 and @ is 0x40: the title's last bytes are those of an ideographic
      // space one byte out of step.
      {S("第一章　普@\r\n"), {""}, {S("第一章　普@")}},
      {S("第一章　ァ　\r\n"), {""}, {S("第一章　ァ")}},
      {S("あ") + lone + "\r\n" + S("第二話\r\n"), {S("あ") + lone + "\r\n"}, {S("第二話")}},
      {lone + "\n" + S("第二話"), {lone + "\n"}, {S("第二話")}},
      {lone + "\r" + S("第二話"), {lone + "\r"}, {S("第二話")}},
      {S("第一章　ソ") + lone + "\r\n", {""}, {S("第一章　ソ") + lone}},
      {S("第一章　ソ") + lone + " \r\n", {""}, {S("第一章　ソ") + lone}},  // not lead and space
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(U8(c.text));
    const auto headings = PlainTextHeadings(c.text);
    ASSERT_EQ(headings.size(), c.headings.size());
    const std::vector<bool> boundary = Boundaries(c.text);
    for (std::size_t k = 0; k < headings.size(); ++k) {
      EXPECT_EQ(headings[k].begin, c.before[k].size()) << k;
      EXPECT_EQ(TextOf(c.text, headings[k]), c.headings[k]) << k;
      EXPECT_TRUE(boundary[headings[k].begin]) << k;
      EXPECT_TRUE(boundary[headings[k].end]) << k;
    }
  }
}

// The same book with each kind of line end, and with none after its last line.
TEST(PlainHeadings, EveryLineEnd) {
  struct Line {
    const char* text;
    bool heading;
  };
  const Line lines[] = {{"第一章", true}, {"　雨が降った。", false}, {"", false},
                        {"第二章　川", true}, {"　橋を渡った。", false}, {"あとがき", true}};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    for (bool endsLast : {true, false}) {
      std::string text;
      std::vector<std::size_t> begins;
      std::vector<std::string> expected;
      for (std::size_t k = 0; k < std::size(lines); ++k) {
        if (lines[k].heading) {
          begins.push_back(text.size());
          expected.push_back(S(lines[k].text));
        }
        text += S(lines[k].text);
        if (endsLast || k + 1 < std::size(lines)) text += end;
      }
      SCOPED_TRACE(testing::Message() << "line end " << (end[1] ? "CR LF" : end[0] == '\r' ? "CR" : "LF")
                                      << (endsLast ? "" : ", none after the last line"));
      const auto headings = PlainTextHeadings(text);
      ASSERT_EQ(headings.size(), expected.size());
      for (std::size_t k = 0; k < headings.size(); ++k) {
        EXPECT_EQ(headings[k].begin, begins[k]) << k;
        EXPECT_EQ(TextOf(text, headings[k]), expected[k]) << k;
      }
    }
  }
  EXPECT_TRUE(PlainTextHeadings("").empty());
  EXPECT_TRUE(PlainTextHeadings("\r\n\r\n\n\r").empty());
}

struct LevelCase {
  std::vector<const char*> lines;
  std::vector<Level> levels;
};

TEST(PlainHeadings, LevelsNestByTheKindsTheTextHolds) {
  using L = Level;
  const LevelCase cases[] = {
      {{"第一章", "第二章"}, {L::kLarge, L::kLarge}},
      {{"第一話", "第二回", "第三幕"}, {L::kLarge, L::kLarge, L::kLarge}},
      {{"第一部", "第一章", "第二章", "第二部", "第三章"}, {L::kLarge, L::kMedium, L::kMedium, L::kLarge, L::kMedium}},
      {{"第一部", "第一章", "第一節", "第二節", "第二章"}, {L::kLarge, L::kMedium, L::kSmall, L::kSmall, L::kMedium}},
      {{"第一章", "第一節", "第二節", "第二章"}, {L::kLarge, L::kMedium, L::kMedium, L::kLarge}},
      {{"第一部", "第一節", "第二部"}, {L::kLarge, L::kMedium, L::kLarge}},
      {{"第一節", "第二節"}, {L::kLarge, L::kLarge}},
      {{"第一部", "第一話", "第一幕"}, {L::kLarge, L::kMedium, L::kMedium}},
      // A section before any part or chapter still sits below the tiers the text holds.
      {{"第一節", "第一部", "第一章"}, {L::kSmall, L::kLarge, L::kMedium}},
      {{"プロローグ", "第一部", "第一章", "エピローグ", "あとがき"}, {L::kLarge, L::kLarge, L::kMedium, L::kLarge, L::kLarge}},
      {{"序章", "第一章", "第一節", "終章"}, {L::kLarge, L::kLarge, L::kMedium, L::kLarge}},
  };
  for (const LevelCase& c : cases) {
    std::string text;
    for (const char* line : c.lines) text += S(line) + S("\r\n　本文。\r\n");
    SCOPED_TRACE(U8(text));
    const auto headings = PlainTextHeadings(text);
    ASSERT_EQ(headings.size(), c.levels.size());
    for (std::size_t k = 0; k < headings.size(); ++k) {
      EXPECT_EQ(TextOf(text, headings[k]), S(c.lines[k])) << k;
      EXPECT_EQ(headings[k].level, c.levels[k]) << k;
    }
  }
}

namespace fs = std::filesystem;

std::vector<fs::path> TextsIn(const fs::path& folder) { return testfiles::TextFilesIn(folder); }
std::string ReadFile(const fs::path& path) { return testfiles::ReadWholeFile(path.string()); }

bool IsBlank(std::u16string_view s) { return s.find_first_not_of(u" \t\u3000") == std::u16string_view::npos; }
bool HasSentenceMark(std::u16string_view s) { return s.find_first_of(u"、。，．「」｡､｢｣") != std::u16string_view::npos; }

// 第, a number, a counter: read in UTF-16, apart from the function's own reading.
bool ReadsAsNumbered(std::u16string_view s) {
  if (s.empty() || s[0] != u'第') return false;
  const std::size_t counter = s.find_first_not_of(u"〇一二三四五六七八九十百千0123456789０１２３４５６７８９", 1);
  return counter > 1 && counter != std::u16string_view::npos && std::u16string_view(u"部章節話回幕").find(s[counter]) != std::u16string_view::npos;
}

bool Holds(const std::vector<AozoraHeading>& headings, const AozoraHeading& h) {
  return std::any_of(headings.begin(), headings.end(),
                     [&](const AozoraHeading& x) { return x.begin == h.begin && x.end == h.end; });
}

// The library's works, and its samples of the notation, cleaned of the notation: what is
// left is a plain text whose headings the notation has told. Every heading found there is
// a line of its own, no sentence, and one the notation marks; every heading the notation
// marks that reads 第, a number and a counter, with no mark of prose in it, is found. (One
// with a mark is not: 第一章「アドミラル・ベンボー屋」へ来た老水夫 in the samples is the
// price of taking 「」 for dialogue.)
// Lines like 一 or 第一 (a number without a counter) are headings only by the notation.
TEST(PlainHeadings, LibraryTextsWithTheirNotationRemoved) {
  const fs::path folder = RECITARA_AOZORA_DIR;
  std::vector<fs::path> files = TextsIn(folder / "works");
  if (files.empty()) GTEST_SKIP() << "no Aozora Bunko texts in " << (folder / "works") << " (RECITARA_AOZORA_DIR)";
  const std::vector<fs::path> samples = TextsIn(folder / "edge");
  files.insert(files.end(), samples.begin(), samples.end());
  std::size_t numberedMarked = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const AozoraText cleaned = CleanAozoraText(ReadFile(file), AozoraRuby::kReading);
    const std::string& sjis = cleaned.text;
    const auto found = PlainTextHeadings(sjis);
    const std::vector<bool> boundary = Boundaries(sjis);
    for (const AozoraHeading& h : found) {
      SCOPED_TRACE(U8(TextOf(sjis, h)));
      ASSERT_LT(h.begin, h.end);
      ASSERT_LE(h.end, sjis.size());
      EXPECT_TRUE(boundary[h.begin]);
      EXPECT_TRUE(boundary[h.end]);
      const std::size_t lineBegin = sjis.find_last_of("\r\n", h.begin == 0 ? std::string::npos : h.begin - 1);
      const std::size_t from = h.begin == 0 || lineBegin == std::string::npos ? 0 : lineBegin + 1;
      const std::size_t to = std::min(sjis.find_first_of("\r\n", h.end), sjis.size());
      EXPECT_TRUE(IsBlank(SjisToUtf16(sjis.substr(from, h.begin - from))));
      EXPECT_TRUE(IsBlank(SjisToUtf16(sjis.substr(h.end, to - h.end))));
      EXPECT_FALSE(HasSentenceMark(SjisToUtf16(TextOf(sjis, h))));
      EXPECT_TRUE(Holds(cleaned.headings, h)) << "a heading the notation does not mark";
    }
    for (const AozoraHeading& marked : cleaned.headings) {
      const std::u16string heading = SjisToUtf16(TextOf(sjis, marked));
      const bool oneLine = heading.find_first_of(u"\r\n") == std::u16string::npos;
      if (!ReadsAsNumbered(heading) || HasSentenceMark(heading) || !oneLine) continue;
      ++numberedMarked;
      EXPECT_TRUE(Holds(found, marked)) << U8(TextOf(sjis, marked));
    }
  }
  // The samples hold such headings (第一部　最終戦争論 and what follows it); without them
  // the second check would have passed on nothing.
  if (!samples.empty()) {
    EXPECT_GT(numberedMarked, 0u);
  }
}

}  // namespace
