#include "aozora_chars.h"

#include <optional>

namespace text::aozora {
namespace {

#include "jisx0213_table.inc"

constexpr std::uint16_t kListComma = 0x8141;  // 、
constexpr std::uint16_t kNoteOpen = 0x816D;   // ［
constexpr std::uint16_t kNoteClose = 0x816E;  // ］
constexpr std::string_view kLevel = "\x91\xE6";         // 第
constexpr std::string_view kLevelEnd = "\x90\x85\x8F\x80";  // 水準
constexpr std::string_view kReadingIs = "\x93\xC7\x82\xDD\x82\xCD\x81\x75";  // 読みは「
constexpr std::string_view kQuoteClose = "\x81\x76";                        // 」

// The notation's own characters, written as notes so that they are not read as notation.
struct NamedChar {
  std::string_view name;
  char32_t c;
};
constexpr NamedChar kNamedChars[] = {
    {"\x8E\x6E\x82\xDF\x93\xF1\x8F\x64\x8E\x52\x8A\x87\x8C\xCA", U'\u300A'},          // 始め二重山括弧 《
    {"\x8F\x49\x82\xED\x82\xE8\x93\xF1\x8F\x64\x8E\x52\x8A\x87\x8C\xCA", U'\u300B'},  // 終わり二重山括弧 》
    {"\x8E\x6E\x82\xDF\x8A\x70\x8A\x87\x8C\xCA", U'\uFF3B'},                          // 始め角括弧 ［
    {"\x8F\x49\x82\xED\x82\xE8\x8A\x70\x8A\x87\x8C\xCA", U'\uFF3D'},                  // 終わり角括弧 ］
    {"\x8E\x6E\x82\xDF\x82\xAB\x82\xC1\x82\xB1\x82\xA4\x81\x69\x8B\x54\x8D\x62\x81\x6A\x8A\x87\x8C\xCA",
     U'\u3014'},  // 始めきっこう（亀甲）括弧 〔
    {"\x8F\x49\x82\xED\x82\xE8\x82\xAB\x82\xC1\x82\xB1\x82\xA4\x81\x69\x8B\x54\x8D\x62\x81\x6A\x8A\x87\x8C\xCA",
     U'\u3015'},  // 終わりきっこう（亀甲）括弧 〕
    {"\x8F\x63\x90\xFC", U'\uFF5C'},          // 縦線 ｜
    {"\x88\xE4\x82\xB0\x82\xBD", U'\uFF03'},  // 井げた ＃
    {"\x95\xC4\x88\xF3", U'\u203B'},          // 米印 ※
};

// The library's accent notation: a letter, then the mark. The double acute (o" u") is not
// in the library's table; its samples use it, and Hungarian needs it.
struct Accent {
  char letter;
  char mark;
  char32_t c;
};
constexpr Accent kAccents[] = {
    {'a', '\'', 0x00E1}, {'e', '\'', 0x00E9}, {'i', '\'', 0x00ED}, {'o', '\'', 0x00F3}, {'u', '\'', 0x00FA},
    {'y', '\'', 0x00FD}, {'c', '\'', 0x0107}, {'l', '\'', 0x013A}, {'m', '\'', 0x1E3F}, {'n', '\'', 0x0144},
    {'r', '\'', 0x0155}, {'s', '\'', 0x015B}, {'z', '\'', 0x017A}, {'A', '\'', 0x00C1}, {'E', '\'', 0x00C9},
    {'I', '\'', 0x00CD}, {'O', '\'', 0x00D3}, {'U', '\'', 0x00DA}, {'Y', '\'', 0x00DD}, {'C', '\'', 0x0106},
    {'L', '\'', 0x0139}, {'M', '\'', 0x1E3E}, {'N', '\'', 0x0143}, {'R', '\'', 0x0154}, {'S', '\'', 0x015A},
    {'Z', '\'', 0x0179},
    {'a', '`', 0x00E0}, {'e', '`', 0x00E8}, {'i', '`', 0x00EC}, {'o', '`', 0x00F2}, {'u', '`', 0x00F9},
    {'n', '`', 0x01F9}, {'A', '`', 0x00C0}, {'E', '`', 0x00C8}, {'I', '`', 0x00CC}, {'O', '`', 0x00D2},
    {'U', '`', 0x00D9}, {'N', '`', 0x01F8},
    {'a', '^', 0x00E2}, {'e', '^', 0x00EA}, {'i', '^', 0x00EE}, {'o', '^', 0x00F4}, {'u', '^', 0x00FB},
    {'c', '^', 0x0109}, {'g', '^', 0x011D}, {'h', '^', 0x0125}, {'j', '^', 0x0135}, {'s', '^', 0x015D},
    {'A', '^', 0x00C2}, {'E', '^', 0x00CA}, {'I', '^', 0x00CE}, {'O', '^', 0x00D4}, {'U', '^', 0x00DB},
    {'C', '^', 0x0108}, {'G', '^', 0x011C}, {'H', '^', 0x0124}, {'J', '^', 0x0134}, {'S', '^', 0x015C},
    {'a', '~', 0x00E3}, {'e', '~', 0x1EBD}, {'i', '~', 0x0129}, {'n', '~', 0x00F1}, {'o', '~', 0x00F5},
    {'u', '~', 0x0169}, {'A', '~', 0x00C3}, {'E', '~', 0x1EBC}, {'I', '~', 0x0128}, {'N', '~', 0x00D1},
    {'O', '~', 0x00D5}, {'U', '~', 0x0168},
    {'a', ':', 0x00E4}, {'e', ':', 0x00EB}, {'i', ':', 0x00EF}, {'o', ':', 0x00F6}, {'u', ':', 0x00FC},
    {'y', ':', 0x00FF}, {'A', ':', 0x00C4}, {'E', ':', 0x00CB}, {'I', ':', 0x00CF}, {'O', ':', 0x00D6},
    {'U', ':', 0x00DC},
    {'a', '&', 0x00E5}, {'u', '&', 0x016F}, {'A', '&', 0x00C5}, {'U', '&', 0x016E}, {'s', '&', 0x00DF},
    {'c', ',', 0x00E7}, {'s', ',', 0x015F}, {'t', ',', 0x0163}, {'C', ',', 0x00C7}, {'S', ',', 0x015E},
    {'T', ',', 0x0162},
    {'d', '/', 0x0111}, {'h', '/', 0x0127}, {'i', '/', 0x0268}, {'l', '/', 0x0142}, {'o', '/', 0x00F8},
    {'D', '/', 0x0110}, {'L', '/', 0x0141}, {'O', '/', 0x00D8},
    {'a', '_', 0x0101}, {'e', '_', 0x0113}, {'i', '_', 0x012B}, {'o', '_', 0x014D}, {'u', '_', 0x016B},
    {'A', '_', 0x0100}, {'E', '_', 0x0112}, {'I', '_', 0x012A}, {'O', '_', 0x014C}, {'U', '_', 0x016A},
    {'o', '"', 0x0151}, {'u', '"', 0x0171}, {'O', '"', 0x0150}, {'U', '"', 0x0170},
};
struct Ligature {
  std::string_view letters;  // followed by &
  char32_t c;
};
constexpr Ligature kLigatures[] = {{"ae", 0x00E6}, {"AE", 0x00C6}, {"oe", 0x0153}, {"OE", 0x0152}};

bool IsVowelOrH(char c) {
  switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y': case 'h':
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y': case 'H':
      return true;
    default:
      return false;
  }
}

// The same marks are punctuation and elision in the languages written with them: a
// colon or comma before a space, and the apostrophe of l'état, n'est, s'il, c'est,
// m'a, qu'on, are no accents.
bool IsAccent(std::string_view s, std::size_t i) {
  const char letter = s[i], mark = s[i + 1];
  const char next = i + 2 < s.size() ? s[i + 2] : '\0';
  if ((mark == ':' || mark == ',') && next == ' ') return false;
  if (mark == '\'' && IsVowelOrH(next)) {
    switch (letter) {
      case 'l': case 'm': case 'n': case 's': case 'c': case 'L': case 'M': case 'N': case 'S': case 'C':
        return false;
      case 'u': case 'U':
        if (i > 0 && (s[i - 1] == 'q' || s[i - 1] == 'Q')) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  for (;;) {
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    else if (s.size() >= 2 && s.substr(0, 2) == "\x81\x40") s.remove_prefix(2);  // full-width space
    else break;
  }
  for (;;) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    else if (s.size() >= 2 && s.substr(s.size() - 2) == "\x81\x40") s.remove_suffix(2);
    else break;
  }
  return s;
}

std::optional<unsigned> TakeNumber(std::string_view& s, int base, std::size_t maxDigits) {
  unsigned value = 0;
  std::size_t digits = 0;
  while (digits < s.size()) {
    const char c = s[digits];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (++digits > maxDigits) return std::nullopt;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  if (digits == 0) return std::nullopt;
  s.remove_prefix(digits);
  return value;
}

bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s[0] != c) return false;
  s.remove_prefix(1);
  return true;
}

std::optional<char32_t> TakeUnicode(std::string_view& s) {
  if (!TakeChar(s, 'U') && !TakeChar(s, 'u')) return std::nullopt;
  if (!TakeChar(s, '+')) return std::nullopt;
  const auto value = TakeNumber(s, 16, 6);
  if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(*value);
}

// "第3水準1-85-7", "第4水準2-94-57", "1-13-21", "U+4E0C", "U+845b-e0100" (a variation
// selector after the character, which no voice reads and is dropped).
std::optional<JisX0213Char> ParseCode(std::string_view f) {
  std::string_view s = f;
  if (s.substr(0, kLevel.size()) == kLevel) {
    s.remove_prefix(kLevel.size());
    if (!TakeNumber(s, 10, 1) || s.substr(0, kLevelEnd.size()) != kLevelEnd) return std::nullopt;
    s.remove_prefix(kLevelEnd.size());
  }
  if (!s.empty() && (s[0] == 'U' || s[0] == 'u')) {
    const auto c = TakeUnicode(s);
    if (!c) return std::nullopt;
    if (TakeChar(s, '-')) {
      std::string_view selector = s;
      if (!TakeUnicode(selector)) { selector = s; if (!TakeNumber(selector, 16, 6)) return std::nullopt; }
      s = selector;
    }
    if (!s.empty()) return std::nullopt;
    return JisX0213Char{*c, 0};
  }
  const auto plane = TakeNumber(s, 10, 1);
  if (!plane || !TakeChar(s, '-')) return std::nullopt;
  const auto row = TakeNumber(s, 10, 2);
  if (!row || !TakeChar(s, '-')) return std::nullopt;
  const auto cell = TakeNumber(s, 10, 2);
  if (!cell || !s.empty()) return std::nullopt;
  const JisX0213Char c = JisX0213(static_cast<int>(*plane), static_cast<int>(*row), static_cast<int>(*cell));
  if (c.first == 0) return std::nullopt;
  return c;
}

}  // namespace

