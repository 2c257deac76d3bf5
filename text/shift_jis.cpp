#include "shift_jis.h"

#include <iterator>

#include "staged_output.h"
#include "utf.h"

namespace text {
namespace {
// The double-byte table spread over all 65,536 two-byte values, so the hot loop reads a
// character with one index; made once from the generated table.
// The first user-defined character, F040, is left out, so that the loop meets it on its slow
// path, where a caller that puts something in its place can stop after it at no cost to
// the other characters.
constexpr std::uint16_t kFirstUserDefined = 0xF040;
struct FlatSjisTable {
  char16_t pair[65536] = {};
  FlatSjisTable() {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail)
        if (trail != 0x7F) pair[lead << 8 | trail] = UnicodeOfSjisPair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
    }
    firstUserDefined = pair[kFirstUserDefined];
    pair[kFirstUserDefined] = 0;
  }
  char16_t firstUserDefined;
};
const FlatSjisTable& FlatTable() {
  static const FlatSjisTable table;
  return table;
}
}  // namespace

std::u16string SjisToUtf16(std::string_view s) {
  std::u16string out;
  SjisToUtf16(s, out);
  return out;
}

void SjisToUtf16(std::string_view s, std::u16string& out) {
  // Reserved for the worst case (one unit per byte), filled in pieces: only the pages the
  // text reaches are touched, and none twice (see staged_output.h).
  out.clear();
  if (out.capacity() < s.size()) out.reserve(s.size());
  char16_t piece[4096];
  for (std::size_t at = 0; at < s.size();) out.append(piece, SjisToUtf16Part(s, at, piece, std::size(piece)));
}

namespace {
template <bool kStopAfterUserDefined>
std::size_t SjisToUtf16Run(std::string_view s, std::size_t& at, char16_t* out, std::size_t room) {
  // The hot loop of every recording: one table index a character, one unit a step.
  const FlatSjisTable& table = FlatTable();
  const char16_t* const pair = table.pair;
  char16_t* o = out;
  char16_t* const full = out + room;
  const auto* const begin = reinterpret_cast<const unsigned char*>(s.data());
  const auto* p = begin + at;
  const auto* const end = begin + s.size();
  while (p < end && o < full) {
    const unsigned char b = *p;
    if (b < 0x80) { *o++ = b; ++p; continue; }
    if (p + 1 < end) {
      const char16_t u = pair[b << 8 | p[1]];
      if (u) { *o++ = u; p += 2; continue; }
      if ((b << 8 | p[1]) == kFirstUserDefined) {
        *o++ = table.firstUserDefined;
        p += 2;
        if (kStopAfterUserDefined) break;
        continue;
      }
    }
    if (b >= 0xA1 && b <= 0xDF) { *o++ = static_cast<char16_t>(0xFF61 + (b - 0xA1)); ++p; continue; }
    // An unassigned code takes its two bytes; a stray byte, or a lead without its trail,
    // is replaced alone and whatever follows is read afresh, so nothing after it is lost.
    *o++ = kNoUnicodeForm;
    p += (IsSjisLead(b) && p + 1 < end && IsSjisTrail(p[1])) ? 2 : 1;
  }
  at = static_cast<std::size_t>(p - begin);
  return static_cast<std::size_t>(o - out);
}
}  // namespace

std::size_t SjisToUtf16Part(std::string_view s, std::size_t& at, char16_t* out, std::size_t room) {
  return SjisToUtf16Run<false>(s, at, out, room);
}

std::size_t SjisToUtf16PartToUserDefined(std::string_view s, std::size_t& at, char16_t* out, std::size_t room) {
  return SjisToUtf16Run<true>(s, at, out, room);
}

namespace {
// Shift_JIS of every code unit in one table, with the rule for characters that code page 932
// lacks. Japanese voices read a "?" aloud, so none is ever written: a space of any width
// is a space; a character with a best fit in Windows' own conversion takes it (é as e, « as
// ≪); any other is dropped. 0 for those, for surrogates and for U+0000, which the loops
// treat apart.
struct FlatUnicodeTable {
  std::uint16_t code[65536] = {};
  FlatUnicodeTable() {
    for (std::uint32_t u = 1; u < 0x10000; ++u) code[u] = SjisCodeOf(static_cast<char16_t>(u));
    const BestFitList fits = BestFits();
    for (std::size_t k = 0; k < fits.size; ++k)
      if (code[fits.units[k]] == 0) code[fits.units[k]] = fits.codes[k];
    for (const char16_t space : kSpaces) code[space] = ' ';
  }
  // The space separators other than the ideographic space, which code page 932 has.
  static constexpr char16_t kSpaces[] = {0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
                                         0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x202F, 0x205F};
};
}  // namespace

