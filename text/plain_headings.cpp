#include "plain_headings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "code_page_932.h"

namespace text {

namespace {

// A character as its Shift_JIS code: one byte, or lead << 8 | trail.
using Code = std::uint16_t;

constexpr Code kDai = 0x91E6;          // 第
constexpr Code kIdeoSpace = 0x8140;    // 　
constexpr Code kHiraganaFirst = 0x829F;  // ぁ
constexpr Code kHiraganaLast = 0x82F1;   // ん
constexpr Code kWideZero = 0x824F;     // ０
constexpr Code kWideNine = 0x8258;     // ９

constexpr std::array<Code, 13> kKanjiNumerals = {
    0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC, 0x985A,  // 〇一二三四五六
    0x8EB5, 0x94AA, 0x8BE3, 0x8F5C, 0x9553, 0x90E7,          // 七八九十百千
};

// The marks of prose: a line that holds one is a sentence, whatever it begins with.
constexpr std::array<Code, 10> kSentenceMarks = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8175, 0x8176,  // 、。，．「」
    0xA1, 0xA2, 0xA3, 0xA4,                          // ｡｢｣､
};

// From the top down; the numbered tiers index what a text holds.
enum class Tier { kPart, kChapter, kSection, kNamed };

struct Counter {
  Code code;
  Tier tier;
};
constexpr std::array<Counter, 6> kCounters = {{
    {0x9594, Tier::kPart},     // 部
    {0x8FCD, Tier::kChapter},  // 章
    {0x9862, Tier::kChapter},  // 話
    {0x89F1, Tier::kChapter},  // 回
    {0x968B, Tier::kChapter},  // 幕
    {0x90DF, Tier::kSection},  // 節
}};

constexpr std::array<std::string_view, 5> kNamedHeadings = {
    "\x8F\x98\x8F\xCD",                          // 序章
    "\x8F\x49\x8F\xCD",                          // 終章
    "\x83\x76\x83\x8D\x83\x8D\x81\x5B\x83\x4F",  // プロローグ
    "\x83\x47\x83\x73\x83\x8D\x81\x5B\x83\x4F",  // エピローグ
    "\x82\xA0\x82\xC6\x82\xAA\x82\xAB",          // あとがき
};

template <std::size_t N>
bool IsOneOf(Code c, const std::array<Code, N>& set) {
  for (Code x : set)
    if (x == c) return true;
  return false;
}

bool IsSpace(Code c) { return c == ' ' || c == '\t' || c == kIdeoSpace; }
bool IsHiragana(Code c) { return c >= kHiraganaFirst && c <= kHiraganaLast; }

enum class Digits { kNone, kKanji, kAscii, kWide };
Digits DigitKind(Code c) {
  if (c >= '0' && c <= '9') return Digits::kAscii;
  if (c >= kWideZero && c <= kWideNine) return Digits::kWide;
  if (IsOneOf(c, kKanjiNumerals)) return Digits::kKanji;
  return Digits::kNone;
}

// Reads a line's characters from a boundary on. A lead byte without a trail after it is a
// character of its own, as the conversion to UTF-16 takes it, so both agree on where
// characters begin. Line ends are no trail bytes, so every line begins on a boundary.
class Reader {
public:
  Reader(std::string_view s, std::size_t at, std::size_t end) : s_(s), at_(at), end_(end) {}

  bool AtEnd() const { return at_ >= end_; }
  std::size_t At() const { return at_; }
  Code Peek() const { return Decode().code; }
  Code Next() {
    const Char c = Decode();
    at_ += c.size;
    ++read_;
    return c.code;
  }
  void SkipSpaces() {
    while (!AtEnd() && IsSpace(Peek())) Next();
  }
  // Reads `bytes` when the line goes on with them. They are whole characters, so reading
  // them ends on a boundary.
  bool Take(std::string_view bytes) {
    if (end_ - at_ < bytes.size() || s_.substr(at_, bytes.size()) != bytes) return false;
    const std::size_t past = at_ + bytes.size();
    while (at_ < past) Next();
    return true;
  }
  std::size_t Read() const { return read_; }

private:
  struct Char {
    Code code;
    std::size_t size;
  };
  Char Decode() const {
    const auto b = static_cast<unsigned char>(s_[at_]);
    if (IsSjisLead(b) && at_ + 1 < end_) {
      const auto t = static_cast<unsigned char>(s_[at_ + 1]);
      if (IsSjisTrail(t)) return {static_cast<Code>(b << 8 | t), 2};
    }
    return {b, 1};
  }

