// Shift_JIS (code page 932) and UTF-16: the text core's own form and the one a recording
// speaks. UTF-16 as char16_t, so the same code runs on Linux and Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "carried_chars.h"
#include "code_page_932.h"

namespace text {

// A byte sequence that is no character becomes kNoUnicodeForm: an unassigned code takes
// its two bytes, a stray byte (or a lead without its trail) only itself.
std::u16string SjisToUtf16(std::string_view sjis);
// The same into a caller's string, whose storage is reused.
void SjisToUtf16(std::string_view sjis, std::u16string& out);
// The same for a caller that takes the text in pieces: converts sjis from `at` on into
// out[0, room) until out is full or the text ends, whole characters only, moves `at` past
// what it read and returns the units written.
std::size_t SjisToUtf16Part(std::string_view sjis, std::size_t& at, char16_t* out, std::size_t room);
// The same, stopping also right after the first user-defined character, F040 (U+E000), for
// a caller that puts something in its place.
std::size_t SjisToUtf16PartToUserDefined(std::string_view sjis, std::size_t& at, char16_t* out, std::size_t room);

// Drops a leading byte-order mark. A character outside Shift_JIS is never written as "?",
// which a voice would read aloud: a space of any width becomes a space, a character with a
// best fit in Windows' conversion takes it, and any other (an emoji, 𠮷, an unpaired
// surrogate) is dropped. For the texts that cannot carry it: a name, a dictionary entry.
std::string Utf16ToSjis(std::u16string_view utf16);
void Utf16ToSjis(std::u16string_view utf16, std::string& out);

// The same for a text that a recording speaks: a character that is dropped above and that
// IsCarried lets through is carried to the voice instead (carried_chars.h).
CarriedText Utf16ToCarried(std::u16string_view utf16);

// Whether a character that code page 932 lacks, with no best fit and no space of its own,
// is carried to the voice. What no voice can say is dropped: controls, unpaired surrogates,
// noncharacters, and the invisible characters that only steer how text is laid out (the
// zero-width space, the direction marks, the byte-order mark in mid-text, the variation
// selectors, which a base character spoken as it is does without). Every letter,
// ideograph, mark and symbol is carried. So are emoji: they stand for words, a voice that
// knows their names reads them as a screen reader does, and one that does not passes over
// them as over any character it cannot say, while a text core that dropped them would
// decide for every voice. The joiner and the emoji presentation selectors stay with them,
// so that a voice that reads a sequence as one can.
bool IsCarried(char32_t c);

// What Utf16ToSjis writes for each code unit, by that rule (one byte below 0x100, else
// lead << 8 | trail); 0 for a unit it drops, for surrogates and for U+0000. For the
// converters from other Unicode forms.
const std::uint16_t* SjisForms();

}  // namespace text