bool IsCarried(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return false;
  if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return false;
  if (c == 0x200D || c == 0xFE0E || c == 0xFE0F) return true;
  // The default-ignorable characters of Unicode.
  static constexpr char32_t kInvisible[][2] = {
      {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
      {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
      {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
  for (const auto& range : kInvisible)
    if (c >= range[0] && c <= range[1]) return false;
  return true;
}

const std::uint16_t* SjisForms() {
  static const FlatUnicodeTable table;
  return table.code;
}


namespace {
// The loop of Utf16ToSjis, over code units that unit(i) reads: from a string, or straight
// from a file's little-endian bytes without a UTF-16 copy of them. Converts from unit i on
// into o while two bytes are left before limit, and returns where it stopped writing.
// carry(o, c) is asked about each character that Shift_JIS cannot hold and IsCarried lets
// through: when it takes the character, the loop writes the mark in its place.
template <typename Unit, typename Carry>
char* UnitsToSjisPart(std::size_t n, Unit unit, std::size_t& i, char* o, const char* limit, Carry&& carry) {
  const std::uint16_t* const table = SjisForms();
  for (; i < n && limit - o >= 2; ++i) {
    const char16_t u = unit(i);
    std::uint16_t code = table[u];
    if (code == 0) {
      if (u == 0) {
        *o++ = 0;
        continue;
      }
      char32_t c = u;
      // No supplementary character is in code page 932: a pair is taken whole.
      if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(unit(i + 1))) c = CodePointOfPair(u, unit(++i));
      if (!IsCarried(c) || !carry(o, c)) continue;
      code = kGaijiMarkSjis;
    } else if (code == kGaijiMarkSjis) {
      carry(o, u);  // the source's own U+E000 has an entry too, so the order never slips
    }
    // One or two bytes without a branch: the second store is overwritten when unused.
    const unsigned hi = code >> 8;
    const unsigned isDouble = hi != 0;
    o[0] = static_cast<char>(isDouble ? hi : code);
    o[1] = static_cast<char>(code & 0xFF);
    o += 1 + isDouble;
  }
  return o;
}

// For the conversions that cannot carry: the character is dropped.
constexpr auto kDrop = [](const char*, char32_t) { return false; };

// With a list, what Shift_JIS cannot hold is carried into it; without one, dropped.
template <typename Unit>
void UnitsToSjis(std::size_t n, Unit unit, std::string& out, std::vector<CarriedChar>* carried) {
  StagedOutput<char, 2> staged(out, n * 2);
  std::size_t i = n != 0 && unit(0) == 0xFEFF ? 1 : 0;
  while (i < n) {
    char* const o = staged.begin();
    char* const limit = o + StagedOutput<char, 2>::kSize;
    if (!carried) {
      staged.Flush(UnitsToSjisPart(n, unit, i, o, limit, kDrop));
      continue;
    }
    // The buffer is appended to the text when full: an offset is what is there already
    // and the place in the buffer.
    staged.Flush(UnitsToSjisPart(n, unit, i, o, limit, [carried, &out, o](const char* at, char32_t c) {
      carried->push_back({out.size() + static_cast<std::size_t>(at - o), c, 0});
      return true;
    }));
  }
}

char16_t LeUnit(const char* bytes, std::size_t i) {
  return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
}
}  // namespace

std::string Utf16ToSjis(std::u16string_view s) {
  std::string out;
  Utf16ToSjis(s, out);
  return out;
}

void Utf16ToSjis(std::u16string_view s, std::string& out) {
  UnitsToSjis(s.size(), [s](std::size_t i) { return s[i]; }, out, nullptr);
}

// Declared with the other UTF forms; here for the loop it shares.
std::string Utf16LeBytesToSjis(std::string_view bytes) {
  std::string out;
  UnitsToSjis(bytes.size() / 2, [data = bytes.data()](std::size_t i) { return LeUnit(data, i); }, out, nullptr);
  return out;
}

// A unit's Shift_JIS is never longer than its two bytes (a mark, two bytes, stands for one
// unit or a pair), so the text is written over its own bytes behind the reading, and a file
// needs no second buffer of its size: both stores of unit i land at or before its second
// byte, which has been read.
namespace {
template <typename Carry>
void LeBytesInPlace(std::string& bytes, Carry&& carry) {
  const std::size_t n = bytes.size() / 2;
  char* const data = bytes.data();
  std::size_t i = n != 0 && LeUnit(data, 0) == 0xFEFF ? 1 : 0;
  char* const end = UnitsToSjisPart(n, [data](std::size_t k) { return LeUnit(data, k); }, i, data, data + bytes.size(), carry);
  bytes.resize(static_cast<std::size_t>(end - data));
}
}  // namespace

void Utf16LeBytesToSjisInPlace(std::string& bytes) { LeBytesInPlace(bytes, kDrop); }

void Utf16LeBytesToCarriedInPlace(std::string& bytes, std::vector<CarriedChar>& carried) {
  carried.clear();
  const char* const data = bytes.data();
  LeBytesInPlace(bytes, [&carried, data](const char* o, char32_t c) {
    carried.push_back({static_cast<std::size_t>(o - data), c, 0});
    return true;
  });
}

CarriedText Utf16ToCarried(std::u16string_view s) {
  CarriedText text;
  UnitsToSjis(s.size(), [s](std::size_t i) { return s[i]; }, text.sjis, &text.carried);
  return text;
}

}  // namespace text