  std::string_view s_;
  std::size_t at_;
  std::size_t end_;
  std::size_t read_ = 0;  // characters
};

// What follows the words: nothing, or a title that keeps the line a heading. Reads at most
// the line's allowance of characters, so a long paragraph costs no more than a short one.
bool TitleFits(Reader& r) {
  while (!r.AtEnd()) {
    if (r.Read() >= kPlainHeadingMaxChars) return false;
    if (IsOneOf(r.Next(), kSentenceMarks)) return false;
  }
  return true;
}

std::optional<Tier> NumberedHeading(Reader r) {
  if (r.Next() != kDai) return std::nullopt;
  r.SkipSpaces();
  if (r.AtEnd()) return std::nullopt;
  const Digits kind = DigitKind(r.Peek());
  if (kind == Digits::kNone) return std::nullopt;
  while (!r.AtEnd() && DigitKind(r.Peek()) == kind) r.Next();
  r.SkipSpaces();
  if (r.AtEnd()) return std::nullopt;
  const Code counter = r.Next();
  const Counter* found = nullptr;
  for (const Counter& c : kCounters)
    if (c.code == counter) found = &c;
  if (!found) return std::nullopt;
  if (!r.AtEnd() && IsHiragana(r.Peek())) return std::nullopt;
  if (!TitleFits(r)) return std::nullopt;
  return found->tier;
}

bool NamedHeading(Reader r) {
  for (std::string_view name : kNamedHeadings) {
    if (!r.Take(name)) continue;
    if (r.AtEnd()) return true;
    if (!IsSpace(r.Peek())) return false;
    r.SkipSpaces();
    return TitleFits(r);
  }
  return false;
}

struct Found {
  Tier tier;
  std::size_t begin;
  std::size_t end;
};

// The line's text without the spaces around it. Read forward: a trail byte can equal the
// second byte of the ideographic space (ァ is 0x83 0x40), so only a reading from the
// line's start knows which bytes are a space.
std::pair<std::size_t, std::size_t> Trimmed(std::string_view s, std::size_t begin, std::size_t end) {
  Reader r(s, begin, end);
  r.SkipSpaces();
  const std::size_t first = r.At();
  std::size_t last = first;
  while (!r.AtEnd())
    if (!IsSpace(r.Next())) last = r.At();
  return {first, last};
}

std::size_t LineEnd(std::string_view s, std::size_t from) {
  while (from < s.size() && s[from] != '\r' && s[from] != '\n') ++from;
  return from;
}

std::size_t NextLine(std::string_view s, std::size_t end) {
  if (end + 1 < s.size() && s[end] == '\r' && s[end + 1] == '\n') return end + 2;
  return end < s.size() ? end + 1 : end;
}

}  // namespace

std::vector<AozoraHeading> PlainTextHeadings(std::string_view sjis) {
  std::vector<Found> found;
  for (std::size_t line = 0; line < sjis.size();) {
    const std::size_t lineEnd = LineEnd(sjis, line);
    const auto [begin, end] = Trimmed(sjis, line, lineEnd);
    if (begin < end) {
      const Reader r(sjis, begin, end);
      if (const std::optional<Tier> tier = NumberedHeading(r)) found.push_back({*tier, begin, end});
      else if (NamedHeading(r)) found.push_back({Tier::kNamed, begin, end});
    }
    line = NextLine(sjis, lineEnd);
  }

  // Each tier sits one level below the tiers above it that the text holds.
  bool holds[3] = {false, false, false};
  for (const Found& f : found)
    if (f.tier != Tier::kNamed) holds[static_cast<int>(f.tier)] = true;
  std::vector<AozoraHeading> out;
  out.reserve(found.size());
  for (const Found& f : found) {
    int depth = 0;
    if (f.tier != Tier::kNamed)
      for (int t = 0; t < static_cast<int>(f.tier); ++t) depth += holds[t] ? 1 : 0;
    const AozoraHeadingLevel level =
        depth == 0 ? AozoraHeadingLevel::kLarge : depth == 1 ? AozoraHeadingLevel::kMedium : AozoraHeadingLevel::kSmall;
    out.push_back({level, f.begin, f.end});
  }
  return out;
}

}  // namespace text
