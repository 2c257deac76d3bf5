// The clean-up on real works of the library and on its notation samples, found in the
// folder given at configure time (RECITARA_AOZORA_DIR): works/ and edge/, Shift_JIS with
// CR LF as the library distributes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aozora_cleanup.h"
#include "iconv_oracle.h"
#include "text_encoding.h"
#include "text_pipeline.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = RECITARA_AOZORA_DIR;

std::vector<fs::path> TextsIn(const char* sub) { return testfiles::TextFilesIn(kFolder / sub); }

std::string ReadFile(const fs::path& path) { return testfiles::ReadWholeFile(path.string()); }

bool StartsWith(std::u16string_view s, std::u16string_view p) { return s.substr(0, p.size()) == p; }

bool IsHyphenLine(std::u16string_view line) {
  return line.size() >= 10 && line.find_first_not_of(u'-') == std::u16string_view::npos;
}

// End of the ［ at i: the ］ that closes it, counting nested brackets.
std::size_t NoteEnd(std::u16string_view line, std::size_t i) {
  int depth = 0;
  for (std::size_t k = i; k < line.size(); ++k) {
    if (line[k] == u'［') ++depth;
    if (line[k] == u'］' && --depth == 0) return k;
  }
  return std::u16string_view::npos;
}

// The body as a careful reader keeps it when every note, reading and mark is struck out
// by hand, worked out apart from the clean-up: the explanation block and the colophon
// go, and so do ［＃…］, ※［＃…］, 《…》, ｜ and ／＼. What the clean-up may add in their
// place (a gaiji, a repeated kana, a gaiji's given reading) is counted.
struct Reference {
  std::vector<std::u16string> lines;
  std::size_t firstBody = 0;       // the first line after the explanation block
  std::u16string readings;         // the readings' characters, in order
  std::size_t mayAdd = 0;
};

Reference Strip(const std::u16string& text) {
  std::vector<std::u16string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  Reference ref;
  bool ended = false;
  for (std::size_t n = 0; n < lines.size() && !ended; ++n) {
    std::u16string_view line = lines[n];
    if (IsHyphenLine(line) && n + 1 < lines.size() && StartsWith(lines[n + 1], u"【テキスト中に現れる記号について】")) {
      std::size_t close = n + 2;
      while (close < lines.size() && !IsHyphenLine(lines[close])) ++close;
      if (close < lines.size()) {
        n = close;
        ref.firstBody = ref.lines.size();
        continue;
      }
    }
    if (StartsWith(line, u"底本：") || StartsWith(line, u"底本:")) break;
    std::u16string kept;
    for (std::size_t i = 0; i < line.size();) {
      const std::u16string_view rest = line.substr(i);
      if (StartsWith(rest, u"［＃本文終わり］")) { ended = true; break; }
      const bool gaiji = StartsWith(rest, u"※［＃");
      if (gaiji || StartsWith(rest, u"［＃")) {
        const std::size_t open = gaiji ? i + 1 : i;
        const std::size_t end = NoteEnd(line, open);
        if (end == std::u16string_view::npos) { i += gaiji ? 3 : 2; continue; }
        if (gaiji) {
          const std::u16string_view note = line.substr(open, end - open);
          const std::size_t reading = note.find(u"読みは「");
          ref.mayAdd += 1 + (reading == std::u16string_view::npos ? 0 : note.find(u'」', reading) - reading - 4);
        }
        i = end + 1;
        continue;
      }
      if (line[i] == u'《') {
        std::size_t k = i + 1;
        for (; k < line.size() && line[k] != u'》'; ++k) {
          if (StartsWith(line.substr(k), u"［＃") || StartsWith(line.substr(k), u"※［＃")) {
            const std::size_t end = NoteEnd(line, line[k] == u'※' ? k + 1 : k);
            if (end == std::u16string_view::npos) break;
            k = end;
            continue;
          }
          if (line[k] != u'／' && line[k] != u'＼' && line[k] != u'″') ref.readings += line[k];
        }
        i = k + 1;
        continue;
      }
      if (line[i] == u'｜') { ++i; continue; }
      if (StartsWith(rest, u"／＼") || StartsWith(rest, u"／″＼")) {
        ref.mayAdd += 2;
        i += line[i + 1] == u'＼' ? 2 : 3;
        continue;
      }
      kept += line[i++];
    }
    ref.lines.push_back(kept);
  }
  return ref;
}

bool IsKanaOrKanji(char16_t c) {
  return (c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FA) ||
         (c >= 0x30FD && c <= 0x30FF) || (c >= 0x3005 && c <= 0x3007) || (c >= 0x3400 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xD800 && c <= 0xDBFF);
}

std::u16string KanaAndKanji(std::u16string_view s) {
  std::u16string out;
  for (const char16_t c : s)
    if (IsKanaOrKanji(c)) out += c;
  return out;
}

