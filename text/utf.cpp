#include "utf.h"

#include <algorithm>

#include "shift_jis.h"
#include "staged_output.h"

namespace text {

char32_t NextUtf8(std::string_view s, std::size_t& i, bool& ok, bool& truncated) {
  const auto b = static_cast<unsigned char>(s[i]);
  ok = true;
  truncated = false;
  if (b < 0x80) { ++i; return b; }
  int need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) { need = 1; cp = b & 0x1Fu; }
  else if (b >= 0xE0 && b <= 0xEF) {
    need = 2; cp = b & 0x0Fu;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3; cp = b & 0x07u;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else { ++i; ok = false; return kReplacementChar; }
  std::size_t j = i + 1;
  for (int k = 0; k < need; ++k, ++j) {
    if (j >= s.size()) { truncated = true; ok = false; i = j; return kReplacementChar; }
    const auto c = static_cast<unsigned char>(s[j]);
    if (c < lo || c > hi) { ok = false; i = j; return kReplacementChar; }
    lo = 0x80; hi = 0xBF;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  i = j;
  return cp;
}

namespace {
// With a list, what Shift_JIS cannot hold is carried into it (Utf16ToCarried); without
// one, dropped.
void Utf8ToSjis(std::string_view s, std::string& out, std::vector<CarriedChar>* carried) {
  const std::uint16_t* const utf16Table = SjisForms();
  StagedOutput<char, 2> staged(out, s.size());  // never longer than the input
  char* o = staged.begin();
  // A character without a form: its mark where it is carried.
  const auto carry = [&](char32_t c) {
    if (!carried || !IsCarried(c)) return;
    carried->push_back({out.size() + static_cast<std::size_t>(o - staged.begin()), c, 0});
    *o++ = static_cast<char>(kGaijiMarkSjis >> 8);
    *o++ = static_cast<char>(kGaijiMarkSjis & 0xFF);
  };
  const auto put = [&](char32_t c, std::uint16_t code) {
    if (code == 0) {
      carry(c);
      return;
    }
    if (code == kGaijiMarkSjis && carried)  // the source's own U+E000
      carried->push_back({out.size() + static_cast<std::size_t>(o - staged.begin()), c, 0});
    if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  };
  std::size_t i = (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (staged.Full(o)) o = staged.Flush(o);
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) { *o++ = static_cast<char>(b); ++i; continue; }
    // The common case, a well-formed three-byte sequence of the basic plane, inline.
    if (b >= 0xE1 && b <= 0xEC && i + 2 < n) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]), c2 = static_cast<unsigned char>(s[i + 2]);
      if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80) {
        const auto u = static_cast<char16_t>(((b & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu));
        const std::uint16_t code = utf16Table[u];  // no surrogate starts with 0xE1-0xEC
        if (code > 0xFF) {
          o[0] = static_cast<char>(code >> 8);
          o[1] = static_cast<char>(code & 0xFF);
          o += 2;
        } else {
          put(u, code);
        }
        i += 3;
        continue;
      }
    }
    // A malformed sequence is dropped. A mark is never longer than the sequence it
    // stands for, two bytes at least.
    bool ok, truncated;
    const char32_t cp = NextUtf8(s, i, ok, truncated);
    if (!ok) continue;
    put(cp, cp < 0x10000 ? utf16Table[cp] : 0);
  }
  staged.Flush(o);
}
}  // namespace

std::string Utf8ToSjis(std::string_view s) {
  std::string out;
  Utf8ToSjis(s, out, nullptr);
  return out;
}

void Utf8ToSjis(std::string_view s, std::string& out) { Utf8ToSjis(s, out, nullptr); }

CarriedText Utf8ToCarried(std::string_view utf8) {
  CarriedText text;
  Utf8ToSjis(utf8, text.sjis, &text.carried);
  return text;
}

std::u16string Utf16LeBytesToUtf16(std::string_view bytes) {
  std::u16string units;
  StagedOutput<char16_t, 1> staged(units, bytes.size() / 2);
  char16_t* o = staged.begin();
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    if (staged.Full(o)) o = staged.Flush(o);
    *o++ = LoadLe16(bytes, k);
  }
  staged.Flush(o);
  return units;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
  while (i < s.size()) {
    bool ok, truncated;
    const char32_t cp = NextUtf8(s, i, ok, truncated);
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  Utf16ToUtf8(s, out);
  return out;
}

void Utf16ToUtf8(std::u16string_view s, std::string& out) {
  // Reserved for the worst case (three bytes a unit), filled in pieces: only the pages the
  // text reaches are touched (see staged_output.h).
  out.clear();
  if (out.capacity() < s.size() * 3) out.reserve(s.size() * 3);
  char piece[4096];
  for (std::size_t at = 0; at < s.size();) out.append(piece, Utf16ToUtf8Part(s, at, piece, sizeof piece));
}

std::size_t Utf16ToUtf8Part(std::u16string_view s, std::size_t& at, char* out, std::size_t room) {
  // Japanese text is mostly three-byte characters: they are tested for first. The room is
  // checked once for a stretch of units that cannot overrun it at four bytes each (a pair
  // that ends one unit past the stretch writes 4 bytes for 2 units, still inside).
  auto* o = reinterpret_cast<unsigned char*>(out);
  const auto* const full = o + room;
  const char16_t* p = s.data() + at;
  const char16_t* const end = s.data() + s.size();
  for (;;) {
    const auto stretch = std::min(static_cast<std::size_t>(end - p), static_cast<std::size_t>(full - o) / 4);
    if (stretch == 0) break;
    const char16_t* const stop = p + stretch;
    while (p < stop) {
      char32_t cp = *p++;
      if (cp >= 0x800 && !IsHighSurrogate(cp) && !IsLowSurrogate(cp)) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        o += 3;
        continue;
      }
      if (cp < 0x80) { *o++ = static_cast<unsigned char>(cp); continue; }
      if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        o += 2;
        continue;
      }
      if (IsHighSurrogate(cp) && p < end && IsLowSurrogate(*p)) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00u);
        o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        o += 4;
        continue;
      }
      // An unpaired surrogate.
      o[0] = 0xEF;
      o[1] = 0xBF;
      o[2] = 0xBD;
      o += 3;
    }
  }
  at = static_cast<std::size_t>(p - s.data());
  return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
}

}  // namespace text
