#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "dictionary_import.h"
#include "dictionary_matcher.h"
#include "iconv_oracle.h"
#include "text_encoding.h"
#include "user_dictionary.h"
#include "voice2_markup.h"
#include "test_files.h"

namespace {

// Tests are written in UTF-8; the matcher works on Shift_JIS.
std::string S(const std::string& utf8) { return text::Utf8ToSjis(utf8); }
std::string Utf8(const std::string& sjis) { return text::Utf16ToUtf8(text::SjisToUtf16(sjis)); }

std::vector<text::DictionaryEntry> Entries(const text::UserDictionary& d) {
  std::vector<text::DictionaryEntry> out;
  for (std::size_t i = 0; i < d.size(); ++i) out.push_back(d.entry(i));
  return out;
}

const std::vector<text::DictionaryEntry> kEntries = {
    {"東海林", "しょうじ"}, {"東海", "とうかい"}, {"海林", "かいりん"}, {"林", "はやし"},
    {"\\", "えん"},          // the trail byte of ソ, 十, 能, 表 ...
    {"＜", "しょうなり"},    // 0x81 0x83: the trail of ａ (0x82 0x81) and the lead of ア (0x83 0x41)
    {"ｱ", "あ"},             // 0xB1: the trail byte of こ (0x82 0xB1)
    {"「", "かぎ"},          // refused: it would take the second voice's passage away
    {"𠮷野家", "よしのや"},  // refused: no Shift_JIS form
    {"ab", "[ab]"}, {"bcd", "[bcd]"},
    {"ABCD", "1"}, {"BC", "2"},
    {"x", "yx"},
    {"ＡＩ", "えーあい"}, {"ＡＩ", "エーアイ"},  // the later one counts
};

TEST(DictionaryMatcher, TextsAgainstEntries) {
  const text::DictionaryMatcher m(kEntries);
  EXPECT_EQ(m.size(), 13u);
  EXPECT_EQ(m.leftOut(), 2u);
  const struct { const char* what; std::string in, out; } cases[] = {
      {"the longest of overlapping forms", S("東海林さん"), S("しょうじさん")},
      {"a shorter form where the longer one stops", S("東海道"), S("とうかい道")},
      {"an overlapping form later in the text", S("北海林"), S("北かいりん")},
      {"a one-character form", S("林檎"), S("はやし檎")},
      {"inside corner brackets", S("「東海林です」"), S("「しょうじです」")},
      {"an entry equal to a bracket is left out", S("「あ」"), S("「あ」")},
      {"a trail byte that is a form's byte", S("ソ\\"), S("ソえん")},
      {"a form across a character boundary", S("ａア"), S("ａア")},
      {"a half-width kana that is a trail byte", S("こｱ"), S("こあ")},
      {"the leftmost start before the longer form", "abcd", "[ab]cd"},
      {"a form inside a longer one that failed", "ABCE", "A2E"},
      {"the longer one whole", "ABCDBC", "12"},
      {"a reading is not searched again", "xx", "yxyx"},
      {"the later of two entries", S("ＡＩとＡＩ"), S("エーアイとエーアイ")},
      {"a lead byte at the end stays", S("東海") + "\x82", S("とうかい") + "\x82"},
      {"an ASCII letter can be a trail byte", "\x82x", "\x82x"},
      {"a lead byte before a control byte is one byte", "\x82\tx", "\x82\tyx"},
      {"no form at all", S("あいう"), S("あいう")},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(m.Apply(c.in), c.out) << c.what << ": " << Utf8(m.Apply(c.in));
  std::size_t count = 0;
  EXPECT_EQ(m.Apply(S("東海林と林"), &count), S("しょうじとはやし"));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(text::DictionaryMatcher().Apply("abc", &count), "abc");
  EXPECT_EQ(count, 0u);
}

// The same choice made the slow way: at each character, the longest form that starts there.
std::string Reference(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::pair<std::string, std::string>* best = nullptr;
    for (const auto& e : entries)
      if (s.compare(i, e.first.size(), e.first) == 0 && (!best || e.first.size() > best->first.size())) best = &e;
    if (best) {
      out += best->second;
      i += best->first.size();
    } else {
      const auto b = static_cast<unsigned char>(s[i]);
      const std::size_t n = text::IsSjisLead(b) && i + 1 < s.size() && text::IsSjisTrail(static_cast<unsigned char>(s[i + 1])) ? 2 : 1;
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// Random dictionaries over an alphabet, each applied to a random text both ways.
void CompareWithTheSlowWay(const std::vector<std::string>& alphabet, int rounds, std::size_t maxEntries,
                           std::size_t maxWordChars, std::size_t textChars, unsigned seed) {
  std::mt19937 rng(seed);
  auto word = [&](std::size_t maxChars) {
    std::string w;
    for (std::size_t k = 1 + rng() % maxChars; k > 0; --k) w += alphabet[rng() % alphabet.size()];
    return w;
  };
  for (int round = 0; round < rounds; ++round) {
    std::vector<text::DictionaryEntry> entries;
    std::vector<std::pair<std::string, std::string>> sjis;
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t k = 1 + rng() % maxEntries; k > 0; --k) {
      const std::string w = word(maxWordChars);
      const std::string r = "<" + std::to_string(k) + ">";
      const auto [it, fresh] = at.try_emplace(w, sjis.size());
      if (fresh) sjis.emplace_back(w, r);
      else sjis[it->second].second = r;  // the later entry counts
      entries.push_back({Utf8(w), r});
    }
    const std::string s = word(textChars);
    std::size_t count = 0;
    std::vector<text::DictionaryReplacement> where;
    const std::string out = text::DictionaryMatcher(entries).Apply(s, &count, &where);
    ASSERT_EQ(out, Reference(sjis, s)) << "round " << round << ": " << Utf8(s);
    // The replacements it reports rebuild its output from the text: each a written form
    // of the dictionary, in order, with the text between them as it was.
    ASSERT_EQ(where.size(), count);
    std::string rebuilt;
    std::size_t copied = 0;
    for (const text::DictionaryReplacement& r : where) {
      ASSERT_GE(r.from, copied);
      rebuilt.append(s, copied, r.from - copied);
      ASSERT_EQ(r.to, rebuilt.size());
      const auto entry = at.find(s.substr(r.from, r.written));
      ASSERT_NE(entry, at.end()) << "round " << round;
      rebuilt += sjis[entry->second].second;
      ASSERT_EQ(r.reading, sjis[entry->second].second.size());
      copied = r.from + r.written;
    }
    rebuilt.append(s, copied);
    ASSERT_EQ(rebuilt, out) << "round " << round;
  }
}

TEST(DictionaryMatcher, AgreesWithTheSlowWayOnRandomTexts) {
  // Few characters, so that forms overlap, nest and share prefixes; ａ and ア share bytes
  // with ＜ across their boundary.
  CompareWithTheSlowWay({"a", "b", S("あ"), S("ａ"), S("ア"), S("＜"), S("ソ"), "\\"}, 300, 12, 5, 60, 17);
  // Many characters and entries, so that nodes of many children share the double array.
  std::vector<std::string> many;
  for (char16_t c = u'ぁ'; c <= u'ん'; ++c) many.push_back(S(text::Utf16ToUtf8(std::u16string(1, c))));
  for (char16_t c = u'亜'; many.size() < 600; ++c)
    if (text::SjisCodeOf(c) > 0xFF) many.push_back(S(text::Utf16ToUtf8(std::u16string(1, c))));
  CompareWithTheSlowWay(many, 2, 3000, 4, 20000, 5);
}

// Forms that are long runs of one character with a different end, over texts of such runs:
// long forms open at almost every character, nest in each other and fail late. Bytes that
// are no character of their own (a lead byte before a trail byte, or alone) are in the
// texts only, where they must join or part the characters around them as everywhere.
TEST(DictionaryMatcher, AgreesWithTheSlowWayOnLongRunsThatFailLate) {
  const std::vector<std::string> letters = {S("あ"), S("い"), "a", "\\"};
  const std::vector<std::string> textOnly = {"\x82", "\x83", "\x81", "@"};
  std::mt19937 rng(11);
  const auto run = [&](std::size_t maxLength) {
    std::string r;
    const std::string& letter = letters[rng() % 2];
    for (std::size_t k = 1 + rng() % maxLength; k > 0; --k) r += letter;
    return r;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<text::DictionaryEntry> entries;
    std::vector<std::pair<std::string, std::string>> sjis;
    for (std::size_t k = 1 + rng() % 6; k > 0; --k) {
      std::string w = run(40);
      for (std::size_t t = rng() % 3; t > 0; --t) w += letters[rng() % letters.size()];
      const std::string r = "<" + std::to_string(k) + ">";
      const auto same = std::find_if(sjis.begin(), sjis.end(), [&w](const auto& e) { return e.first == w; });
      if (same == sjis.end()) sjis.emplace_back(w, r);
      else same->second = r;  // the later entry counts
      entries.push_back({Utf8(w), r});
    }
    std::string s;
    while (s.size() < 300) {
      s += run(60);
      if (rng() % 3 == 0) s += rng() % 2 ? letters[rng() % letters.size()] : textOnly[rng() % textOnly.size()];
    }
    ASSERT_EQ(text::DictionaryMatcher(entries).Apply(s), Reference(sjis, s)) << "round " << round << ": " << Utf8(s);
  }
}

TEST(DictionaryMatcher, LongUnfinishedFormsStayCorrect) {
  // Each 'a' starts a long form that fails at its end: every one is still replaced.
  const std::string text(100000, 'a');
  const text::DictionaryMatcher m({{"a", "y"}, {std::string(50, 'a') + "b", "z"}});
  EXPECT_EQ(m.Apply(text), std::string(100000, 'y'));
}

TEST(DictionaryMatcher, ReadingsCannotInjectMarkup) {
  const std::vector<text::DictionaryEntry> entries = {
      {"危険", "<silence msec=\"60000\"/>"}, {"記号", "&amp;<"}, {"声", "</voice><voice required=\"Name=X\">"}};
  const std::string spoken = text::DictionaryMatcher(entries).Apply(S("危険、「記号と声」"));
  const std::string marked = text::ApplyVoice2Markup(spoken, {"V", 20, 10, 10});
  EXPECT_EQ(Utf8(marked),
            "&lt;silence msec=\"60000\"/&gt;、"
            "<voice required=\"Name=V\"><volume level=\"100\"><rate absspeed=\"0\"><pitch absmiddle=\"0\">"
            "&amp;amp;&lt;と&lt;/voice&gt;&lt;voice required=\"Name=X\"&gt;"
            "</pitch></rate></volume></voice>");
}

TEST(UserDictionary, EntriesAndRefusals) {
  const struct { const char* written; const char* reading; text::EntryProblem problem; } cases[] = {
      {"東海林", "しょうじ", text::EntryProblem::kNone},
      {"※", "", text::EntryProblem::kNone},  // silenced
      {"", "よみ", text::EntryProblem::kEmptyWritten},
      {"a\tb", "c", text::EntryProblem::kLineBreakOrTab},
      {"a", "b\r\nc", text::EntryProblem::kLineBreakOrTab},
      {"\xE6\x9D", "x", text::EntryProblem::kNotUtf8},
      {"a", "\xFF", text::EntryProblem::kNotUtf8},
      {"𠮷", "よし", text::EntryProblem::kNotShiftJis},
      {"よし", "😀", text::EntryProblem::kNotShiftJis},
      {"「", "かぎ", text::EntryProblem::kCornerBracket},
      {"あ", "「い」", text::EntryProblem::kCornerBracket},
  };
  for (const auto& c : cases) EXPECT_EQ(text::CheckEntry(c.written, c.reading), c.problem) << c.written;
}

TEST(UserDictionary, UnreadableLinesAreKeptAndCounted) {
  const std::string file =
      "\xEF\xBB\xBF"
      "東海林\tしょうじ\r\n"
      "no tab here\r\n"
      "\r\n"
      "\tよみだけ\r\n"
      "a\tb\tc\r\n"
      "\xFF\xFE\tbad\r\n"
      "「\tかぎ\r\n"
      "請地\tせいち\r\n"
      "請地\tうけち\r\n"  // the later line of one written form is the entry
      "trailing\r\n";
  const text::UserDictionary d = *text::UserDictionary::FromFileBytes(file);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.entry(0), (text::DictionaryEntry{"東海林", "しょうじ"}));
  EXPECT_EQ(d.entry(1), (text::DictionaryEntry{"請地", "うけち"}));
  EXPECT_EQ(d.Find("請地"), 1u);
  EXPECT_EQ(d.Find("「"), text::UserDictionary::npos);
  EXPECT_EQ(d.skippedLines(), 7u);
  EXPECT_EQ(d.ToFileBytes(), file);
}

TEST(UserDictionary, LineEndsAndMarks) {
  // The first line end tells the file's; a last line without one gets it.
  EXPECT_EQ(text::UserDictionary::FromFileBytes("a\tb\nc\td")->ToFileBytes(), "a\tb\nc\td\n");
  EXPECT_EQ(text::UserDictionary::FromFileBytes("a\tb\nc\td\r\n")->ToFileBytes(), "a\tb\nc\td\n");
  EXPECT_EQ(text::UserDictionary::FromFileBytes("a\tb")->ToFileBytes(), "a\tb\r\n");
  EXPECT_EQ(text::UserDictionary::FromFileBytes("a\tb\r\n")->size(), 1u);
  EXPECT_EQ(text::UserDictionary::FromFileBytes("")->ToFileBytes(), "");
  // A mark in the middle of the file is no mark: the line is kept.
  const text::UserDictionary d = *text::UserDictionary::FromFileBytes("a\tb\r\n\xEF\xBB\xBF" "c\td\r\n");
  EXPECT_EQ(d.size(), 1u);
  EXPECT_EQ(d.skippedLines(), 1u);
}

// A file as an editor's "Unicode" or "UTF-8" saves it, or as an input method exports it:
// each is read, and written back byte for byte in its own form with only the new entry
// added. The lines that are no entry stay as they were, even where they are no text
// (an unpaired surrogate in UTF-16).
TEST(UserDictionary, EachFormIsReadAndWrittenBackAsFound) {
  using Encoding = text::DictionaryFileForm::Encoding;
  const auto bytesOf = [](std::u16string s, Encoding encoding, bool crLf) {
    if (!crLf)
      for (std::size_t at; (at = s.find(u"\r\n")) != std::u16string::npos;) s.erase(at, 1);
    if (encoding == Encoding::kUtf8) return text::Utf16ToUtf8(s);
    std::string b = Utf16Bytes(s);
    if (encoding == Encoding::kUtf16Be)
      for (std::size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
  };
  const std::u16string lonely(1, static_cast<char16_t>(0xD800));
  const std::u16string before = u"東海林\tしょうじ\r\n# メモ\r\n\r\n𠮷\tよし\r\n" + lonely + u"\tx\r\n本文\tほんぶん\r\n";
  const struct { const char* what; Encoding encoding; std::string mark; bool crLf; } cases[] = {
      {"UTF-16LE with its mark, CR LF (an editor's Unicode, the input method's export)", Encoding::kUtf16Le, "\xFF\xFE", true},
      {"UTF-16LE with its mark, LF", Encoding::kUtf16Le, "\xFF\xFE", false},
      {"UTF-16BE with its mark, CR LF", Encoding::kUtf16Be, "\xFE\xFF", true},
      {"UTF-16BE with its mark, LF", Encoding::kUtf16Be, "\xFE\xFF", false},
      {"UTF-8 with its mark, CR LF", Encoding::kUtf8, "\xEF\xBB\xBF", true},
      {"UTF-8 without a mark, LF", Encoding::kUtf8, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool utf16 = c.encoding != Encoding::kUtf8;
    // UTF-8 cannot hold the unpaired surrogate: its line is left out there.
    const std::u16string lines = utf16 ? before : before.substr(0, before.find(lonely)) + u"本文\tほんぶん\r\n";
    const std::string file = c.mark + bytesOf(lines, c.encoding, c.crLf);
    std::optional<text::UserDictionary> d = text::UserDictionary::FromFileBytes(file);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->form(), (text::DictionaryFileForm{c.encoding, !c.mark.empty(), c.crLf}));
    EXPECT_EQ(Entries(*d), (std::vector<text::DictionaryEntry>{{"東海林", "しょうじ"}, {"本文", "ほんぶん"}}));
    EXPECT_EQ(d->skippedLines(), utf16 ? 3u : 2u);
    EXPECT_EQ(d->ToFileBytes(), file);
    ASSERT_EQ(d->Set({"請地", "うけち"}), text::EntryProblem::kNone);
    EXPECT_EQ(d->ToFileBytes(), c.mark + bytesOf(lines + u"請地\tうけち\r\n", c.encoding, c.crLf));
    d->Remove(0);
    EXPECT_EQ(d->ToFileBytes(), c.mark + bytesOf(lines.substr(lines.find(u"# メモ")) + u"請地\tうけち\r\n", c.encoding, c.crLf));
  }
}

// A file in neither encoding is refused whole: reading it as UTF-8 would find no entry,
// and the first save would write UTF-8 into it.
TEST(UserDictionary, AFileInNeitherEncodingIsRefused) {
  const std::string utf8 = "東海林\tしょうじ\r\n本文\tほんぶん\r\n請地\tうけち\r\n";
  const struct { const char* what; std::string bytes; bool read; } cases[] = {
      {"Shift_JIS", S(utf8), false},
      {"EUC-JP", *Iconv("EUC-JP-MS", "UTF-8")(utf8), false},
      {"UTF-16LE without a mark", Utf16Bytes(u"東海林\tしょうじ\r\n"), false},
      {"UTF-16LE without a mark, ASCII only", Utf16Bytes(u"abc\tdef\r\n"), false},
      {"ASCII only", "abc\tdef\r\n", true},
      {"empty", "", true},
      // A line of other bytes in a UTF-8 file is kept as it always was.
      {"UTF-8 without a mark and a line of Shift_JIS", utf8 + S("メモ\r\n") + "語\tご\r\n", true},
  };
  for (const auto& c : cases) {
    const std::optional<text::UserDictionary> d = text::UserDictionary::FromFileBytes(c.bytes);
    EXPECT_EQ(d.has_value(), c.read) << c.what;
    if (d) {
      EXPECT_EQ(d->ToFileBytes(), c.bytes) << c.what;
    }
  }
}

TEST(UserDictionary, EditsKeepTheLinesAroundThem) {
  text::UserDictionary d = *text::UserDictionary::FromFileBytes("# mine\r\na\t1\r\n# b\r\nb\t2\r\n# end\r\n");
  bool replaced = true;
  EXPECT_EQ(d.Set({"c", "3"}, &replaced), text::EntryProblem::kNone);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(d.Set({"a", "one"}, &replaced), text::EntryProblem::kNone);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(d.Set({"", "x"}), text::EntryProblem::kEmptyWritten);
  EXPECT_EQ(d.ToFileBytes(), "# mine\r\na\tone\r\n# b\r\nb\t2\r\n# end\r\nc\t3\r\n");
  d.Remove(1);  // b: its comment stays, before c
  EXPECT_EQ(d.ToFileBytes(), "# mine\r\na\tone\r\n# b\r\n# end\r\nc\t3\r\n");
  EXPECT_EQ(d.Change(0, {"A", "one"}), text::EntryProblem::kNone);
  EXPECT_EQ(d.Find("a"), text::UserDictionary::npos);
  EXPECT_EQ(d.Find("A"), 0u);
  EXPECT_EQ(d.Change(0, {"A", "「"}), text::EntryProblem::kCornerBracket);
  // Changed to another entry's written form: that entry goes.
  EXPECT_EQ(d.Change(1, {"A", "three"}), text::EntryProblem::kNone);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d.entry(0), (text::DictionaryEntry{"A", "three"}));
  EXPECT_EQ(d.ToFileBytes(), "# mine\r\n# b\r\n# end\r\nA\tthree\r\n");
  d.Remove(0);
  EXPECT_EQ(d.ToFileBytes(), "# mine\r\n# b\r\n# end\r\n");
  EXPECT_TRUE(d.empty());
}

TEST(UserDictionary, AHundredThousandEntries) {
  std::string file;
  for (int k = 0; k < 100000; ++k) file += "語" + std::to_string(k) + "\tご" + std::to_string(k) + "\r\n";
  const text::UserDictionary d = *text::UserDictionary::FromFileBytes(file);
  ASSERT_EQ(d.size(), 100000u);
  EXPECT_EQ(d.ToFileBytes(), file);
  const text::DictionaryMatcher m(d);
  EXPECT_EQ(m.size(), 100000u);
  EXPECT_EQ(m.Apply(S("語99999と語7")), S("ご99999とご7"));
}

TEST(DictionaryImport, ImeExport) {
  const text::ImportedList list = text::ParseImeExport(testfiles::ReadWholeFile(RECITARA_NATIVE_TEXT_DATA "/ime_export.txt"));
  const std::vector<text::DictionaryEntry> expected = {
      {"東海林", "しょうじ"}, {"請地", "うけち"}, {"東海林", "とうかいりん"}, {"春風亭", "しゅんぷうてい"}, {"髙橋", "たかはし"}};
  EXPECT_EQ(list.entries, expected);
  EXPECT_EQ(list.skipped, 3u);  // an abbreviation, an emoticon, a word Shift_JIS cannot write

  text::UserDictionary d;
  d.Set({"請地", "せいち"});
  const text::ImportCounts counts = d.Import(list.entries, list.skipped);
  EXPECT_EQ(counts.added, 3u);
  EXPECT_EQ(counts.replaced, 2u);
  EXPECT_EQ(counts.skipped, 3u);
  EXPECT_EQ(d.entry(d.Find("東海林")).reading, "とうかいりん");
  EXPECT_EQ(d.entry(d.Find("請地")).reading, "うけち");

  // Older input methods wrote the same in Shift_JIS; a line without a word is skipped.
  const std::string sjis = S("!Microsoft IME Dictionary Tool 98\r\nかな\t仮名\t名詞\r\nひとつだけ\r\n");
  const text::ImportedList old = text::ParseImportFile(sjis);
  EXPECT_EQ(old.entries, (std::vector<text::DictionaryEntry>{{"仮名", "かな"}}));
  EXPECT_EQ(old.skipped, 1u);
}

TEST(DictionaryImport, WordLists) {
  const struct { const char* what; std::string bytes; std::vector<text::DictionaryEntry> entries; std::size_t skipped; } cases[] = {
      {"Shift_JIS, commas and quotes",
       S("東海林,しょうじ\r\n\"1,000円\",せんえん\r\n\"言う\"\"\",いう\r\n単独\r\n,から\r\n"),
       {{"東海林", "しょうじ"}, {"1,000円", "せんえん"}, {"言う\"", "いう"}}, 2},
      {"UTF-8 with a mark, tabs and a third column",
       "\xEF\xBB\xBF" "髙橋\tたかはし\tメモ\nＡ,Ｂ\tえーびー\n\n",
       {{"髙橋", "たかはし"}, {"Ａ,Ｂ", "えーびー"}}, 0},
      {"UTF-16 with a mark", "\xFF\xFE" + Utf16Bytes(u"語\tご\r\n"), {{"語", "ご"}}, 0},
      {"EUC-JP", *Iconv("EUC-JP-MS", "UTF-8")("仮名,かな\n"), {{"仮名", "かな"}}, 0},
  };
  for (const auto& c : cases) {
    const text::ImportedList list = text::ParseImportFile(c.bytes);
    EXPECT_EQ(list.entries, c.entries) << c.what;
    EXPECT_EQ(list.skipped, c.skipped) << c.what;
    EXPECT_EQ(text::ParseWordList(c.bytes).entries, c.entries) << c.what;
  }
}

// recitara-text applies a dictionary to what it prints.
TEST(DictionaryTool, AppliesTheDictionary) {
  const std::string dir = ::testing::TempDir();
  const std::string textPath = dir + "dict_tool_text.txt", dictPath = dir + "dict_tool_dict.txt",
                    outPath = dir + "dict_tool_out.txt";
  std::ofstream(textPath, std::ios::binary) << S("「東海林です」と<言った>");
  std::ofstream(dictPath, std::ios::binary) << "東海林\tしょうじ\r\n言った\tいった\r\nbroken line\r\n";
  const auto run = [&](const std::string& args) {
    const std::string command = std::string(RECITARA_TEXT_TOOL) + " " + args + " > " + outPath + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return std::make_pair(status, testfiles::ReadWholeFile(outPath));
  };
  EXPECT_EQ(run("--dict " + dictPath + " " + textPath), std::make_pair(0, std::string("「しょうじです」と<いった>")));
  EXPECT_EQ(run("--dict " + dictPath + " --voice2 V,20,10,10 " + textPath).second,
            "<voice required=\"Name=V\"><volume level=\"100\"><rate absspeed=\"0\"><pitch absmiddle=\"0\">"
            "しょうじです</pitch></rate></volume></voice>と&lt;いった&gt;");
  // The same dictionary as an editor's Unicode saves it.
  std::ofstream(dictPath, std::ios::binary) << "\xFF\xFE" + Utf16Bytes(u"東海林\tしょうじ\r\n言った\tいった\r\n");
  EXPECT_EQ(run("--dict " + dictPath + " " + textPath), std::make_pair(0, std::string("「しょうじです」と<いった>")));
  // Neither UTF-8 nor UTF-16: refused, rather than applied as if it were empty.
  std::ofstream(dictPath, std::ios::binary) << S("東海林\tしょうじ\r\n言った\tいった\r\n");
  EXPECT_NE(run("--dict " + dictPath + " " + textPath).first, 0);
  EXPECT_NE(run("--dict /nonexistent/dict.txt " + textPath).first, 0);
  EXPECT_NE(run("--dict").first, 0);
  for (const std::string& p : {textPath, dictPath, outPath}) std::remove(p.c_str());
}

}  // namespace
