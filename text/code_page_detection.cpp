#include "code_page_detection.h"

#include "euc_jp.h"
#include "utf.h"

namespace text {

// Each reading of the bytes is scored character by character: how likely the
// character is in Japanese text (kana and common punctuation high, JIS level-1 kanji above
// level-2, half-width katakana and characters outside code page 932 low), and a heavy
// penalty for every byte that the reading cannot decode or that is a zero or control byte.
// The reading with the highest total wins; Shift_JIS wins ties.
namespace {

// The weights, one per kind of character, tuned on the detection tests' generated texts
// (100 bytes to 4 KB in the four encodings, variants dense in IBM kanji, code page 51932
// as nkf writes it) and short cases, and on Aozora Bunko works (eight stories and essays,
// five test files of its markup) whole and in samples of 60 to 500 bytes, in the four
// encodings. Each comment gives the range in which the weight, moved alone, misreads
// none of them, and what is misread just outside it.

// A byte no reading can decode, or a zero or control byte. -10 to -3: at -2, the UTF-16
// bytes "H\0i\0!\0" read as Shift_JIS; at -11, a 60-byte EUC-JP sample of Rashomon does.
constexpr int kInvalid = -8;
// Printable ASCII, tab and line ends. 0 to 3: at 4, the eight UTF-16 bytes of 日本語で
// (whose Shift_JIS reading has five ASCII bytes) read as Shift_JIS; at -1, a 60-byte
// Shift_JIS sample of the Latin-letter test file reads as UTF-16.
constexpr int kAscii = 2;
// Half-width katakana in the Shift_JIS reading. At most 0: at 1, a 60-byte EUC-JP sample
// of an essay reads as Shift_JIS, its kana pairs as half-width katakana.
constexpr int kHalfWidthKatakana = 0;
// Half-width katakana as EUC-JP's 0x8E pairs. 5 to 25: at 4, an EUC-JP text of half-width
// katakana only ties with its Shift_JIS reading, kanji of lead 0x8E (kLevel1Kanji), and
// Shift_JIS wins the tie.
constexpr int kEucHalfWidthKatakana = 5;
// Full-width punctuation, brackets and marks (lead 0x81). 4 to 18: at 3, a 100-byte UTF-8
// sample of the annotation list, mostly ASCII, reads as Shift_JIS; at 19, a 100-byte
// UTF-8 sample of a story does.
constexpr int kPunctuation = 5;
// Hiragana, the most frequent characters of Japanese prose. 3 to 26: at 2, a 60-byte
// UTF-16 sample of a story reads as Shift_JIS.
constexpr int kHiragana = 6;
// Full-width letters and digits. Nothing misreads from -16 to 24: set between punctuation
// and the level-2 kanji by how often prose has them.
constexpr int kFullWidthLettersAndDigits = 4;
// Katakana. -3 to 26: at -4, a 100-byte EUC-JP sample of the Latin-letter test file reads
// as Shift_JIS.
constexpr int kKatakana = 6;
// Greek; Cyrillic and box drawing; the NEC special row; the NEC-selected IBM extensions.
// Nothing misreads from about -18 to 21 for any of them: rare in Japanese text, so a
// little above nothing.
constexpr int kGreek = 2;
constexpr int kCyrillicAndBoxDrawing = 1;
constexpr int kNecSpecialRow = 1;
constexpr int kNecSelectedIbmExtension = 1;
// JIS level-1 kanji. Only 3 to 4: at 2, the UTF-16 bytes of 日本語で read as Shift_JIS; at
// 5, the EUC-JP text of half-width katakana only ties (see kEucHalfWidthKatakana).
constexpr int kLevel1Kanji = 4;
// JIS level-2 kanji, the rarer ones. 0 to 3: at 4, the 100-byte UTF-8 sample of the
// annotation list reads as Shift_JIS; at -1, the 60-byte EUC-JP sample of Rashomon does.
constexpr int kLevel2Kanji = 2;
// IBM extension kanji (lead 0xFA to 0xFC). -1 to 7: at -2, a Shift_JIS text of IBM kanji
// only reads as UTF-16; at 8, a 60-byte EUC-JP sample of the annotation list reads as
// Shift_JIS.
constexpr int kIbmExtension = 2;
// The user-defined area, and private-use characters in the Unicode readings. At most 1:
// at 2, the 60-byte EUC-JP sample of Rashomon reads as Shift_JIS.
constexpr int kUserDefined = -4;
// A Unicode character, or a JIS X 0212 one, that code page 932 lacks. At most 0: at 1, the
// same Rashomon sample reads as UTF-16.
constexpr int kOutside932 = -2;
// Supplementary characters (emoji, rare kanji), neither for nor against: nothing misreads
// from -20 to 20.
constexpr int kSupplementary = 0;
// Added to each well-formed UTF-8 multi-byte sequence, itself evidence that other
// encodings rarely form. 2 to 11: at 1, the 100-byte UTF-8 sample of the annotation list
// reads as Shift_JIS; at 12, a 60-byte EUC-JP sample of an essay reads as UTF-8.
constexpr int kUtf8Sequence = 3;
// Well-formed multi-byte sequences, with no malformed one, that settle UTF-8 before any
// score. Any count from 1 to 24 misreads nothing; four is about two words of Japanese.
constexpr long kSureUtf8Sequences = 4;

// Weight of a character by its Shift_JIS code (its place in Japanese text).
int WeightOfSjisCode(std::uint16_t code) {
  if (code < 0x80) {
    if (code >= 0x20 && code < 0x7F) return kAscii;
    if (code == '\t' || code == '\n' || code == '\r') return kAscii;
    return kInvalid;
  }
  if (code <= 0xFF) return code >= 0xA1 && code <= 0xDF ? kHalfWidthKatakana : kInvalid;
  const int lead = code >> 8;
  if (lead == 0x81) return kPunctuation;
  if (lead == 0x82) return code >= 0x829F ? kHiragana : kFullWidthLettersAndDigits;
  if (lead == 0x83) return code < 0x839F ? kKatakana : kGreek;
  if (lead == 0x84) return kCyrillicAndBoxDrawing;
  if (lead == 0x87) return kNecSpecialRow;
  if (code >= 0x889F && code <= 0x9872) return kLevel1Kanji;
  if (code >= 0x989F && code <= 0xEAA4) return kLevel2Kanji;
  if (lead == 0xED || lead == 0xEE) return kNecSelectedIbmExtension;
  if (lead >= 0xFA) return kIbmExtension;
  return kUserDefined;
}

int WeightOfUnicode(char32_t cp) {
  if (cp == 0) return kInvalid;
  if (cp < 0x10000) {
    const auto u = static_cast<char16_t>(cp);
    if (u == kReplacementChar || (u >= 0xE000 && u <= 0xF8FF)) return kUserDefined;
    if (u >= 0xD800 && u <= 0xDFFF) return kInvalid;
    const std::uint16_t code = SjisCodeOf(u);
    if (code != 0 && !(u >= 0x80 && code < 0x80)) return WeightOfSjisCode(code);  // not a best fit
    if (u >= 0x80 && u < 0xA0) return kInvalid;  // C1 controls
    return kOutside932;
  }
  return kSupplementary;
}

struct Candidate {
  int code;
  long score;
};

long ScoreSjis(std::string_view s) {
  long score = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) { score += WeightOfSjisCode(b); ++i; continue; }
    if (IsSjisLead(b)) {
      if (i + 1 >= s.size()) { ++i; continue; }  // cut at the end of a sample
      const auto t = static_cast<unsigned char>(s[i + 1]);
      if (IsSjisTrail(t)) {
        const char16_t u = UnicodeOfSjisPair(b, t);
        score += u == 0 ? kInvalid : WeightOfSjisCode(static_cast<std::uint16_t>(b << 8 | t));
        i += 2;
        continue;
      }
    }
    score += kInvalid;
    ++i;
  }
  return score;
}

