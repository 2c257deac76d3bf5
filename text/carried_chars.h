// Characters that Shift_JIS cannot hold, carried beside the text to the voice. The program's
// text is Shift_JIS from decoding to the UTF-16 step; a character without a Shift_JIS form
// stands in it as the mark kGaijiMarkSjis, a private-use character, and the character goes
// into a side list in the order of the marks. Every pass between carries the marks through
// unchanged (U+E000 once in UTF-16); the UTF-16 step then puts each character in its mark's
// place. The pairing is by order, not by offset, so markup added in between does no harm.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Shift_JIS 0xF0 0x40, the first user-defined character of code page 932.
inline constexpr std::uint16_t kGaijiMarkSjis = 0xF040;
inline constexpr char16_t kGaijiMark = u'\uE000';

struct CarriedChar {
  std::size_t offset;  // byte offset of its mark in the Shift_JIS text
  char32_t first;      // the character
  char32_t second;     // a combining mark that follows it (か゚ and the like), or 0
};

// A Shift_JIS text with the characters it cannot hold: an entry for each mark in it, in
// order (one for a U+E000 of the source too). An empty list means no mark stands for
// anything but itself.
struct CarriedText {
  std::string sjis;
  std::vector<CarriedChar> carried;
};

// Replaces, in order, each kGaijiMark of a UTF-16 text by the characters of gaiji[first],
// gaiji[first + 1], ...; marks beyond the entries stay. Returns the index after the last
// entry used, so that the pieces of one text can be spliced one after another.
std::size_t SpliceGaiji(std::u16string& utf16, const std::vector<CarriedChar>& gaiji, std::size_t first = 0);

// SjisToUtf16 and then SpliceGaiji from the first entry, in one pass: the UTF-16 step of a
// whole text, which never moves the text to make room for a carried character.
std::u16string SjisToUtf16WithGaiji(std::string_view sjis, const std::vector<CarriedChar>& gaiji);

// The same for a text that comes in pieces: appends sjis converted, with gaiji[next],
// gaiji[next + 1], ... in place of its marks, and returns the entry after the last one
// used. The caller reserves the room (at most a unit a byte, and each entry's units in
// place of its mark's one).
std::size_t AppendSjisWithGaiji(std::u16string& out, std::string_view sjis, const std::vector<CarriedChar>& gaiji,
                                std::size_t next);
// The room SjisToUtf16WithGaiji reserves for a text of `bytes` bytes.
std::size_t Utf16RoomWithGaiji(std::size_t bytes, const std::vector<CarriedChar>& gaiji);

}  // namespace text
