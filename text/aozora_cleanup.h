// Texts in the notation of the Aozora Bunko library, read as a narrator would read them:
// ruby readings spoken instead of their base text (or the base kept), every ［＃…］ note
// dropped, gaiji notes turned into the characters they name, ／＼ repeat marks written
// out, accent notation 〔e'〕 turned into accented letters, the explanation block at the
// top and the colophon at the end removed: of each work, when several follow one another.
// Headings are remembered with their positions.
//
// The clean-up works on the Shift_JIS text in place, in one pass, and never makes the text
// longer than it was (a repeat mark writes out at most what fits in the room the notation
// it replaces freed), so the text's own buffer is reused and nothing is copied whole.
//
// Gaiji. A named character with a Shift_JIS form is written as Shift_JIS. One without
// (a JIS X 0213 level 3 or 4 kanji, a supplementary-plane character, an accented Latin
// letter) is written as the mark kGaijiMarkSjis, a private-use character, and its code
// points go into AozoraText::gaiji in the order of the marks. Everything after the
// clean-up (the voice-2 markup, the conversion to UTF-16) carries the marks through
// unchanged, as U+E000 once in UTF-16; SpliceGaiji (or SjisToUtf16WithGaiji, converting
// and splicing at once) then puts the characters in their places. The pairing is by order,
// not by offset, so markup added in between does no harm. A private-use character F040
// that the source itself held gets an entry of its own (U+E000 for U+E000), so the order
// never slips.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "carried_chars.h"

namespace text {

enum class AozoraRuby {
  kReading,  // "ルビ: 読みを読む": the reading replaces its base text
  kBase,     // "ルビ: 本文を読む": the base text stays, the reading is dropped
};

// A gaiji is a carried character (carried_chars.h): its offset is that of its mark in
// AozoraText::text.
using AozoraGaiji = CarriedChar;

enum class AozoraHeadingLevel { kLarge, kMedium, kSmall };

// A heading's text is text[begin, end) of the cleaned text (byte offsets, on character
// boundaries), in the order of the text.
struct AozoraHeading {
  AozoraHeadingLevel level;
  std::size_t begin;
  std::size_t end;
};

struct AozoraText {
  std::string text;  // Shift_JIS, with kGaijiMarkSjis where gaiji stand
  std::vector<AozoraGaiji> gaiji;
  std::vector<AozoraHeading> headings;
};

// Whether a Shift_JIS text is in the notation: it has the explanation block, a ［＃…］
// note, a ｜…《…》 ruby, or more ruby-like 《…》 (kana after kanji) than other uses of the
// brackets. 《朝日新聞》 as a quotation mark is no notation.
bool IsAozoraText(std::string_view sjis);

// The clean-up, whatever the text is: callers ask IsAozoraText first, so that a text
// without the notation is never changed.
AozoraText CleanAozoraText(std::string sjis, AozoraRuby ruby);
// The same for a decoded text that carries characters Shift_JIS cannot hold. Each enters
// the clean-up as the gaiji note that names it (※［＃U+20BB7］), so that it is a gaiji like
// the notation's own: it joins the kanji before a ruby, a repeat mark copies it, a note
// that quotes it finds it, and a ruby's reading that replaces it takes it away.
AozoraText CleanAozoraText(CarriedText text, AozoraRuby ruby);

// JIS X 0213 plane (1, 2), row and cell (1 to 94) to Unicode; first is 0 when the cell
// holds no character.
struct JisX0213Char {
  char32_t first;
  char32_t second;
};
JisX0213Char JisX0213ToUnicode(int plane, int row, int cell);

}  // namespace text
