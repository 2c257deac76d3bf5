// The reading dictionary on arbitrary entries and text: the entries are UTF-8 lines of a
// written form, a tab and a reading, up to the first NUL byte; the Shift_JIS text follows.
// Nothing read or written out of bounds; on a short text the matcher makes the choice the
// slow way makes (at each character, the longest form that starts there), and on a long one
// it must stay linear, which the fuzzer's time limit for a unit checks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary_matcher.h"
#include "text_encoding.h"
#include "user_dictionary.h"
#include "utf.h"

namespace {

// Beyond this the slow way itself takes time that grows faster than the text.
constexpr std::size_t kCompareUpTo = 4096;

std::vector<text::DictionaryEntry> Entries(std::string_view lines) {
  std::vector<text::DictionaryEntry> entries;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    entries.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return entries;
}

std::size_t CharacterLength(std::string_view s, std::size_t i) {
  return text::IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                 text::IsSjisTrail(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

std::string SlowWay(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::pair<std::string, std::string>* best = nullptr;
    for (const auto& e : entries)
      if (!e.first.empty() && s.compare(i, e.first.size(), e.first) == 0 &&
          (!best || e.first.size() > best->first.size()))
        best = &e;
    if (best) {
      out += best->second;
      i += best->first.size();
    } else {
      const std::size_t n = CharacterLength(s, i);
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t split = in.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::vector<text::DictionaryEntry> entries = Entries(in.substr(0, split));
  const std::string_view sjis = in.substr(split + 1);
  const text::DictionaryMatcher matcher(entries);
  std::size_t replacements = 0;
  const std::string out = matcher.Apply(sjis, &replacements);
  if (matcher.size() + matcher.leftOut() > entries.size()) std::abort();
  if (sjis.size() > kCompareUpTo || entries.size() > 64) return 0;

  // The entries the matcher kept, as Shift_JIS; of two with one written form the later one.
  std::vector<std::pair<std::string, std::string>> kept;
  for (const text::DictionaryEntry& e : entries) {
    if (text::CheckEntry(e.written, e.reading) != text::EntryProblem::kNone) continue;
    std::string written = text::Utf8ToSjis(e.written), reading = text::Utf8ToSjis(e.reading);
    bool replaced = false;
    for (auto& k : kept)
      if (k.first == written) { k.second = reading; replaced = true; }
    if (!replaced) kept.emplace_back(std::move(written), std::move(reading));
  }
  if (out != SlowWay(kept, sjis)) std::abort();
  return 0;
}
