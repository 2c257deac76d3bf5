#include <gtest/gtest.h>

#include "iconv_oracle.h"
#include "text_encoding.h"

namespace {

struct Case {
  const char* what;
  std::string sjis;
  std::u16string utf16;
};

// One row per special range of code page 932, written as explicit bytes.
const Case kRanges[] = {
    {"ASCII, backslash and tilde kept", "a\\~\r\n", u"a\\~\r\n"},
    {"half-width katakana", "\xB1\xDF\xA1", u"\uFF71\uFF9F\uFF61"},
    {"hiragana and katakana", "\x82\xA0\x83\x41", u"\u3042\u30A2"},
    {"corner brackets", "\x81\x75\x81\x76", u"\u300C\u300D"},
    {"wave dash row is the full-width tilde", "\x81\x60", u"\uFF5E"},
    {"JIS level 1 kanji", "\x88\x9F\x93\xFA", u"\u4E9C\u65E5"},
    {"JIS level 2 kanji", "\x98\x9F\xEA\xA4", u"\u5F0C\u7199"},
    {"NEC special row: circled one, roman four, kabushiki", "\x87\x40\x87\x57\x87\x8A", u"\u2460\u2163\u3231"},
    {"IBM extension kanji: taka and saki", "\xFB\xFC\xFA\xB1", u"\u9AD9\uFA11"},
    {"IBM small roman numeral", "\xFA\x40", u"\u2170"},
    {"user-defined area", "\xF0\x40\xF9\xFC", u"\uE000\uE757"},
};

TEST(Encoding, EachSpecialRangeBothWays) {
  for (const Case& c : kRanges) {
    EXPECT_EQ(text::SjisToUtf16(c.sjis), c.utf16) << c.what;
    EXPECT_EQ(text::Utf16ToSjis(c.utf16), c.sjis) << c.what;
  }
}

TEST(Encoding, DuplicateCodesEncodeAsWindowsDoes) {
  // NEC-selected IBM extensions (rows 0xED/0xEE) read as the same characters as the IBM
  // codes, and those characters are written back with the IBM codes.
  EXPECT_EQ(text::SjisToUtf16("\xEE\xEC"), u"\u9ED1");
  EXPECT_EQ(text::Utf16ToSjis(u"\u9ED1"), "\xFC\x4B");
  // Characters in both the NEC row and JIS X 0208 row 2 keep their JIS X 0208 code.
  EXPECT_EQ(text::SjisToUtf16("\x87\x90"), u"\u2252");
  EXPECT_EQ(text::Utf16ToSjis(u"\u2252"), "\x81\xE0");
  // The NEC row's roman numerals win over the IBM copies; ¬ keeps its JIS code.
  EXPECT_EQ(text::Utf16ToSjis(u"\u2160\uFFE2"), "\x87\x54\x81\xCA");
}

TEST(Encoding, InvalidShiftJisNeverSwallowsWhatFollows) {
  const struct { std::string in; std::u16string out; } cases[] = {
      {"\x82", u"\u30FB"},                        // lead at the very end
      {"\x82\x0A" "a", u"\u30FB\na"},             // lead before a line feed
      {"\x82\x7F", u"\u30FB\x7F"},                // 0x7F is never a trail
      {"\x80\xA0\xFD\xFE\xFF", u"\u30FB\u30FB\u30FB\u30FB\u30FB"},
      {"\x85\x40" "b", u"\u30FB" "b"},            // unassigned double-byte code
  };
  for (const auto& c : cases) EXPECT_EQ(text::SjisToUtf16(c.in), c.out);
}

// Japanese voices read "?" aloud: a character code page 932 lacks is never written so.
// The same rule from UTF-16 and from UTF-8.
TEST(Encoding, CharactersOutside932AreNeverAQuestionMark) {
  const struct { const char* what; std::u16string in; std::string out; } cases[] = {
      {"no-break space is a space", u"a\u00A0b", "a b"},
      {"em, thin and narrow spaces are spaces", u"a\u2003b\u2009c\u202Fd", "a b c d"},
      {"the ideographic space stays", u"\u3000", "\x81\x40"},
      {"best fit as Windows writes it", u"caf\u00E9 \u00ABx\u00BB", "cafe \x81\xE1x\x81\xE2"},
      {"hiragana vu as katakana vu", u"\u3094", "\x83\x94"},
      {"emoji dropped", u"\xD83D\xDE00!", "!"},
      {"unpaired surrogates dropped", u"\xD83Dx\xDE00", "x"},
      {"zero-width space dropped", u"a\u200Bb", "ab"},
      {"a real question mark stays", u"\u306F?", "\x82\xCD?"},
      {"byte-order mark dropped", u"\uFEFF\u3042", "\x82\xA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Utf16ToSjis(c.in), c.out) << c.what;
    EXPECT_EQ(text::Utf8ToSjis(text::Utf16ToUtf8(c.in)), c.out) << c.what << " (UTF-8)";
    // A file's bytes, with an odd last byte that is ignored, converted apart and in place.
    std::string bytes = Utf16Bytes(c.in) + "A";
    EXPECT_EQ(text::Utf16LeBytesToSjis(bytes), c.out) << c.what << " (UTF-16LE bytes)";
    text::Utf16LeBytesToSjisInPlace(bytes);
    EXPECT_EQ(bytes, c.out) << c.what << " (UTF-16LE bytes in place)";
  }
}

TEST(Encoding, MalformedUtf8IsDropped) {
  const struct { std::string in, out; } cases[] = {
      {"\xC0\xAF" "a", "a"},          // overlong
      {"\xE3\x81" "a", "a"},          // cut sequence, then ASCII kept
      {"\xED\xA0\x80", ""},           // encoded surrogate
      {"\xE3\x81", ""},               // cut at the end
      {"\x80\xBF" "\xE3\x81\x82", "\x82\xA0"},  // stray continuation bytes
  };
  for (const auto& c : cases) EXPECT_EQ(text::Utf8ToSjis(c.in), c.out) << c.in;
}

// EUC-JP as code page 51932 reads it, and what has no character in code page 932.
TEST(Encoding, EucJp) {
  const struct { const char* what; std::string euc, sjis; } cases[] = {
      {"hiragana and kanji", "\xA4\xA2\xC6\xFC", "\x82\xA0\x93\xFA"},
      {"half-width katakana", "\x8E\xB1", "\xB1"},
      {"NEC row 13", "\xAD\xA1\xAD\xB5", "\x87\x40\x87\x54"},
      {"NEC-selected IBM kanji in rows 89 to 92: taka, saki", "\xFC\xE2\xF9\xF5", "\xFB\xFC\xFA\xB1"},
      {"row 13 repeating row 2 gives the row-2 code", "\xAD\xF0", "\x81\xE0"},
      {"JIS X 0212 plane, IBM small roman one", "\x8F\xF3\xF3", "\xFA\x40"},
      {"taka in the JIS X 0212 plane", "\x8F\xF4\xFB", "\xFB\xFC"},
      {"JIS X 0212 kanji outside 932 dropped whole", "a\x8F\xB0\xA1" "b", "ab"},
      {"unassigned rows 9, 85 and 94 dropped", "\xA9\xA1\xF5\xA1\xFE\xFE" "c", "c"},
      {"bytes that start no character dropped", "\xA4", ""},
      {"a cut half-width pair dropped", "a\x8E", "a"},
      {"a cut JIS X 0212 sequence dropped", "\x8F\xA1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::EucToSjis(c.euc), c.sjis) << c.what;
}

TEST(Encoding, InPlaceConversionsNeverGrow) {
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (int i = 0x80; i < 0x100; ++i) { all.push_back(static_cast<char>(i)); all.push_back('\xA1'); all.push_back('\xA1'); }
  EXPECT_LE(text::EucToSjis(all).size(), all.size());
  EXPECT_LE(text::Utf8ToSjis(all).size(), all.size());
}

// The converters write through a buffer of a few thousand units that they append when it
// fills, and SjisToUtf16Part hands its text on in pieces: a character on the edge of
// either is written whole, once. ASCII of every length around the buffer's puts each kind
// of character on the edge in turn; the text must convert as its parts do apart.
TEST(Encoding, ACharacterOnTheEdgeOfABufferIsWrittenWhole) {
  const std::u16string y16 = u"\u65E5\uFF71\U0001F600\u00E9\u3000x\u2460\xD83Dy";
  const std::string ySjis = text::Utf16ToSjis(y16) + "\x85\x40\xB1\x82\n";
  const std::string yEuc = "\xA4\xA2\x8E\xB1\x8F\xF3\xF3\x8F\xB0\xA1";
  const auto check = [](const char* what, const auto& a, const auto& y, const auto& convert) {
    auto text = a, expected = convert(a);
    for (int r = 0; r < 5; ++r) text += y, expected += convert(y);
    EXPECT_EQ(convert(text), expected) << what << " after " << a.size();
  };
  for (std::size_t k = 4080; k <= 4100; ++k) {
    const std::string a(k, 'a');
    const std::u16string a16(k, u'a');
    check("Shift_JIS to UTF-16", a, ySjis, [](const std::string& s) { return text::SjisToUtf16(s); });
    check("UTF-16 to Shift_JIS", a16, y16, [](const std::u16string& s) { return text::Utf16ToSjis(s); });
    check("UTF-16 to UTF-8", a16, y16, [](const std::u16string& s) { return text::Utf16ToUtf8(s); });
    check("UTF-8 to Shift_JIS", a, text::Utf16ToUtf8(y16), [](const std::string& s) { return text::Utf8ToSjis(s); });
    check("EUC-JP to Shift_JIS", a, yEuc, [](const std::string& s) { return text::EucToSjis(s); });
    check("UTF-16LE bytes to Shift_JIS", Utf16Bytes(a16), Utf16Bytes(y16),
          [](const std::string& s) { return text::Utf16LeBytesToSjis(s); });
    check("UTF-16LE bytes to Shift_JIS in place", Utf16Bytes(a16), Utf16Bytes(y16), [](std::string s) {
      text::Utf16LeBytesToSjisInPlace(s);
      return s;
    });
    check("UTF-16LE bytes to UTF-16", Utf16Bytes(a16), Utf16Bytes(y16),
          [](const std::string& s) { return text::Utf16LeBytesToUtf16(s); });
  }

  // Pieces of every small size give the text whole (UTF-8 pieces hold at least the four
  // bytes of a pair: a pair is never split, and a surrogate without its partner is U+FFFD
  // wherever the piece ends); the string a caller reuses holds only the new text.
  const auto inPieces = [](const auto& in, auto part, auto joined, std::size_t room) {
    typename decltype(joined)::value_type piece[9];
    for (std::size_t at = 0; at < in.size();) joined.append(piece, part(in, at, piece, room));
    return joined;
  };
  std::string sjis;
  std::u16string utf16;
  for (int r = 0; r < 50; ++r) sjis += ySjis + "\xF0\x40", utf16 += y16 + char16_t{0xDE00} + u"\u00E9";
  for (std::size_t room = 1; room <= 9; ++room) {
    EXPECT_EQ(inPieces(sjis, text::SjisToUtf16Part, std::u16string(), room), text::SjisToUtf16(sjis)) << room;
    // Stopping after each first user-defined character changes nothing of the text.
    EXPECT_EQ(inPieces(sjis, text::SjisToUtf16PartToUserDefined, std::u16string(), room), text::SjisToUtf16(sjis)) << room;
    if (room >= 4) {
      EXPECT_EQ(inPieces(utf16, text::Utf16ToUtf8Part, std::string(), room), text::Utf16ToUtf8(utf16)) << room;
    }
  }
  std::size_t at = 0;
  char16_t units[8];
  EXPECT_EQ(text::SjisToUtf16PartToUserDefined("a\xF0\x40" "b", at, units, 8), 2u);
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(units[1], u'\uE000');
  std::u16string reused = u"an earlier, longer text";
  text::SjisToUtf16("\x93\xFA", reused);
  EXPECT_EQ(reused, u"\u65E5");
  std::string reusedUtf8 = "an earlier, longer text";
  text::Utf16ToUtf8(u"\u65E5", reusedUtf8);
  EXPECT_EQ(reusedUtf8, "\xE6\x97\xA5");
}

// Every code of the tables against glibc.
TEST(EncodingOracle, EveryDoubleByteCodeDecodesAsIconv) {
  Iconv decode("UTF-16LE", "CP932");
  ASSERT_TRUE(decode.ok());
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!text::IsSjisLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const auto expected = decode(code);
      const std::u16string got = text::SjisToUtf16(code);
      if (expected) EXPECT_EQ(Utf16Bytes(got), *expected) << std::hex << lead << " " << trail;
      else EXPECT_EQ(got, u"\u30FB") << std::hex << lead << " " << trail;
    }
  }
}

TEST(EncodingOracle, EveryBmpCharacterEncodesAsIconv) {
  Iconv encode("CP932", "UTF-16LE");
  ASSERT_TRUE(encode.ok());
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::u16string one(1, static_cast<char16_t>(cp));
    const auto expected = encode(Utf16Bytes(one));
    const std::string got = text::Utf16ToSjis(one);
    if (cp == 0xFEFF) continue;  // a leading byte-order mark is dropped
    // Where glibc has no form: a space, a best fit or nothing (Windows' best fits are
    // compared under Wine).
    if (expected) EXPECT_EQ(got, *expected) << std::hex << static_cast<unsigned>(cp);
    else EXPECT_EQ(got.find('?'), std::string::npos) << std::hex << static_cast<unsigned>(cp);
  }
}

// Plane 1 against glibc's code page 932: each code reads as the character of its
// arithmetic Shift_JIS transform, written as Windows writes that character.
TEST(EncodingOracle, EveryEucPlane1CodeIsItsShiftJisTransform) {
  Iconv decode("UTF-16LE", "CP932"), encode("CP932", "UTF-16LE");
  for (int hi = 0xA1; hi <= 0xFE; ++hi)
    for (int lo = 0xA1; lo <= 0xFE; ++lo) {
      const int j1 = hi - 0x80, j2 = lo - 0x80;
      const int lead = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
      const int trail = (j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
      const auto u = decode(std::string{static_cast<char>(lead), static_cast<char>(trail)});
      const std::string expected = u ? *encode(*u) : "";
      EXPECT_EQ(text::EucToSjis(std::string{static_cast<char>(hi), static_cast<char>(lo)}), expected)
          << std::hex << hi << " " << lo;
    }
}

// The JIS X 0212 plane against glibc's EUC-JP-MS where code page 932 has the character.
TEST(EncodingOracle, EveryEucPlane2CodeConvertsAsIconv) {
  Iconv convert("CP932", "EUC-JP-MS");
  ASSERT_TRUE(convert.ok());
  for (int hi = 0xA1; hi <= 0xFE; ++hi)
    for (int lo = 0xA1; lo <= 0xFE; ++lo) {
      const std::string code{'\x8F', static_cast<char>(hi), static_cast<char>(lo)};
      const auto expected = convert(code);
      EXPECT_EQ(text::EucToSjis(code), expected && expected->size() == 2 ? *expected : "")
          << std::hex << hi << " " << lo;
    }
}

// nkf's CP51932, which reads as Windows' converter does, over every plane-1 code. nkf also gives characters for some rows that
// code page 932 leaves empty (9 to 12, 14, 15, 85); those we drop.
TEST(EncodingOracle, CodePage51932AgreesWithNkf) {
  std::string allEuc;
  for (int hi = 0xA1; hi <= 0xFE; ++hi)
    for (int lo = 0xA1; lo <= 0xFE; ++lo) allEuc += {static_cast<char>(hi), static_cast<char>(lo), '\n'};
  const auto nkfUtf8 = Nkf("--ic=CP51932 --oc=UTF-8", allEuc);
  ASSERT_TRUE(nkfUtf8);
  Iconv toUtf8("UTF-8", "CP932");
  const std::string ours = *toUtf8(text::EucToSjis(allEuc));
  std::size_t a = 0, b = 0;
  int compared = 0;
  for (int k = 0; k < 94 * 94; ++k) {
    const std::size_t ea = ours.find('\n', a), eb = nkfUtf8->find('\n', b);
    ASSERT_NE(ea, std::string::npos);
    ASSERT_NE(eb, std::string::npos);
    const std::string mine = ours.substr(a, ea - a), theirs = nkfUtf8->substr(b, eb - b);
    if (!mine.empty()) { EXPECT_EQ(mine, theirs) << "code " << k; ++compared; }
    a = ea + 1;
    b = eb + 1;
  }
  EXPECT_GT(compared, 7000);
}

TEST(EncodingOracle, Utf8RoundTripAgreesWithIconv) {
  Iconv toUtf8("UTF-8", "CP932");
  std::string sjis;
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      if (text::IsSjisLead(static_cast<unsigned char>(lead)) && trail != 0x7F && toUtf8(code)) sjis += code;
    }
  const auto utf8 = toUtf8(sjis);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(text::Utf16ToUtf8(text::SjisToUtf16(sjis)), *utf8);
  // Back to Shift_JIS: the duplicates come back as the codes Windows writes.
  Iconv fromUtf8("CP932", "UTF-8");
  EXPECT_EQ(text::Utf8ToSjis(*utf8), *fromUtf8(*utf8));
  EXPECT_EQ(text::Utf16LeBytesToSjis(Utf16Bytes(text::SjisToUtf16(sjis))), *fromUtf8(*utf8));
}

}  // namespace
