// Code page 932 as Windows has it: the code pages the text core knows, the classes of
// Shift_JIS bytes, and the character tables (generated from the C library's converters
// into cp932_tables.inc, which only code_page_932.cpp includes).
#pragma once
#include <cstddef>
#include <cstdint>

namespace text {

inline constexpr int kCodeShiftJis = 932;
inline constexpr int kCodeEucJp = 51932;
inline constexpr int kCodeUtf8 = 65001;
inline constexpr int kCodeUtf16 = 1200;

// A byte sequence that is no Shift_JIS (or EUC-JP, UTF-8, UTF-16) character becomes the
// katakana middle dot, the default character of code page 932.
inline constexpr char16_t kNoUnicodeForm = u'\u30FB';

constexpr bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsSjisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Shift_JIS code of one Unicode code unit (one byte below 0x100, else lead << 8 | trail),
// 0 when it has none. Where code page 932 has a character twice, the code Windows writes.
std::uint16_t SjisCodeOf(char16_t unit);

// The character of a double byte (a lead byte, a trail byte of 0x40 to 0xFC); 0 when the
// code is unassigned.
char16_t UnicodeOfSjisPair(unsigned char lead, unsigned char trail);

// Windows' best fit for each character code page 932 lacks (e for é, ≪ for «), as
// WideCharToMultiByte writes it, for a table of every character: units[i] is written as codes[i].
struct BestFitList {
  const std::uint16_t* units;
  const std::uint16_t* codes;
  std::size_t size;
};
BestFitList BestFits();

// The Shift_JIS code of a JIS X 0212 character (EUC-JP 0x8F hi lo) that code page 932 also
// has; 0 for the others.
std::uint16_t SjisOfEucPlane2(unsigned char hi, unsigned char lo);

}  // namespace text