long ScoreEuc(std::string_view s) {
  long score = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* const end = p + s.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) { score += WeightOfSjisCode(b); ++p; continue; }
    const int len = EucLength(p, end);
    if (len == 0) {
      // A character cut at the end of a sample is no evidence either way.
      const bool cut = (InEuc94(b) || b == 0x8E || b == 0x8F) && end - p < (b == 0x8F ? 3 : 2);
      if (!cut) score += kInvalid;
      p = cut ? end : p + 1;
      continue;
    }
    if (b == 0x8E) score += kEucHalfWidthKatakana;
    else if (const std::uint16_t code = SjisOfEuc(p, len)) score += WeightOfSjisCode(code);
    else score += len == 3 ? kOutside932 : kInvalid;  // JIS X 0212 outside 932: rare, not wrong
    p += len;
  }
  return score;
}

// Also reports how many multi-byte sequences and how many malformed ones it met.
long ScoreUtf8(std::string_view s, long& multibyte, long& malformed) {
  long score = 0;
  multibyte = malformed = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) { score += WeightOfSjisCode(b); ++i; continue; }
    const std::size_t start = i;
    bool ok, truncated;
    const char32_t cp = NextUtf8(s, i, ok, truncated);
    if (truncated) break;
    if (!ok) { score += kInvalid * static_cast<long>(i - start); ++malformed; continue; }
    ++multibyte;
    // A valid multi-byte sequence is itself evidence: other encodings rarely form one.
    score += WeightOfUnicode(cp) + kUtf8Sequence;
  }
  return score;
}

