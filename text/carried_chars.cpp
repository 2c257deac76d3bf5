#include "carried_chars.h"

#include <algorithm>
#include <iterator>

#include "shift_jis.h"

namespace text {
namespace {
std::size_t Utf16Units(char32_t c) { return c == 0 ? 0 : c > 0xFFFF ? 2 : 1; }

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c == 0) return;
  if (c > 0xFFFF) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}
}  // namespace

std::size_t Utf16RoomWithGaiji(std::size_t bytes, const std::vector<CarriedChar>& gaiji) {
  std::size_t room = bytes;
  for (const CarriedChar& g : gaiji) room += Utf16Units(g.first) + Utf16Units(g.second);
  return room;
}

std::size_t AppendSjisWithGaiji(std::u16string& out, std::string_view sjis, const std::vector<CarriedChar>& gaiji,
                                std::size_t next) {
  // The conversion stops after each mark (F040 is the only code that gives U+E000), so the
  // marks are found without a second look at the text.
  char16_t piece[4096];
  for (std::size_t at = 0; at < sjis.size();) {
    const std::size_t n = SjisToUtf16PartToUserDefined(sjis, at, piece, std::size(piece));
    const bool mark = n != 0 && piece[n - 1] == kGaijiMark && next < gaiji.size();
    out.append(piece, n - (mark ? 1 : 0));
    if (!mark) continue;
    AppendUtf16(out, gaiji[next].first);
    AppendUtf16(out, gaiji[next].second);
    ++next;
  }
  return next;
}

std::u16string SjisToUtf16WithGaiji(std::string_view sjis, const std::vector<CarriedChar>& gaiji) {
  std::u16string out;
  if (gaiji.empty()) {
    SjisToUtf16(sjis, out);
    return out;
  }
  // Reserved, so that nothing is moved as the text grows.
  out.reserve(Utf16RoomWithGaiji(sjis.size(), gaiji));
  AppendSjisWithGaiji(out, sjis, gaiji, 0);
  return out;
}

std::size_t SpliceGaiji(std::u16string& utf16, const std::vector<CarriedChar>& gaiji, std::size_t first) {
  std::size_t marks = 0, extra = 0, next = first;
  for (const char16_t u : utf16) {
    if (u != kGaijiMark) continue;
    ++marks;
    if (next < gaiji.size()) { extra += Utf16Units(gaiji[next].first) + Utf16Units(gaiji[next].second) - 1; ++next; }
  }
  const std::size_t used = next - std::min(next, first);
  if (used == 0) return next;
  // Written from the end, so that each unit moves once; the marks past the entries come
  // last and stay.
  std::size_t src = utf16.size();
  utf16.resize(utf16.size() + extra);
  std::size_t dst = utf16.size();
  std::size_t skip = marks - used, k = next;
  const auto put = [&](char32_t c) {
    if (c == 0) return;
    if (c > 0xFFFF) {
      c -= 0x10000;
      utf16[--dst] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      utf16[--dst] = static_cast<char16_t>(0xD800 | (c >> 10));
    } else {
      utf16[--dst] = static_cast<char16_t>(c);
    }
  };
  while (src > 0) {
    const char16_t u = utf16[--src];
    if (u == kGaijiMark && skip == 0 && k > first) {
      const CarriedChar& g = gaiji[--k];
      put(g.second);
      put(g.first);
      continue;
    }
    if (u == kGaijiMark && skip > 0) --skip;
    utf16[--dst] = u;
  }
  return next;
}

}  // namespace text
