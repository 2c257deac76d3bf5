#include "dictionary_matcher.h"

#include <algorithm>
#include <utility>

#include "text_encoding.h"

namespace text {
namespace {

// The character at s[i]: its code and its length, by the text core's one rule.
struct Char {
  std::uint32_t code;
  std::uint32_t length;
};
inline Char CharAt(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b = s[i];
  if (IsSjisLead(b) && i + 1 < n && IsSjisTrail(s[i + 1])) return {static_cast<std::uint32_t>(b << 8 | s[i + 1]), 2};
  return {b, 1};
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

DictionaryMatcher::DictionaryMatcher(const std::vector<DictionaryEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> sjis;
  sjis.reserve(entries.size());
  for (const DictionaryEntry& e : entries) {
    if (CheckEntry(e.written, e.reading) != EntryProblem::kNone) ++leftOut_;
    else sjis.emplace_back(Utf8ToSjis(e.written), Utf8ToSjis(e.reading));
  }
  Build(sjis);
}

// A dictionary's entries were checked when they came in.
DictionaryMatcher::DictionaryMatcher(const UserDictionary& dictionary) {
  std::vector<std::pair<std::string, std::string>> sjis;
  sjis.reserve(dictionary.size());
  for (std::size_t i = 0; i < dictionary.size(); ++i)
    sjis.emplace_back(Utf8ToSjis(dictionary.entry(i).written), Utf8ToSjis(dictionary.entry(i).reading));
  Build(sjis);
}

// A trie of the written forms read backwards, with children in lists, laid out as a double
// array; then the failure links of Aho and Corasick. Backwards, because the text is read
// from its end: the longest form that ends where the reading has come to is then the
// longest that starts there, which the leftmost-longest rule asks for.
void DictionaryMatcher::Build(const std::vector<std::pair<std::string, std::string>>& entries) {
  struct Growing {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> children;  // by symbol
    std::int32_t entry = -1;
  };
  std::vector<Growing> trie(1);
  symbolOf_.assign(65536, 0);
  std::uint16_t symbols = 0;
  readingStart_.push_back(0);
  std::vector<std::uint16_t> backwards;
  for (const auto& [written, reading] : entries) {
    const auto entry = static_cast<std::int32_t>(writtenBytes_.size());
    writtenBytes_.push_back(static_cast<std::uint32_t>(written.size()));
    readings_ += reading;
    readingStart_.push_back(static_cast<std::uint32_t>(readings_.size()));
    backwards.clear();
    for (std::size_t i = 0; i < written.size();) {
      const Char c = CharAt(Bytes(written), i, written.size());
      i += c.length;
      std::uint16_t& symbol = symbolOf_[c.code];
      if (symbol == 0) symbol = ++symbols;
      backwards.push_back(symbol);
    }
    std::uint32_t node = 0;
    for (auto symbol = backwards.rbegin(); symbol != backwards.rend(); ++symbol) {
      auto& children = trie[node].children;
      auto at = std::lower_bound(children.begin(), children.end(), std::make_pair(*symbol, std::uint32_t{0}));
      if (at == children.end() || at->first != *symbol) {
        at = children.insert(at, {*symbol, static_cast<std::uint32_t>(trie.size())});
        node = at->second;
        trie.emplace_back();  // invalidates `children`, not the index taken above
      } else {
        node = at->second;
      }
    }
    if (trie[node].entry < 0) ++entryCount_;
    trie[node].entry = entry;  // the later entry of one written form wins
  }

  // The double array: each node's children at its base plus their symbols, each base the
  // first at which all its children find free cells. Nodes of many children go first,
  // while the array is open; those of one child, most of them, then fill the gaps. Each
  // width of node searches on from where the last of its width was put, and every width
  // from eight up shares one mark: a wide node does not fit where the last one did not, so
  // searching the array from its start again for each would cost time that grows as the
  // square of the nodes.
  std::vector<std::uint32_t> byWidth;
  for (std::uint32_t k = 0; k < trie.size(); ++k)
    if (!trie[k].children.empty()) byWidth.push_back(k);
  std::stable_sort(byWidth.begin(), byWidth.end(), [&trie](std::uint32_t a, std::uint32_t b) {
    return trie[a].children.size() > trie[b].children.size();
  });
  // Free cells by skipping: a free cell is its own `ahead`, a used one points on towards a
  // free one, and each search shortens the paths it walked.
  std::vector<std::uint32_t> ahead;
  const auto room = [&ahead](std::size_t size) {
    while (ahead.size() < size) ahead.push_back(static_cast<std::uint32_t>(ahead.size()));
  };
  const auto freeFrom = [&](std::uint32_t from) {
    std::uint32_t at = from;
    for (room(std::size_t{at} + 1); ahead[at] != at; room(std::size_t{at} + 1)) at = ahead[at];
    for (std::uint32_t k = from; ahead[k] != k;) k = std::exchange(ahead[k], at);
    return at;
  };
  room(2);
  ahead[0] = 1;  // the root's own cell
  std::vector<std::uint32_t> baseOf(trie.size(), 0);
  std::uint32_t searchFrom[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // by width, eight and more together
  for (const std::uint32_t k : byWidth) {
    const auto& children = trie[k].children;
    const std::uint32_t lowest = children.front().first, span = children.back().first - lowest;
    std::uint32_t& from = searchFrom[std::min<std::size_t>(children.size(), 8)];
    std::uint32_t at = freeFrom(std::max(from, lowest));
    for (;;) {
      room(std::size_t{at} + span + 1);
      const std::uint32_t base = at - lowest;
      if (std::all_of(children.begin() + 1, children.end(),
                      [&](const auto& c) { return ahead[base + c.first] == base + c.first; }))
        break;
      at = freeFrom(at + 1);
    }
    from = at;
    baseOf[k] = at - lowest;
    for (const auto& child : children) {
      const std::uint32_t cell = baseOf[k] + child.first;
      room(std::size_t{cell} + 2);
      ahead[cell] = cell + 1;
    }
  }
  // Every base plus every symbol lands inside the array: no bounds test when stepping.
  const std::size_t size = ahead.size() + symbols + 1;
  check_.assign(size, kFree);
  cells_.assign(size, Cell{});
  // Breadth first, so that failures, which lead to shallower nodes, are known when needed.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> queue{{0, 0}};  // trie node, cell
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const auto [k, cell] = queue[q];
    Cell& c = cells_[cell];
    c.base = baseOf[k];
    c.match = trie[k].entry;
    for (const auto& [symbol, child] : trie[k].children) {
      check_[c.base + symbol] = cell;
      queue.emplace_back(child, c.base + symbol);
    }
  }
  // A node's failure is the longest proper suffix of its text that is in the trie; its
  // match, the longest (reversed) written form that ends its text. Both come from
  // shallower nodes.
  for (std::size_t q = 1; q < queue.size(); ++q) {
    const std::uint32_t cell = queue[q].second, parent = check_[cell];
    Cell& c = cells_[cell];
    c.fail = parent == 0 ? 0 : Step(cells_[parent].fail, static_cast<std::uint16_t>(cell - cells_[parent].base));
    if (c.match < 0) c.match = cells_[c.fail].match;
  }
}

inline std::uint32_t DictionaryMatcher::Step(std::uint32_t state, std::uint16_t symbol) const {
  if (symbol == 0) return 0;
  for (;;) {
    const std::uint32_t next = cells_[state].base + symbol;
    if (check_[next] == state) return next;
    if (state == 0) return 0;
    state = cells_[state].fail;
  }
}

std::string DictionaryMatcher::Apply(std::string_view text, std::size_t* replacements,
                                     std::vector<DictionaryReplacement>* where) const {
  if (replacements) *replacements = 0;
  if (entryCount_ == 0) return std::string(text);
  const unsigned char* const s = Bytes(text);
  const std::size_t n = text.size();
  // From the end, each character once: at each start, the longest form that starts there.
  // The automaton never goes back in the text, so the time is linear in it whatever the
  // forms, however long and however nearly they match.
  std::vector<std::pair<std::size_t, std::int32_t>> longestAt;  // by start, the last first
  std::uint32_t state = 0;
  // Read backwards, a byte that can end a two-byte character may be one of its own: that
  // depends on the run of lead bytes before it, which pair up from the run's start (every
  // lead byte can also be a trail byte, and the byte before the run ends a character).
  // The run's start, once found, holds for every character inside it.
  std::size_t runStart = n;
  for (std::size_t end = n; end > 0;) {
    std::size_t at = end - 1;
    if (end >= 2 && IsSjisLead(s[end - 2]) && IsSjisTrail(s[end - 1])) {
      if (runStart > end - 2) {
        runStart = end - 2;
        while (runStart > 0 && IsSjisLead(s[runStart - 1])) --runStart;
      }
      if ((end - 2 - runStart) % 2 == 0) at = end - 2;
    }
    const std::uint32_t code = end - at == 2 ? static_cast<std::uint32_t>(s[at] << 8 | s[at + 1]) : s[at];
    state = Step(state, symbolOf_[code]);
    if (cells_[state].match >= 0) longestAt.emplace_back(at, cells_[state].match);
    end = at;
  }
  // Forwards: the leftmost start that the last replacement left free, with its longest form.
  std::string out;
  out.reserve(n + n / 4);
  std::size_t copied = 0, count = 0;
  for (auto it = longestAt.rbegin(); it != longestAt.rend(); ++it) {
    const auto [start, entry] = *it;
    if (start < copied) continue;
    out.append(text.data() + copied, start - copied);
    const std::size_t reading = readingStart_[entry + 1] - readingStart_[entry];
    if (where) where->push_back({start, writtenBytes_[entry], out.size(), reading});
    out.append(readings_, readingStart_[entry], reading);
    copied = start + writtenBytes_[entry];
    ++count;
  }
  out.append(text.data() + copied, n - copied);
  if (replacements) *replacements = count;
  return out;
}

}  // namespace text
