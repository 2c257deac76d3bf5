// HFString.dll over the portable text core. The exports keep the library's contract: the
// caller sizes every output, so each conversion writes no more than that contract allows
// (UTF-16 units no more than the source's bytes plus one; Shift_JIS bytes no more than
// twice the source's units plus one; the in-place conversions never grow).
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <string_view>

#define HFSTRING_BUILDING
#include "hfstring.h"
#include "text_encoding.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide strings");

namespace {

std::size_t Boundary(std::string_view t, std::size_t from) {
  std::size_t i = 0;
  while (i < from && i < t.size())
    i += (text::IsSjisLead(static_cast<unsigned char>(t[i])) && i + 1 < t.size() &&
          text::IsSjisTrail(static_cast<unsigned char>(t[i + 1])))
             ? 2
             : 1;
  return i;
}

int ToPosition(std::size_t found) { return found == text::kNotFound ? -1 : static_cast<int>(found); }

}  // namespace

extern "C" {

int __cdecl ConvertToUnicode(const char* source, wchar_t* destination) {
  if (!source || !destination) return 0;
  try {
    const std::u16string wide = text::SjisToUtf16(source);
    std::memcpy(destination, wide.data(), wide.size() * sizeof(wchar_t));
    destination[wide.size()] = L'\0';
    return 1;
  } catch (const std::bad_alloc&) {
    destination[0] = L'\0';
    return 0;
  }
}

int __cdecl ConvertToShiftJis(const wchar_t* source, char* destination) {
  if (!source || !destination) return 0;
  try {
    const std::u16string_view wide(reinterpret_cast<const char16_t*>(source), std::wcslen(source));
    const std::string sjis = text::Utf16ToSjis(wide);
    std::memcpy(destination, sjis.data(), sjis.size());
    destination[sjis.size()] = '\0';
    return 1;
  } catch (const std::bad_alloc&) {
    destination[0] = '\0';
    return 0;
  }
}

int __cdecl ConvertString(char* textBuffer, int mode) {
  if (!textBuffer || (mode != 0 && mode != 1)) return 0;
  try {
    const std::string_view in(textBuffer);
    const std::string out = mode == 0 ? text::EucToSjis(in) : text::Utf8ToSjis(in);
    // Neither conversion ever gives more bytes than it read, so the text's own buffer holds it.
    std::memcpy(textBuffer, out.data(), out.size());
    textBuffer[out.size()] = '\0';
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int __cdecl GetStringCode(const char* bytes, int count) {
  if (!bytes || count <= 0) return text::kCodeShiftJis;
  return text::DetectCodePage(std::string_view(bytes, static_cast<std::size_t>(count)));
}

int __cdecl FindString(const char* textBuffer, const char* pattern, int* position) {
  if (!position) return 0;
  if (!textBuffer || !pattern) { *position = -1; return 0; }
  const std::string_view t(textBuffer);
  const std::size_t from = *position > 0 ? Boundary(t, static_cast<std::size_t>(*position)) : 0;
  *position = ToPosition(text::FindAtBoundary(t, pattern, from));
  return 1;
}

int __cdecl FindStringB(const char* textBuffer, const char* pattern, int* position) {
  if (!position) return 0;
  if (!textBuffer || !pattern) { *position = -1; return 0; }
  const std::string_view t(textBuffer);
  const std::size_t before =
      *position < 0 || static_cast<std::size_t>(*position) > t.size() ? t.size() : static_cast<std::size_t>(*position);
  *position = ToPosition(text::FindLastAtBoundary(t, pattern, before));
  return 1;
}

}  // extern "C"
