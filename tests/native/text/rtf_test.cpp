#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rtf_to_text.h"
#include "test_files.h"

namespace {

std::string Doc(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72;}}" + body + "}";
}

TEST(Rtf, Cases) {
  const struct { const char* what; std::string rtf, text; } cases[] = {
      {"hex escapes in code page 932", Doc("\\'82\\'a0\\'82\\'a2 ABC\\par"), "\x82\xA0\x82\xA2 ABC"},
      {"paragraphs; the last mark is not text", Doc("a\\par b\\par\\par"), "a\r\nb\r\n"},
      {"line break reads as a space, tab as tab", Doc("a\\line b\\tab c"), "a b\tc"},
      {"unicode with its fallback skipped", Doc("\\u26085?x"), "\x93\xFA" "x"},
      {"uc2 skips two fallback characters", Doc("\\uc2\\u26412??x"), "\x96\x7B" "x"},
      {"uc0 skips nothing", Doc("{\\uc0\\u26085 x}"), "\x93\xFA" "x"},
      {"a hex fallback counts as one", Doc("\\u26085\\'3fy"), "\x93\xFA" "y"},
      {"negative unicode above 0x7FFF", Doc("\\u-25895?"), "\xFB\xFC"},
      {"fallback ends with its group", Doc("{\\uc3\\u26085}z"), "\x93\xFA" "z"},
      {"escaped braces and backslash", Doc("\\{a\\}\\\\"), "{a}\\"},
      {"a lead escaped, its trail literal", Doc("\\'83V\\'83t\\'83g"), "\x83V\x83t\x83g"},
      {"a trail that is an escaped backslash or brace", Doc("\\'95\\\\\\'83\\{"), "\x95\\\x83{"},
      {"ASCII after a whole character stays ASCII", Doc("\\'82\\'a0V"), "\x82\xA0V"},
      {"a lead before a byte that is no trail", Doc("\\'83 x"), "\x81\x45 x"},
      {"non-breaking space and hyphens", Doc("a\\~b\\-c\\_d"), "a bc-d"},
      {"an emoji (a surrogate pair) is dropped", Doc("a\\u-10179?\\u-8704?b"), "ab"},
      {"destinations skipped", Doc("{\\*\\unknown x}{\\info{\\title t}}{\\colortbl;\\red0;}y"), "y"},
      {"pictures and objects skipped", Doc("{\\pict\\wmetafile8 0102ff}{\\object{\\*\\objdata 01}}z"), "z"},
      {"binary data skipped", Doc("{\\pict\\bin3 }}{x}q"), "q"},
      // 2^32 + 1: a 32-bit long (i686, and Windows in both widths) kept 1 of it.
      {"a binary length past 32 bits skips the rest", Doc("{\\pict\\bin4294967297 xy}z"), ""},
      {"field result kept, instruction skipped", Doc("{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}"), "link"},
      {"table as text", Doc("\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c\\par"), "a\tb\t\r\nc"},
      {"raw line ends are not text", Doc("a\r\nb\n"), "ab"},
      {"code page 1252 document", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94}", "cafe \x81\x67q\x81\x68"},
      {"a 932 font in a 1252 document", "{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset128 M;}}{\\f1\\'82\\'a0}}", "\x82\xA0"},
      {"text after the document is ignored", Doc("a") + "b", "a"},
      {"unclosed groups end with the input", "{\\rtf1 a{\\b b", "ab"},
      {"stray closing braces", "{\\rtf1 a}}}", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::RtfToText(c.rtf), c.text) << c.what;
}

TEST(Rtf, IsRtf) {
  EXPECT_TRUE(text::IsRtf("{\\rtf1 x}"));
  EXPECT_FALSE(text::IsRtf(" {\\rtf1 x}"));
  EXPECT_FALSE(text::IsRtf("{\\rt"));
}

TEST(Rtf, DeepNestingAndHugeInput) {
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 200000; ++i) deep += "{";
  deep += "x";
  EXPECT_EQ(text::RtfToText(deep), "x");
}

// A document written by LibreOffice (committed beside the Windows comparison test).
TEST(Rtf, LibreOfficeDocument) {
  const std::string rtf = testfiles::ReadWholeFile(std::string(RECITARA_TEXT_DATA) + "/plain.rtf");
  ASSERT_FALSE(rtf.empty());
  const std::string text = text::RtfToText(rtf);
  // 「こんにちは」と彼は言った。 then a paragraph end, then the second paragraph with its tab.
  EXPECT_EQ(text.substr(0, 4), "\x81\x75\x82\xB1");
  EXPECT_NE(text.find("\x81\x42\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t"), std::string::npos);
  EXPECT_NE(text.find("{brace} back\\slash"), std::string::npos);
  EXPECT_NE(text.find("\xFB\xFC"), std::string::npos);  // 髙
}

}  // namespace
