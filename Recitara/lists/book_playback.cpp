#include "lists/book_playback.h"

#include <algorithm>

namespace recitara {

namespace {

constexpr std::size_t kNoEnd = std::string_view::npos;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsAt(std::string_view s, std::size_t at, std::string_view prefix) { return s.substr(at, prefix.size()) == prefix; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Windows opens these devices whatever folder or extension is given with them.
bool IsDeviceName(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('.'));
  for (const char* device : {"con", "prn", "aux", "nul"}) {
    if (SameIgnoringCase(base, device)) return true;
  }
  if (base.size() == 4 && (SameIgnoringCase(base.substr(0, 3), "com") || SameIgnoringCase(base.substr(0, 3), "lpt"))) {
    return base[3] >= '0' && base[3] <= '9';
  }
  return false;
}

struct Attribute {
  std::string_view name;
  std::string_view value;
};

// Reads the attributes of the tag whose name ends before at, up to and past its ">". Nothing
// when the tag or a quoted value is left open.
std::optional<std::vector<Attribute>> ReadAttributes(std::string_view s, std::size_t& at) {
  std::vector<Attribute> attributes;
  while (true) {
    while (at < s.size() && (IsSpace(s[at]) || s[at] == '/')) ++at;
    if (at >= s.size()) return std::nullopt;
    if (s[at] == '>') {
      ++at;
      return attributes;
    }
    const std::size_t nameStart = at;
    while (at < s.size() && !IsSpace(s[at]) && s[at] != '=' && s[at] != '>' && s[at] != '/') ++at;
    Attribute attribute{s.substr(nameStart, at - nameStart), {}};
    while (at < s.size() && IsSpace(s[at])) ++at;
    // Markup gives every attribute a value.
    if (at >= s.size() || s[at] != '=') return std::nullopt;
    ++at;
    while (at < s.size() && IsSpace(s[at])) ++at;
    if (at >= s.size()) return std::nullopt;
    if (s[at] == '"' || s[at] == '\'') {
      const std::size_t close = s.find(s[at], at + 1);
      if (close == kNoEnd) return std::nullopt;
      attribute.value = s.substr(at + 1, close - at - 1);
      at = close + 1;
    } else {
      const std::size_t valueStart = at;
      while (at < s.size() && !IsSpace(s[at]) && s[at] != '>') ++at;
      attribute.value = s.substr(valueStart, at - valueStart);
    }
    attributes.push_back(attribute);
  }
}

}  // namespace

std::string SmilFileName(std::size_t place) {
  std::string number = std::to_string(place);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  return "s" + number + ".smil";
}

bool IsPlainBookFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.' || name.back() == '.') return false;
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
  return plain && !IsDeviceName(name);
}

std::optional<std::vector<std::string>> SmilAudioSources(std::string_view s) {
  // Constructs whose contents are not markup, each with where it ends.
  struct Skipped {
    std::string_view open;
    std::string_view close;
  };
  constexpr Skipped kSkipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}, {"</", ">"}};
  std::vector<std::string> sources;
  std::size_t at = 0;
  while ((at = s.find('<', at)) != kNoEnd) {
    const Skipped* skipped = nullptr;
    for (const Skipped& k : kSkipped) {
      if (StartsAt(s, at, k.open)) {
        skipped = &k;
        break;
      }
    }
    if (skipped) {
      const std::size_t end = s.find(skipped->close, at + skipped->open.size());
      if (end == kNoEnd) return std::nullopt;
      at = end + skipped->close.size();
      continue;
    }
    const std::size_t nameStart = ++at;
    while (at < s.size() && !IsSpace(s[at]) && s[at] != '>' && s[at] != '/') ++at;
    const std::string_view name = s.substr(nameStart, at - nameStart);
    const std::optional<std::vector<Attribute>> attributes = ReadAttributes(s, at);
    if (!attributes) return std::nullopt;
    if (!SameIgnoringCase(name, "audio")) continue;
    const auto src = std::find_if(attributes->begin(), attributes->end(),
                                  [](const Attribute& a) { return SameIgnoringCase(a.name, "src"); });
    if (src == attributes->end()) return std::nullopt;
    sources.emplace_back(src->value);
  }
  return sources;
}

std::vector<std::string> BookAudioOrder(const std::function<std::optional<std::string>(std::size_t)>& smilText) {
  std::vector<std::string> order;
  for (std::size_t place = 1;; ++place) {
    const std::optional<std::string> text = smilText(place);
    if (!text) break;
    const std::optional<std::vector<std::string>> sources = SmilAudioSources(*text);
    if (!sources) break;
    // The book begins where its first SMIL file's first audio begins, or not at all.
    if (place == 1 && (sources->empty() || !IsPlainBookFileName(sources->front()))) return {};
    for (const std::string& source : *sources) {
      if (!IsPlainBookFileName(source)) return order;
      // Names differing in case are one file on Windows.
      const bool named = std::any_of(order.begin(), order.end(),
                                     [&](const std::string& o) { return SameIgnoringCase(o, source); });
      if (!named) order.push_back(source);
    }
  }
  return order;
}

}  // namespace recitara
