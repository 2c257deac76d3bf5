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

}  // namespace
