#include "sapi_xml.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "audio.h"

namespace sapi {
namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
}
bool IsNameChar(char16_t c) {
  return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

// Integer attribute values; anything unreadable is `fallback`.
int ToInt(std::u16string_view s, int fallback) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return fallback;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - u'0'), 1000000);
  return static_cast<int>(neg ? -v : v);
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes the entity at text[i] == '&'. Returns the length consumed, 0 when it is none.
size_t DecodeEntity(std::u16string_view text, size_t i, std::u16string& out) {
  size_t semi = text.find(u';', i);
  if (semi == std::u16string_view::npos || semi - i > 12) return 0;
  std::u16string_view name = text.substr(i + 1, semi - i - 1);
  static const struct { std::u16string_view name; char16_t ch; } kNamed[] = {
      {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
  for (const auto& e : kNamed) {
    if (name == e.name) { out.push_back(e.ch); return semi - i + 1; }
  }
  if (name.size() >= 2 && name[0] == u'#') {
    bool hex = name[1] == u'x' || name[1] == u'X';
    size_t start = hex ? 2 : 1;
    if (start >= name.size()) return 0;
    uint32_t cp = 0;
    for (size_t k = start; k < name.size(); ++k) {
      char16_t c = name[k];
      uint32_t d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return 0;
      cp = cp * (hex ? 16 : 10) + d;
      if (cp > 0x10FFFF) return 0;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    AppendCodePoint(out, cp);
    return semi - i + 1;
  }
  return 0;
}

// Expands entities inside an attribute value.
std::u16string DecodeValue(std::u16string_view v) {
  std::u16string out;
  for (size_t i = 0; i < v.size();) {
    if (v[i] == u'&') {
      size_t used = DecodeEntity(v, i, out);
      if (used) { i += used; continue; }
    }
    out.push_back(v[i++]);
  }
  return out;
}

struct Tag {
  bool closing = false;
  bool empty = false;
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  size_t length = 0;
};

// Reads a tag at text[i] == '<'. False when the text there is not a well-formed tag.
bool ReadTag(std::u16string_view text, size_t i, Tag& tag) {
  size_t p = i + 1;
  if (p < text.size() && text[p] == u'/') { tag.closing = true; ++p; }
  if (p >= text.size() || !IsNameStart(text[p])) return false;
  size_t name_start = p;
  while (p < text.size() && IsNameChar(text[p])) ++p;
  tag.name.assign(text.substr(name_start, p - name_start));
  for (;;) {
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p >= text.size()) return false;
    if (text[p] == u'>') { tag.length = p + 1 - i; return true; }
    if (text[p] == u'/' && !tag.closing) {
      if (p + 1 < text.size() && text[p + 1] == u'>') {
        tag.empty = true;
        tag.length = p + 2 - i;
        return true;
      }
      return false;
    }
    if (tag.closing || !IsNameStart(text[p])) return false;
    size_t an = p;
    while (p < text.size() && IsNameChar(text[p])) ++p;
    std::u16string attr(text.substr(an, p - an));
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p >= text.size() || text[p] != u'=') return false;
    ++p;
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p >= text.size() || (text[p] != u'"' && text[p] != u'\'')) return false;
    char16_t quote = text[p++];
    size_t close = text.find(quote, p);
    if (close == std::u16string_view::npos) return false;
    tag.attributes.emplace_back(std::move(attr), DecodeValue(text.substr(p, close - p)));
    p = close + 1;
  }
}

const std::u16string* Attribute(const Tag& tag, std::u16string_view name) {
  for (const auto& a : tag.attributes)
    if (EqualsNoCase(a.first, name)) return &a.second;
  return nullptr;
}

class Reader {
public:
  // The outermost scope counts relative attributes from the voice's own settings, not from
  // the persisted state: the settings sequence relies on "middle=0" meaning the voice's pitch.
  explicit Reader(const MarkupState& start) : cur_(start) { scopes_.push_back({u"", MarkupState{}}); }

  MarkupResult Run(std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
      char16_t c = text[i];
      if (c == u'<') {
        size_t skipped = SkipSpecial(text, i);
        if (skipped) { i += skipped; continue; }
        Tag tag;
        if (ReadTag(text, i, tag)) {
          Apply(tag);
          i += tag.length;
          continue;
        }
      } else if (c == u'&') {
        size_t used = DecodeEntity(text, i, pending_);
        if (used) { i += used; continue; }
      }
      pending_.push_back(c);
      ++i;
    }
    Flush();
    FlushTrailingMarks();
    MarkupResult r;
    r.segments = std::move(segments_);
    r.outer_state = scopes_.size() == 1 ? cur_ : scopes_[1].saved;
    return r;
  }

