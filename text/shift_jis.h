// Shift_JIS (code page 932) and UTF-16: the text core's own form and the one a recording
// speaks. UTF-16 as char16_t, so the same code runs on Linux and Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// best fit in Windows' conversion takes it, and any other (an emoji, an unpaired
// surrogate) is dropped.
std::string Utf16ToSjis(std::u16string_view utf16);
void Utf16ToSjis(std::u16string_view utf16, std::string& out);

// What Utf16ToSjis writes for each code unit, by that rule (one byte below 0x100, else
// lead << 8 | trail); 0 for a unit it drops, for surrogates and for U+0000. For the
// converters from other Unicode forms.
const std::uint16_t* SjisForms();

}  // namespace text
