#include "text_pieces.h"

#include <gtest/gtest.h>

namespace {

TEST(SynthesisPieces, SplitsAtSentenceEndsAndLineBreaks) {
  auto p = sapi::SplitForSynthesis(u"今日は晴れ。明日は雨？\r\n行1\n\n行2！最後");
  std::vector<std::string> expected = {"今日は晴れ。", "明日は雨？", "行1", "行2！", "最後"};
  EXPECT_EQ(p, expected);
}

TEST(SynthesisPieces, DropsPiecesWithNothingToSay) {
  auto p = sapi::SplitForSynthesis(u"「はい。」\n、、、\n   \n…。OK");
  std::vector<std::string> expected = {"「はい。", "OK"};
  EXPECT_EQ(p, expected);
}

TEST(SynthesisPieces, LongRunsAreCutWithinTheLimitAtSoftBreaksWhereTheyExist) {
  std::u16string with_commas;
  for (int i = 0; i < 200; ++i) with_commas += u"あいう、";
  std::u16string without(1000, u'あ');
  for (const auto& text : {with_commas, without}) {
    auto pieces = sapi::SplitForSynthesis(text, 100);
    std::string joined;
    for (const auto& p : pieces) {
      EXPECT_LE(p.size(), 100u);
      EXPECT_EQ(p.size() % 3, 0u);  // never a split inside a character
      joined += p;
    }
    EXPECT_EQ(joined, sapi::ToUtf8(text));
  }
  for (const auto& p : sapi::SplitForSynthesis(with_commas, 100)) EXPECT_EQ(p.substr(p.size() - 3), "、");
}

TEST(SynthesisPieces, Utf8OfSurrogatesAndLoneHalves) {
  EXPECT_EQ(sapi::ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  std::u16string lone = {u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(sapi::ToUtf8(lone), "a\xEF\xBF\xBD" "b");
}

// A mark cuts the text where it stands, so it falls between two pieces' audio; pieces with
// nothing to say are still dropped, and the marks before them wait for the next one.
TEST(SynthesisPieces, MarksCutTheTextAndTellHowManyComeBeforeEachPiece) {
  struct Row {
    std::u16string text;
    std::vector<size_t> marks;
    std::vector<std::pair<std::string, size_t>> pieces;
  };
  const Row rows[] = {
      {u"一文。二文。三文。", {0, 3, 6}, {{"一文。", 1}, {"二文。", 2}, {"三文。", 3}}},
      {u"一文。二文。", {}, {{"一文。", 0}, {"二文。", 0}}},
      // In mid-sentence: the sentence is cut there.
      {u"今日は晴れ。", {2}, {{"今日", 0}, {"は晴れ。", 1}}},
      // Before a piece with nothing to say: reached before the next piece that is heard.
      {u"あ。「」い。", {2, 4}, {{"あ。", 0}, {"い。", 2}}},
      // After the last sound: no piece follows.
      {u"あ。\r\n", {2, 4}, {{"あ。", 0}}},
      // Inside a surrogate pair: before the character.
      {u"a\U0001F600b", {2}, {{"a", 0}, {"\xF0\x9F\x98\x80" "b", 1}}},
      // Past the end, and out of order: taken as the place before it.
      {u"あい", {5, 1}, {{"あい", 0}}},
  };
  for (const auto& row : rows) {
    auto got = sapi::SplitForSynthesis(row.text, row.marks);
    std::vector<std::pair<std::string, size_t>> pieces;
    for (const auto& p : got) pieces.emplace_back(p.utf8, p.marks_before);
    EXPECT_EQ(pieces, row.pieces) << sapi::ToUtf8(row.text);
  }
}

TEST(SynthesisPieces, MarksDoNotChangeWhatIsSaid) {
  std::u16string long_text;
  for (int i = 0; i < 100; ++i) long_text += u"あいう、えお。";
  std::vector<size_t> marks;
  for (size_t at = 0; at < long_text.size(); at += 7) marks.push_back(at);
  std::string joined, plain;
  for (const auto& p : sapi::SplitForSynthesis(long_text, marks, 100)) {
    EXPECT_LE(p.utf8.size(), 100u);
    joined += p.utf8;
  }
  for (const auto& p : sapi::SplitForSynthesis(long_text, 100)) plain += p;
  EXPECT_EQ(joined, plain);
}

}  // namespace