CharClass ClassOfCodePoint(char32_t c) {
  if (c < 0x80) return ClassOfAscii(static_cast<unsigned char>(c));
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x3FFFF) || (c >= 0x3005 && c <= 0x3007) || c == 0x303B)
    return CharClass::kKanji;
  if (c >= 0x3041 && c <= 0x309F) return CharClass::kHiragana;
  if (c == 0x30FC) return CharClass::kLongVowel;
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) return CharClass::kKatakana;
  if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF) ||
      (c >= 0x370 && c <= 0x4FF))
    return CharClass::kLatin;
  return CharClass::kOther;
}

namespace {
struct ClassTable {
  CharClass of[65536];
  ClassTable() {
    for (unsigned code = 0; code < 65536; ++code) {
      const auto b = static_cast<unsigned char>(code);
      of[code] = code < 0x100 ? (b < 0x80 ? ClassOfAscii(b) : b >= 0xA1 && b <= 0xDF ? CharClass::kKatakana : CharClass::kOther)
                              : ClassOfSjis(static_cast<std::uint16_t>(code));
    }
  }
};
}  // namespace

const CharClass* CodeClasses() {
  static const ClassTable table;
  return table.of;
}

GaijiNote ParseGaijiNote(std::string_view content) {
  GaijiNote note;
  bool firstField = true;
  std::size_t start = 0;
  int nested = 0;  // notes inside the note (a gaiji in a given reading) keep their commas
  for (std::size_t i = 0; i <= content.size();) {
    const bool end = i == content.size();
    const std::size_t len = end ? 0 : CharLen(content, i);
    const std::uint16_t code = len == 2 ? CodeAt(content, i) : 0;
    if (code == kNoteOpen) ++nested;
    if (code == kNoteClose && nested > 0) --nested;
    if (!end && !(code == kListComma && nested == 0)) { i += len; continue; }
    const std::string_view field = Trim(content.substr(start, i - start));
    if (const auto named = ParseCode(field)) {
      note.first = named->first;
      note.second = named->second;
      return note;
    }
    if (firstField) {
      for (const NamedChar& n : kNamedChars)
        if (field == n.name) note.first = n.c;
    }
    if (note.reading.empty() && field.size() > kReadingIs.size() + kQuoteClose.size() &&
        field.substr(0, kReadingIs.size()) == kReadingIs &&
        field.substr(field.size() - kQuoteClose.size()) == kQuoteClose)
      note.reading = field.substr(kReadingIs.size(), field.size() - kReadingIs.size() - kQuoteClose.size());
    firstField = false;
    if (end) break;
    i += 2;
    start = i;
  }
  if (note.first != 0) note.reading = {};
  return note;
}