bool IsSubsequence(std::u16string_view part, std::u16string_view whole) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < whole.size() && k < part.size(); ++i)
    if (whole[i] == part[k]) ++k;
  return k == part.size();
}

std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::u16string Cleaned(const std::string& sjis, text::AozoraRuby ruby, std::string* cleanedSjis = nullptr) {
  const text::AozoraText cleaned = text::CleanAozoraText(sjis, ruby);
  if (cleanedSjis) *cleanedSjis = cleaned.text;
  std::u16string u = text::SjisToUtf16(cleaned.text);
  text::SpliceGaiji(u, cleaned.gaiji);
  return u;
}

// Notation found at character boundaries of the cleaned Shift_JIS.
std::vector<std::string> NotationLeft(const std::string& sjis, bool escapesAllowed) {
  static const char* const kAlways[] = {"\x81\x6D\x81\x94", "\x81\xA6\x81\x6D\x81\x94", "\x81\x5E\x81\x5F",
                                        "\x81\x5E\x81\x8D\x81\x5F"};  // ［＃ ※［＃ ／＼ ／″＼
  static const char* const kUnescaped[] = {"\x81\x73", "\x81\x74", "\x81\x62", "\x81\xA6\x81\x6D"};  // 《 》 ｜ ※［
  std::vector<std::string> left;
  for (const char* p : kAlways)
    if (text::FindAtBoundary(sjis, p) != text::kNotFound) left.push_back(text::Utf16ToUtf8(text::SjisToUtf16(p)));
  if (!escapesAllowed)
    for (const char* p : kUnescaped)
      if (text::FindAtBoundary(sjis, p) != text::kNotFound) left.push_back(text::Utf16ToUtf8(text::SjisToUtf16(p)));
  return left;
}

void CheckText(const fs::path& path, bool sample) {
  SCOPED_TRACE(path.filename().string());
  const std::string sjis = ReadFile(path);
  ASSERT_FALSE(sjis.empty());
  EXPECT_TRUE(text::IsAozoraText(sjis));
  const Reference ref = Strip(text::SjisToUtf16(sjis));
  ASSERT_GT(ref.lines.size(), ref.firstBody);

  std::string baseSjis, readingSjis;
  const std::u16string base = Cleaned(sjis, text::AozoraRuby::kBase, &baseSjis);
  const std::u16string reading = Cleaned(sjis, text::AozoraRuby::kReading, &readingSjis);
  // The samples name the notation's own characters as escapes, which the clean-up turns
  // into those characters.
  EXPECT_EQ(NotationLeft(baseSjis, sample), std::vector<std::string>{});
  EXPECT_EQ(NotationLeft(readingSjis, sample), std::vector<std::string>{});

  // No line lost, and each keeps every kana and kanji it had outside the notation.
  const std::vector<std::u16string> baseLines = Lines(base), readingLines = Lines(reading);
  std::size_t lastBody = ref.lines.size();
  while (lastBody > ref.firstBody && KanaAndKanji(ref.lines[lastBody - 1]).empty()) --lastBody;
  ASSERT_GT(lastBody, ref.firstBody);
  EXPECT_GE(baseLines.size(), lastBody);
  EXPECT_LE(baseLines.size(), ref.lines.size());
  EXPECT_EQ(readingLines.size(), baseLines.size());
  std::size_t refCount = 0, baseCount = 0;
  for (std::size_t n = 0; n < std::min(baseLines.size(), ref.lines.size()); ++n) {
    const std::u16string want = KanaAndKanji(ref.lines[n]), got = KanaAndKanji(baseLines[n]);
    EXPECT_TRUE(IsSubsequence(want, got)) << "line " << n + 1 << ": " << text::Utf16ToUtf8(ref.lines[n])
                                          << "\n  became: " << text::Utf16ToUtf8(baseLines[n]);
    refCount += want.size();
    baseCount += got.size();
  }
  // The samples try the notation's corners; past this point only the works are held to
  // what any text of the library must give.
  if (sample) return;
  EXPECT_LE(baseCount, refCount + ref.mayAdd);

  // The first and the last sentence of the body are there as they were.
  const auto lastSentence = [](const std::u16string& line) {
    const std::u16string k = KanaAndKanji(line);
    return k.substr(k.size() > 12 ? k.size() - 12 : 0);
  };
  EXPECT_EQ(KanaAndKanji(baseLines[ref.firstBody]).substr(0, 12), KanaAndKanji(ref.lines[ref.firstBody]).substr(0, 12));
  EXPECT_EQ(lastSentence(baseLines[lastBody - 1]), lastSentence(ref.lines[lastBody - 1]));

  // Read with the readings, the text holds every reading.
  EXPECT_TRUE(IsSubsequence(KanaAndKanji(ref.readings), KanaAndKanji(reading)));
}

