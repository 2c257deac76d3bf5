#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "iconv_oracle.h"
#include "text_encoding.h"
#include "text_pipeline.h"

namespace {

const std::u16string kSample = u"「はい」と髙橋は言った。\r\n①㈱";

std::string Encoded(const char* encoding, const std::u16string& s) {
  Iconv encode(encoding, "UTF-16LE");
  return *encode(Utf16Bytes(s));
}

TEST(Pipeline, EveryPositionOfTheCharacterCodeBox) {
  const struct { const char* encoding; int position; } cases[] = {
      {"CP932", text::kCharCodeAuto}, {"EUC-JP-MS", text::kCharCodeAuto},
      {"UTF-8", text::kCharCodeAuto}, {"UTF-16LE", text::kCharCodeAuto},
      {"CP932", text::kCharCodeShiftJis}, {"CP932", -1},
      {"EUC-JP-MS", text::kCharCodeEuc}, {"UTF-8", text::kCharCodeUtf8},
      {"UTF-16LE", text::kCharCodeUnicode},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::DecodeFileBytes(Encoded(c.encoding, kSample), c.position, std::nullopt), kSample)
        << c.encoding << " " << c.position;
}

TEST(Pipeline, ExplicitChoiceIsTrusted) {
  // UTF-16 read as Shift_JIS stops at its first zero byte.
  EXPECT_EQ(text::DecodeFileBytes(Encoded("UTF-16LE", u"AB"), text::kCharCodeShiftJis, std::nullopt), u"A");
  EXPECT_EQ(text::DecodeFileBytes("", text::kCharCodeAuto, std::nullopt), u"");
  // Rich text read as Unicode is not rich text any more.
  EXPECT_NE(text::DecodeFileBytes("{\\rtf1 ab}", text::kCharCodeUnicode, std::nullopt), u"ab");
}

TEST(Pipeline, RichTextAtPositionsZeroToThree) {
  for (int position = 0; position <= 3; ++position)
    EXPECT_EQ(text::DecodeFileBytes("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par x\\par}", position, std::nullopt),
              u"あ\r\nx")
        << position;
}

TEST(Pipeline, Voice2OnlyWhenOn) {
  const std::string bytes = Encoded("UTF-8", u"「あ」<");
  EXPECT_EQ(text::DecodeFileBytes(bytes, 0, std::nullopt), u"「あ」<");
  const std::u16string marked = text::DecodeFileBytes(bytes, 0, text::Voice2Settings{"V", 20, 10, 10});
  EXPECT_EQ(marked, u"<voice required=\"Name=V\"><volume level=\"100\"><rate absspeed=\"0\"><pitch absmiddle=\"0\">"
                    u"あ</pitch></rate></volume></voice>&lt;");
}

// The passes run in their order: the clean-up first (so the dictionary sees the reading, not
// the notation), the dictionary next, then the markup escapes what both put in, and a
// character that Shift_JIS cannot hold still reaches the voice.
TEST(Pipeline, CleanUpThenDictionaryThenMarkup) {
  const std::string sjis = text::Utf8ToSjis(
      "\xE7\xBE\x85\xE7\x94\x9F\xE9\x96\x80\xE3\x80\x8A\xE3\x82\x89\xE3\x81\x97\xE3\x82\x87\xE3\x81\x86"
      "\xE3\x82\x82\xE3\x82\x93\xE3\x80\x8B\xE3\x81\xAE\xE3\x80\x8C\xE4\xB8\x8B\xE3\x80\x8D");  // 羅生門《らしょうもん》の「下」
  const std::string gaiji = text::Utf8ToSjis(
      "\xE2\x80\xBB\xEF\xBC\xBB\xEF\xBC\x83\xE3\x80\x8C\xE6\x89\x8B\xE5\x81\x8F\xE3\x81\xAB\xE8\xA6\x8B\xE3\x80\x8D"
      "\xE3\x80\x81\xE7\xAC\xAC\x34\xE6\xB0\xB4\xE6\xBA\x96\x32\x2D\x31\x32\x2D\x38\x31\xEF\xBC\xBD");  // ※［＃「手偏に見」、第4水準2-12-81］
  text::UserDictionary dictionary;
  ASSERT_EQ(dictionary.Set({"\xE3\x82\x89\xE3\x81\x97\xE3\x82\x87\xE3\x81\x86\xE3\x82\x82\xE3\x82\x93", "<"}),
            text::EntryProblem::kNone);  // らしょうもん -> <
  const text::DictionaryMatcher matcher(dictionary);
  text::TextPasses passes;
  passes.aozora = text::AozoraRuby::kReading;
  passes.dictionary = &matcher;
  const text::Voice2Settings voice2{"V", 20, 10, 10};

  const std::u16string plain = text::FinishText(sjis, std::nullopt, passes);
  EXPECT_EQ(plain, u"<の「下」");
  const std::u16string marked = text::FinishText(sjis, voice2, passes);
  EXPECT_EQ(marked.rfind(u"&lt;の", 0), 0u) << text::Utf16ToUtf8(marked);
  // Without the passes the text is spoken as it stands, notation and all.
  EXPECT_NE(text::FinishText(sjis, std::nullopt).find(u"《"), std::u16string::npos);
  // A text without the notation is never cleaned up.
  const std::string quoted = text::Utf8ToSjis("\xE3\x80\x8A\xE6\x9C\x9D\xE6\x97\xA5\xE3\x80\x8B");  // 《朝日》
  EXPECT_EQ(text::FinishText(quoted, std::nullopt, passes), u"《朝日》");
  // A character outside Shift_JIS named by a note comes through as itself.
  const std::u16string named = text::FinishText(sjis + gaiji, std::nullopt, passes);
  EXPECT_EQ(named.find(u'\uE000'), std::u16string::npos);
  EXPECT_EQ(named.size(), plain.size() + 1) << text::Utf16ToUtf8(named);
}

// With voice 2 on, the markup and the UTF-16 step run at once, piece by piece: the text
// they give is the marked-up Shift_JIS text converted with its gaiji put in, for texts with
// brackets open and closed, unclosed or stray, escapes, gaiji marks inside and outside the
// groups, and a voice's name that holds a gaiji mark itself.
TEST(Pipeline, Voice2MarkupAsItConvertsIsMarkupThenConversion) {
  const char* const texts[] = {
      "",
      "plain",
      "「あ」",
      "前「台詞」後「続き",
      "」閉じだけ「",
      "<a&b>「<&>」",
      "※［＃「口＋世」、U+546D］「※［＃「にんべん＋曳」、U+20210］」※［＃U+20B9F］",
      "｜漢字《※［＃U+546D］》「ソ」表「",
  };
  const std::string gaijiName = text::Utf8ToSjis("名") + "\xF0\x40";
  for (const char* utf8 : texts) {
    const std::string sjis = text::Utf8ToSjis(std::string("題\r\n本文［＃改ページ］\r\n") + utf8);
    for (const std::string& name : {std::string("Microsoft Haruka Desktop - Japanese"), gaijiName}) {
      const text::Voice2Settings voice2{name, 20, 3, 17};
      for (const bool aozora : {false, true}) {
        text::TextPasses passes;
        if (aozora) passes.aozora = text::AozoraRuby::kReading;
        text::AozoraText cleaned{sjis, {}, {}};
        if (aozora) cleaned = text::CleanAozoraText(sjis, text::AozoraRuby::kReading);
        const std::u16string expected =
            text::SjisToUtf16WithGaiji(text::ApplyVoice2Markup(cleaned.text, voice2), cleaned.gaiji);
        EXPECT_EQ(text::FinishText(sjis, voice2, passes), expected) << utf8 << (aozora ? " cleaned" : "");
      }
    }
  }
}

TEST(Pipeline, ClipboardAlwaysDetected) {
  EXPECT_EQ(text::ClipboardBytesToShiftJis(Encoded("UTF-8", u"あい") + '\0').sjis, "\x82\xA0\x82\xA2");
  EXPECT_EQ(text::ClipboardBytesToShiftJis("{\\rtf1 x}").sjis, "{\\rtf1 x}");  // no rich-text pass
}

// The native tool prints what a recording would speak.
struct ToolRun {
  int status;
  std::string out;
};
ToolRun Tool(const std::string& args) {
  const std::string command = std::string(RECITARA_TEXT_TOOL) + " " + args + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  ToolRun r{-1, {}};
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

TEST(Tool, PrintsTextDetectsAndFailsClearly) {
  const std::string path = ::testing::TempDir() + "recitara_text_tool.txt";
  {
    std::ofstream f(path, std::ios::binary);
    f << Encoded("EUC-JP-MS", u"「はい」と言った&");
  }
  EXPECT_EQ(Tool(path).out, "「はい」と言った&");
  EXPECT_EQ(Tool("--code euc " + path).out, "「はい」と言った&");
  EXPECT_EQ(Tool("--detect " + path).out, "51932\n");
  EXPECT_EQ(Tool("--voice2 'Microsoft Haruka Desktop - Japanese,10,10,12' " + path).out,
            "<voice required=\"Name=Microsoft Haruka Desktop\"><volume level=\"50\"><rate absspeed=\"0\">"
            "<pitch absmiddle=\"2\">はい</pitch></rate></volume></voice>と言った&amp;");
  EXPECT_EQ(Tool("--voice2 'a,b,1,2,3' " + path).out.substr(0, 24), "<voice required=\"Name=a,");
  for (const char* bad : {"", "--code latin1 FILE", "--voice2 V,21,0,0 FILE", "--voice2 V,1,2 FILE",
                          "--bogus FILE", "FILE FILE", "--detect --code sjis FILE"}) {
    std::string args = bad;
    for (std::size_t at; (at = args.find("FILE")) != std::string::npos;) args.replace(at, 4, path);
    const ToolRun r = Tool(args);
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_EQ(r.out, "") << bad;
  }
  EXPECT_NE(Tool("/nonexistent/file.txt").status, 0);
  std::remove(path.c_str());
}

}  // namespace