bool DecodeAccents(std::string_view s, std::u32string& out) {
  out.clear();
  bool any = false;
  // Most of a block is letters that no mark follows: the tables are searched only where
  // one does.
  constexpr std::string_view kMarks = "'`^~:&,/_\"";
  for (std::size_t i = 0; i < s.size();) {
    bool done = false;
    for (const Ligature& l : kLigatures) {
      if (i + 2 >= s.size() || s[i + 2] != '&') break;
      if (s.substr(i, 2) == l.letters) {
        out.push_back(l.c);
        i += 3;
        done = any = true;
        break;
      }
    }
    if (done) continue;
    if (i + 1 < s.size() && kMarks.find(s[i + 1]) != std::string_view::npos && IsAccent(s, i)) {
      for (const Accent& a : kAccents) {
        if (a.letter == s[i] && a.mark == s[i + 1]) {
          out.push_back(a.c);
          i += 2;
          done = any = true;
          break;
        }
      }
    }
    if (done) continue;
    out.push_back(static_cast<unsigned char>(s[i]));
    ++i;
  }
  return any;
}

JisX0213Char JisX0213(int plane, int row, int cell) {
  if (plane < 1 || plane > 2 || row < 1 || row > 94 || cell < 1 || cell > 94) return {0, 0};
  const std::uint32_t v = kJisX0213[(plane - 1) * 94 * 94 + (row - 1) * 94 + (cell - 1)];
  if (v & 0x80000000u) {
    const char32_t* pair = kJisX0213Pairs[v & 0x7FFFFFFFu];
    return {pair[0], pair[1]};
  }
  return {static_cast<char32_t>(v), 0};
}

}  // namespace text::aozora