long ScoreUtf16(std::string_view s) {
  long score = 0;
  const std::size_t n = s.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < n; i += 2) {
    const char32_t u = LoadLe16(s, i);
    if (IsHighSurrogate(u)) {
      if (i + 3 < n && IsLowSurrogate(LoadLe16(s, i + 2))) { i += 2; continue; }
      if (i + 2 >= n) break;
      score += kInvalid * 2;
      continue;
    }
    if (IsLowSurrogate(u)) { score += kInvalid * 2; continue; }
    // A character stands for two bytes here; weigh it as the other readings weigh theirs.
    score += WeightOfUnicode(u);
  }
  if (s.size() & 1) score += kInvalid;
  return score;
}

constexpr std::size_t kSampleBytes = 64 * 1024;

}  // namespace

int DetectCodePage(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return kCodeUtf8;
  // A byte-order mark either way round: the decoding turns big-endian round by its mark.
  if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0))
    return kCodeUtf16;
  // Only the first non-ASCII part tells encodings apart; start at it (on an even offset,
  // to keep UTF-16 in step) and look at a sample of bounded size.
  std::size_t first = 0;
  while (first < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[first]);
    if (b >= 0x80 || b < 0x20) break;
    ++first;
  }
  if (first == bytes.size()) return kCodeShiftJis;
  first &= ~std::size_t{1};
  const std::string_view sample = bytes.substr(first, kSampleBytes);

  long multibyte, malformed;
  const long utf8 = ScoreUtf8(sample, multibyte, malformed);
  // Four or more well-formed multi-byte sequences and no malformed one: no Shift_JIS or
  // EUC-JP text of Japanese characters forms that by chance.
  if (malformed == 0 && multibyte >= kSureUtf8Sequences) return kCodeUtf8;
  const Candidate candidates[] = {
      {kCodeShiftJis, ScoreSjis(sample)},
      {kCodeUtf8, utf8},
      {kCodeEucJp, ScoreEuc(sample)},
      {kCodeUtf16, ScoreUtf16(sample)},
  };
  const Candidate* best = &candidates[0];
  for (const Candidate& c : candidates)
    if (c.score > best->score) best = &c;
  return best->code;
}

}  // namespace text