private:
  struct Scope {
    std::u16string name;
    MarkupState saved;  // the state when the element opened, restored at its end
  };

  // Comments, processing instructions and declarations carry nothing to speak.
  static size_t SkipSpecial(std::u16string_view text, size_t i) {
    auto skip_to = [&](std::u16string_view open, std::u16string_view close) -> size_t {
      if (text.substr(i, open.size()) != open) return 0;
      size_t end = text.find(close, i + open.size());
      return end == std::u16string_view::npos ? 0 : end + close.size() - i;
    };
    if (size_t n = skip_to(u"<!--", u"-->")) return n;
    if (size_t n = skip_to(u"<?", u"?>")) return n;
    if (size_t n = skip_to(u"<!", u">")) return n;
    return 0;
  }

  // Marks wait while no text has come: they go with whatever is heard next.
  void Flush() {
    if (pending_.empty()) return;
    size_t heard_end = pending_.size();
    while (heard_end > 0 && IsToneSilent(pending_[heard_end - 1])) --heard_end;
    std::vector<Mark> here, later;
    for (auto& m : pending_marks_) {
      if (m.at < heard_end) here.push_back(std::move(m));
      else later.push_back({0, std::move(m.name)});
    }
    if (!segments_.empty() && segments_.back().silence_ms == 0 && segments_.back().state == pending_state_) {
      Segment& back = segments_.back();
      for (auto& m : here) back.marks.push_back({m.at + back.text.size(), std::move(m.name)});
      back.text += pending_;
    } else {
      segments_.push_back({pending_, pending_state_, 0, std::move(here)});
    }
    pending_.clear();
    pending_marks_ = std::move(later);
  }

  // Marks that nothing heard follows: reached once all the rest is.
  void FlushTrailingMarks() {
    if (pending_marks_.empty()) return;
    segments_.push_back({u"", cur_, 0, std::move(pending_marks_)});
    pending_marks_.clear();
  }

  void SetState(const MarkupState& s) {
    if (s == cur_) return;
    Flush();
    cur_ = s;
    pending_state_ = s;
  }

  // The base that relative attributes (pitch middle, rate speed) count from: for an element
  // with content the state around it; for an empty element the state its enclosing element
  // started with, so that repeating an empty relative element does not accumulate.
  const MarkupState& RelativeBase(bool empty) const { return empty ? scopes_.back().saved : cur_; }

  void Apply(const Tag& tag) {
    if (tag.closing) {
      for (size_t k = scopes_.size(); k-- > 1;) {
        if (EqualsNoCase(scopes_[k].name, tag.name)) {
          MarkupState restore = scopes_[k].saved;
          scopes_.resize(k);
          SetState(restore);
          return;
        }
      }
      return;
    }
    MarkupState next = cur_;
    const MarkupState& base = RelativeBase(tag.empty);
    bool known = true;
    if (EqualsNoCase(tag.name, u"volume")) {
      if (auto v = Attribute(tag, u"level")) next.volume = Clamp(ToInt(*v, next.volume), 0, 100);
    } else if (EqualsNoCase(tag.name, u"rate")) {
      if (auto v = Attribute(tag, u"absspeed")) next.rate = Clamp(ToInt(*v, next.rate), -10, 10);
      else if (auto r = Attribute(tag, u"speed")) next.rate = Clamp(base.rate + ToInt(*r, 0), -10, 10);
    } else if (EqualsNoCase(tag.name, u"pitch")) {
      if (auto v = Attribute(tag, u"absmiddle")) next.pitch = Clamp(ToInt(*v, next.pitch), -10, 10);
      else if (auto r = Attribute(tag, u"middle")) next.pitch = Clamp(base.pitch + ToInt(*r, 0), -10, 10);
    } else if (EqualsNoCase(tag.name, u"voice")) {
      if (auto v = Attribute(tag, u"required")) next.voice_required = *v;
      else if (auto o = Attribute(tag, u"optional")) next.voice_required = *o;
    } else if (EqualsNoCase(tag.name, u"silence")) {
      if (auto v = Attribute(tag, u"msec")) {
        int ms = Clamp(ToInt(*v, 0), 0, 60000);
        if (ms > 0) {
          Flush();
          segments_.push_back({u"", cur_, ms, std::move(pending_marks_)});
          pending_marks_.clear();
        }
      }
      return;
    } else if (EqualsNoCase(tag.name, u"bookmark")) {
      if (auto m = Attribute(tag, u"mark")) pending_marks_.push_back({pending_.size(), *m});
      known = false;
    } else {
      known = false;
    }
    if (!tag.empty) scopes_.push_back({tag.name, cur_});
    if (known) SetState(next);
  }

  MarkupState cur_;
  MarkupState pending_state_ = cur_;
  std::u16string pending_;
  std::vector<Mark> pending_marks_;  // at: into pending_
  std::vector<Scope> scopes_;
  std::vector<Segment> segments_;
};

}  // namespace

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

MarkupResult ParseMarkup(std::u16string_view text, const MarkupState& start) {
  return Reader(start).Run(text);
}

MarkupResult PlainText(std::u16string_view text, const MarkupState& start) {
  MarkupResult r;
  r.outer_state = start;
  if (!text.empty()) r.segments.push_back({std::u16string(text), start, 0, {}});
  return r;
}

long BookmarkValue(std::u16string_view name) {
  size_t i = 0;
  while (i < name.size() && (IsSpace(name[i]) || name[i] == u'\v' || name[i] == u'\f')) ++i;
  bool neg = false;
  if (i < name.size() && (name[i] == u'-' || name[i] == u'+')) neg = name[i++] == u'-';
  // Saturates as wcstol does, rather than wrapping.
  const uint64_t limit = static_cast<uint64_t>(LONG_MAX) + (neg ? 1 : 0);
  uint64_t v = 0;
  for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i)
    v = v > limit / 10 ? limit : std::min<uint64_t>(v * 10 + (name[i] - u'0'), limit);
  if (!neg) return static_cast<long>(v);
  return v > static_cast<uint64_t>(LONG_MAX) ? LONG_MIN : -static_cast<long>(v);
}

std::vector<std::pair<std::u16string, std::u16string>> ParseRequirements(std::u16string_view s) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  auto trim = [](std::u16string_view v) {
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return std::u16string(v);
  };
  while (!s.empty()) {
    size_t semi = s.find(u';');
    std::u16string_view part = s.substr(0, semi);
    size_t eq = part.find(u'=');
    if (eq != std::u16string_view::npos) {
      auto name = trim(part.substr(0, eq));
      if (!name.empty()) out.emplace_back(name, trim(part.substr(eq + 1)));
    }
    if (semi == std::u16string_view::npos) break;
    s.remove_prefix(semi + 1);
  }
  return out;
}

}  // namespace sapi