TEST(AozoraTexts, WorksComeOutWithoutNotationAndWithoutLoss) {
  const std::vector<fs::path> works = TextsIn("works");
  if (works.empty()) GTEST_SKIP() << "no Aozora Bunko texts in " << (kFolder / "works") << " (RECITARA_AOZORA_DIR)";
  for (const fs::path& work : works) CheckText(work, false);
}

TEST(AozoraTexts, NotationSamples) {
  const std::vector<fs::path> samples = TextsIn("edge");
  if (samples.empty()) GTEST_SKIP() << "no Aozora Bunko samples in " << (kFolder / "edge") << " (RECITARA_AOZORA_DIR)";
  for (const fs::path& sample : samples) CheckText(sample, true);
}

// The works one after another in one file, as a reader gathers them: each is spoken as it
// is alone, the explanation block and the colophon of each removed, nothing after the first
// colophon lost.
TEST(AozoraTexts, WorksOneAfterAnotherAreEachSpoken) {
  const std::vector<fs::path> works = TextsIn("works");
  if (works.empty()) GTEST_SKIP() << "no Aozora Bunko texts in " << (kFolder / "works") << " (RECITARA_AOZORA_DIR)";
  for (const text::AozoraRuby ruby : {text::AozoraRuby::kReading, text::AozoraRuby::kBase}) {
    std::string all;
    std::u16string each;
    for (const fs::path& work : works) {
      const std::string sjis = ReadFile(work);
      all += sjis;
      each += Cleaned(sjis, ruby);
    }
    const std::u16string together = Cleaned(all, ruby);
    // Compared as booleans: a failure must not print the works.
    EXPECT_TRUE(together == each) << together.size() << " characters spoken of " << each.size();
  }
}

// What the works hold, spoken: rubies, gaiji, repeat marks and accents in their places.
TEST(AozoraTexts, SpokenAsANarratorReads) {
  if (!fs::exists(kFolder / "works")) GTEST_SKIP() << "no Aozora Bunko texts in " << kFolder;
  const struct {
    const char* work;
    text::AozoraRuby ruby;
    const char* spoken;
  } cases[] = {
      {"03-akutagawa-rashomon.txt", text::AozoraRuby::kReading, "　あるひの暮方の事である。一人の下人が、らしやうもんの下で"},
      {"03-akutagawa-rashomon.txt", text::AozoraRuby::kReading, "大きなまるばしらに、きりぎりすが一匹とまつてゐる。"},
      {"03-akutagawa-rashomon.txt", text::AozoraRuby::kBase, "大きな圓柱に、蟋蟀が一匹とまつてゐる。"},
      {"03-akutagawa-rashomon.txt", text::AozoraRuby::kBase, "眶の赤くなつた、肉食鳥のやうな"},
      {"06-kuki-iki-no-kozo.txt", text::AozoraRuby::kReading, "三角ちゅう"},
      {"01-takamura-kohiiten-yori.txt", text::AozoraRuby::kReading, "OPÉRA"},
  };
  for (const auto& c : cases) {
    const std::u16string spoken = Cleaned(ReadFile(kFolder / "works" / c.work), c.ruby);
    EXPECT_NE(text::Utf16ToUtf8(spoken).find(c.spoken), std::string::npos) << c.work << ": " << c.spoken;
  }
}

// The pipeline's shortcuts on the works and the samples, against the steps they stand for:
// the voice-2 markup written straight into UTF-16 is the markup and then the conversion,
// gaiji and all; a text saved as UTF-16LE becomes the same Shift_JIS over its own bytes
// as apart.
TEST(AozoraTexts, PipelineShortcutsGiveWhatTheirStepsGive) {
  std::vector<fs::path> texts = TextsIn("works");
  for (const fs::path& sample : TextsIn("edge")) texts.push_back(sample);
  if (texts.empty()) GTEST_SKIP() << "no Aozora Bunko texts in " << kFolder << " (RECITARA_AOZORA_DIR)";
  const text::Voice2Settings voice2{"Microsoft Haruka Desktop - Japanese", 20, 12, 8};
  text::TextPasses passes;
  passes.aozora = text::AozoraRuby::kReading;
  for (const fs::path& path : texts) {
    const std::string sjis = ReadFile(path);
    text::AozoraText cleaned{sjis, {}, {}};
    if (text::IsAozoraText(sjis)) cleaned = text::CleanAozoraText(sjis, text::AozoraRuby::kReading);
    const std::u16string stepByStep =
        text::SjisToUtf16WithGaiji(text::ApplyVoice2Markup(cleaned.text, voice2), cleaned.gaiji);
    EXPECT_TRUE(text::FinishText(sjis, voice2, passes) == stepByStep) << path;

    std::string utf16 = "\xFF\xFE" + Utf16Bytes(text::SjisToUtf16(sjis));
    const std::string apart = text::Utf16LeBytesToSjis(utf16);
    text::Utf16LeBytesToSjisInPlace(utf16);
    EXPECT_TRUE(utf16 == apart) << path;
  }
}

}  // namespace
