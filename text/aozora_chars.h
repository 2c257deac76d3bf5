// The characters of the Aozora Bunko notation, below the clean-up of aozora_cleanup:
// Shift_JIS character steps and scripts, the gaiji notes' codes and the accent notation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "aozora_cleanup.h"
#include "text_encoding.h"

namespace text::aozora {

constexpr std::uint16_t Sjis(unsigned char lead, unsigned char trail) {
  return static_cast<std::uint16_t>(lead << 8 | trail);
}

// Length of the character at s[i]: 2 for a lead byte with its trail, else 1.
inline std::size_t CharLen(std::string_view s, std::size_t i) {
  return IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                 IsSjisTrail(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

// The double-byte code at s[i] (0 past the end).
inline std::uint16_t CodeAt(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return 0;
  return Sjis(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i + 1]));
}

// Scripts, for the base of a ruby without ｜: the run of one script before 《.
// One byte, so that the clean-up's table of every code's class stays small in the cache.
enum class CharClass : std::uint8_t {
  kOther,
  kKanji,       // with 々 〆 〇 仝 and gaiji kanji
  kHiragana,
  kKatakana,
  kLatin,       // Latin letters and digits, half and full width, Greek and Cyrillic
  kSmallKe,     // ヶ: goes with kanji (一ヶ月) and with katakana
  kLongVowel,   // ー: goes with either kana
};

// Inline: the clean-up asks for every character it copies.
inline CharClass ClassOfAscii(unsigned char b) {
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '\'') return CharClass::kLatin;
  return CharClass::kOther;
}

inline CharClass ClassOfSjis(std::uint16_t code) {
  const unsigned lead = code >> 8, trail = code & 0xFF;
  switch (lead) {
    case 0x81:
      switch (trail) {
        case 0x57: case 0x58: case 0x59: case 0x5A: return CharClass::kKanji;  // 仝 々 〆 〇
        case 0x5B: return CharClass::kLongVowel;
        case 0x54: case 0x55: return CharClass::kHiragana;  // ゝ ゞ
        case 0x52: case 0x53: return CharClass::kKatakana;  // ヽ ヾ
        default: return CharClass::kOther;
      }
    case 0x82:
      if (trail >= 0x9F) return CharClass::kHiragana;
      if ((trail >= 0x4F && trail <= 0x58) || (trail >= 0x60 && trail <= 0x79) || (trail >= 0x81 && trail <= 0x9A))
        return CharClass::kLatin;
      return CharClass::kOther;
    case 0x83:
      if (trail == 0x96) return CharClass::kSmallKe;
      if (trail <= 0x95) return CharClass::kKatakana;
      if (trail >= 0x9F && trail <= 0xD6) return CharClass::kLatin;  // Greek
      return CharClass::kOther;
    case 0x84:
      return trail <= 0x91 ? CharClass::kLatin : CharClass::kOther;  // Cyrillic
    case 0x88:
      return trail >= 0x9F ? CharClass::kKanji : CharClass::kOther;
    case 0xEE:
      return trail < 0xEF ? CharClass::kKanji : CharClass::kOther;
    case 0xFA:
      return trail >= 0x5C ? CharClass::kKanji : CharClass::kOther;
    default:
      if ((lead >= 0x89 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) || lead == 0xED || lead == 0xFB || lead == 0xFC)
        return CharClass::kKanji;
      return CharClass::kOther;
  }
}

CharClass ClassOfCodePoint(char32_t c);

// The class of every code, by one look-up for the loops that copy text: index a byte
// (ASCII as ClassOfAscii, half-width katakana) or a double-byte code (as ClassOfSjis).
const CharClass* CodeClasses();

// Whether a character of class c continues a run of class run.
inline bool Joins(CharClass run, CharClass c) {
  if (run == CharClass::kOther) return false;
  if (c == run) return true;
  if (c == CharClass::kSmallKe) return run == CharClass::kKanji || run == CharClass::kKatakana;
  if (c == CharClass::kLongVowel) return run == CharClass::kHiragana || run == CharClass::kKatakana;
  return false;
}

// The class of a run that a character of class c starts.
inline CharClass RunClassOf(CharClass c) {
  if (c == CharClass::kSmallKe) return CharClass::kKanji;
  if (c == CharClass::kLongVowel) return CharClass::kKatakana;
  return c;
}

// What a ※［＃…］ note names: a character (by its JIS X 0213 position, its Unicode code
// or its name, for the notation's own characters), else the reading that the note gives
// (読みは「…」), else nothing.
struct GaijiNote {
  char32_t first = 0;
  char32_t second = 0;
  std::string_view reading;
};
GaijiNote ParseGaijiNote(std::string_view content);

// The inside of 〔…〕 with its accent notation resolved; false when it holds no accent.
bool DecodeAccents(std::string_view ascii, std::u32string& out);

JisX0213Char JisX0213(int plane, int row, int cell);

}  // namespace text::aozora
