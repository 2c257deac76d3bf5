// UTF-8 and the UTF-16LE bytes of a file, to Shift_JIS; UTF-16 to UTF-8 for the native
// tool's output; and the pieces of UTF decoding that the detector shares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "carried_chars.h"

namespace text {

inline constexpr char16_t kReplacementChar = u'\uFFFD';

constexpr bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr char32_t CodePointOfPair(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// Drops a leading byte-order mark and each malformed sequence; characters as Utf16ToSjis.
std::string Utf8ToSjis(std::string_view utf8);
// The same into a caller's string, whose storage is reused.
void Utf8ToSjis(std::string_view utf8, std::string& out);
// The same, carrying what Shift_JIS cannot hold as Utf16ToCarried does.
CarriedText Utf8ToCarried(std::string_view utf8);
// UTF-16LE bytes as read from a file (an odd last byte is ignored).
std::string Utf16LeBytesToSjis(std::string_view bytes);
// The same over the bytes themselves, which become the text: no second buffer.
void Utf16LeBytesToSjisInPlace(std::string& bytes);
// The same, carrying what Shift_JIS cannot hold into `carried` (Utf16ToCarried).
void Utf16LeBytesToCarriedInPlace(std::string& bytes, std::vector<CarriedChar>& carried);
std::u16string Utf16LeBytesToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The same into a caller's string, whose storage is reused.
void Utf16ToUtf8(std::u16string_view utf16, std::string& out);
// The same for a caller that writes the text in pieces: converts utf16 from `at` on into
// out[0, room) until fewer than 4 bytes are left or the text ends, a surrogate pair never
// split, moves `at` past what it read and returns the bytes written. An unpaired surrogate
// becomes U+FFFD.
std::size_t Utf16ToUtf8Part(std::u16string_view utf16, std::size_t& at, char* out, std::size_t room);
// Drops a leading byte-order mark; a malformed sequence becomes U+FFFD, so that a round trip
// through Utf16ToUtf8 tells well-formed UTF-8 from the rest.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i past it. A
// malformed sequence advances past its longest valid prefix (at least one byte) and gives
// kReplacementChar with `ok` false. `truncated` says the sequence ran off the end.
char32_t NextUtf8(std::string_view s, std::size_t& i, bool& ok, bool& truncated);

// The little-endian code unit at s[i], s[i + 1].
inline std::uint16_t LoadLe16(std::string_view s, std::size_t i) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) |
                                    (static_cast<unsigned char>(s[i + 1]) << 8));
}

}  // namespace text
