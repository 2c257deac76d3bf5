#include "text_pieces.h"

#include <algorithm>
#include <cstdint>

namespace sapi {
namespace {

bool IsSentenceEnd(char32_t c) {
  return c == U'。' || c == U'！' || c == U'？' || c == U'!' || c == U'?' || c == U'．';
}
bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }
// Places where a long sentence may be cut without breaking a word.
bool IsSoftBreak(char32_t c) {
  return c == U'、' || c == U'，' || c == U',' || c == U' ' || c == 0x3000 || c == U'\t';
}
// Characters that give open_jtalk something to say.
bool IsPronounceable(char32_t c) {
  if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
  if (c >= 0x3000 && c <= 0x303F) return c == 0x3005;  // CJK punctuation, except 々
  if (c >= 0xFF01 && c <= 0xFF0F) return false;        // full-width symbols
  if (c >= 0xFF1A && c <= 0xFF20) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;        // general punctuation
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::vector<char32_t> CodePoints(std::u16string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate cannot go into UTF-8
    }
    out.push_back(c);
  }
  return out;
}

size_t Utf8Len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (char32_t c : CodePoints(text)) AppendUtf8(out, c);
  return out;
}

std::vector<std::string> SplitForSynthesis(std::u16string_view text, size_t max_bytes) {
  if (max_bytes < 8) max_bytes = 8;
  std::vector<std::string> pieces;
  std::vector<char32_t> cur;
  size_t cur_bytes = 0;
  auto emit = [&](size_t count) {
    std::string s;
    bool speakable = false;
    for (size_t i = 0; i < count; ++i) {
      AppendUtf8(s, cur[i]);
      speakable = speakable || IsPronounceable(cur[i]);
    }
    if (speakable) pieces.push_back(std::move(s));
    cur.erase(cur.begin(), cur.begin() + static_cast<long>(count));
    cur_bytes = 0;
    for (char32_t c : cur) cur_bytes += Utf8Len(c);
  };
  for (char32_t c : CodePoints(text)) {
    if (IsLineBreak(c)) {
      emit(cur.size());
      continue;
    }
    if (c == 0) continue;
    if (cur_bytes + Utf8Len(c) > max_bytes) {
      // Cut at the last soft break, or hard at the limit when the run has none.
      size_t cut = cur.size();
      for (size_t i = cur.size(); i-- > cur.size() / 2;) {
        if (IsSoftBreak(cur[i])) { cut = i + 1; break; }
      }
      emit(cut);
    }
    cur.push_back(c);
    cur_bytes += Utf8Len(c);
    if (IsSentenceEnd(c)) emit(cur.size());
  }
  emit(cur.size());
  return pieces;
}

std::vector<MarkedPiece> SplitForSynthesis(std::u16string_view text, const std::vector<size_t>& marks,
                                           size_t max_bytes) {
  std::vector<MarkedPiece> out;
  size_t from = 0, reached = 0;
  auto split_run = [&](size_t to) {
    for (auto& piece : SplitForSynthesis(text.substr(from, to - from), max_bytes)) out.push_back({std::move(piece), reached});
    from = to;
  };
  for (size_t at : marks) {
    // A mark inside a surrogate pair is taken to come before the character.
    size_t cut = std::max(from, std::min(at, text.size()));
    if (cut > from && cut < text.size() && text[cut] >= 0xDC00 && text[cut] <= 0xDFFF) --cut;
    split_run(cut);
    ++reached;
  }
  split_run(text.size());
  return out;
}

}  // namespace sapi
