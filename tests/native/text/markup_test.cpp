#include <gtest/gtest.h>

#include "voice2_markup.h"

namespace {

// Shift_JIS bytes of the texts used below.
const std::string kOpen = "\x81\x75", kClose = "\x81\x76";      // 「 」
const std::string kHai = "\x82\xCD\x82\xA2";                     // はい
const std::string kToItta = "\x82\xC6\x8C\xBE\x82\xC1\x82\xBD";  // と言った
const std::string kA = "\x82\xA0", kI = "\x82\xA2";              // あ い

text::Voice2Settings Haruka() { return {"Microsoft Haruka Desktop - Japanese", 10, 10, 12}; }

const std::string kHarukaOpen =
    "<voice required=\"Name=Microsoft Haruka Desktop\"><volume level=\"50\"><rate absspeed=\"0\">"
    "<pitch absmiddle=\"2\">";
const std::string kCloseTags = "</pitch></rate></volume></voice>";

TEST(Voice2Markup, BracketCases) {
  const struct { const char* what; std::string in, out; } cases[] = {
      {"a quoted line", kOpen + kHai + kClose + kToItta, kHarukaOpen + kHai + kCloseTags + kToItta},
      {"no brackets", kToItta, kToItta},
      {"empty text", "", ""},
      {"left open: closed at the end", kOpen + kHai, kHarukaOpen + kHai + kCloseTags},
      {"closing without opening", kHai + kClose, kHai + kCloseTags},
      {"pair then open", kOpen + kA + kClose + kOpen + kI,
       kHarukaOpen + kA + kCloseTags + kHarukaOpen + kI + kCloseTags},
      {"two open: closed once", kOpen + kA + kOpen + kI, kHarukaOpen + kA + kHarukaOpen + kI + kCloseTags},
      // The trail byte 0x81 of a character followed by 0x75 is no bracket.
      {"bracket bytes across a character boundary", "\x82\x81\x75", "\x82\x81\x75"},
      {"a run of lead bytes pairs up from its start", "\x81\x81\x75", "\x81\x81\x75"},
      {"... and a bracket after an even run is one", "\x81\x81\x81\x75" + kA, "\x81\x81" + kHarukaOpen + kA + kCloseTags},
      {"a lead before < does not swallow it", "\x82<\x81\x75", "\x82&lt;" + kHarukaOpen + kCloseTags},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ApplyVoice2Markup(c.in, Haruka()), c.out) << c.what;
}

TEST(Voice2Markup, SpecialCharactersOfTheTextAreEscaped) {
  EXPECT_EQ(text::ApplyVoice2Markup("a<b>&c\"'", Haruka()), "a&lt;b&gt;&amp;c\"'");
  // A text cannot close the group or switch voices by itself.
  EXPECT_EQ(text::ApplyVoice2Markup(kOpen + "</voice><voice required=\"Name=X\">", Haruka()),
            kHarukaOpen + "&lt;/voice&gt;&lt;voice required=\"Name=X\"&gt;" + kCloseTags);
}

TEST(Voice2Markup, Numbers) {
  const struct { int volume, rate, pitch; const char* tags; } cases[] = {
      {20, 0, 0, "<volume level=\"100\"><rate absspeed=\"-10\"><pitch absmiddle=\"-10\">"},
      {0, 20, 20, "<volume level=\"0\"><rate absspeed=\"10\"><pitch absmiddle=\"10\">"},
      {-1, -1, -1, "<volume level=\"-5\"><rate absspeed=\"-11\"><pitch absmiddle=\"-11\">"},  // no selection
  };
  for (const auto& c : cases) {
    const std::string open = text::OpeningTags({"V", c.volume, c.rate, c.pitch});
    EXPECT_EQ(open, std::string("<voice required=\"Name=V\">") + c.tags);
  }
}

TEST(Voice2Markup, VoiceNames) {
  EXPECT_EQ(text::VoiceNameForTag("Microsoft Haruka Desktop - Japanese"), "Microsoft Haruka Desktop");
  EXPECT_EQ(text::VoiceNameForTag("Microsoft Zira Desktop - English (United States)"), "Microsoft Zira Desktop");
  EXPECT_EQ(text::VoiceNameForTag("Microsoft Haruka Desktop"), "Microsoft Haruka Desktop");
  EXPECT_EQ(text::VoiceNameForTag("Microsoft Haruka Desktop - Japanese "), "Microsoft Haruka Desktop - Japanese ");
  // The name is escaped inside its attribute.
  EXPECT_EQ(text::OpeningTags({"A\"><x>&", 0, 0, 0}).find("<voice required=\"Name=A&quot;&gt;&lt;x&gt;&amp;\"><volume"), 0u);
}

TEST(Voice2Markup, DenseBracketsAreNotCut) {
  std::string in;
  for (int i = 0; i < 100000; ++i) in += kOpen + kA + kClose;
  const std::string out = text::ApplyVoice2Markup(in, Haruka());
  EXPECT_EQ(out.size(), 100000 * (kHarukaOpen.size() + kA.size() + kCloseTags.size()));
  EXPECT_EQ(out.substr(out.size() - kCloseTags.size()), kCloseTags);
}

}  // namespace
