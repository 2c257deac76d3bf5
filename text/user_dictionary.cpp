#include "user_dictionary.h"

#include <algorithm>
#include <utility>

#include "text_encoding.h"

namespace text {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF", kUtf16LeMark = "\xFF\xFE", kUtf16BeMark = "\xFE\xFF";

using Encoding = DictionaryFileForm::Encoding;

bool IsWellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    bool ok = true, truncated = false;
    NextUtf8(s, i, ok, truncated);
    if (!ok) return false;
  }
  return true;
}

// The encoding by its mark; without one, UTF-8 when the bytes are UTF-8, or mostly so (a
// line of other bytes is kept like any line that is no entry). A zero byte is in no text
// but UTF-16 without a mark; an entry written into that would spoil it.
std::optional<DictionaryFileForm> EncodingOf(std::string_view bytes) {
  DictionaryFileForm form;
  form.byteOrderMark = true;
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return form;
  form.encoding = Encoding::kUtf16Le;
  if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return form;
  form.encoding = Encoding::kUtf16Be;
  if (bytes.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) return form;
  form = DictionaryFileForm();
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  if (IsWellFormedUtf8(bytes) || DetectCodePage(bytes) == kCodeUtf8) return form;
  return std::nullopt;
}

std::string_view MarkOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf16Le: return kUtf16LeMark;
    case Encoding::kUtf16Be: return kUtf16BeMark;
    default: return kUtf8Mark;
  }
}

// A line of the file: its bytes as they stand, without the line end, and its text as UTF-8.
struct FileLine {
  std::string_view raw;
  std::string_view utf8;
  bool decoded;  // false when part of the line is no UTF-16: then it is no entry
};

// The lines of a UTF-8 body are their own text.
std::vector<FileLine> Utf8Lines(std::string_view body, bool& crLf) {
  std::vector<FileLine> lines;
  lines.reserve(static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
  const std::size_t firstEnd = body.find('\n');
  crLf = firstEnd == std::string_view::npos || (firstEnd > 0 && body[firstEnd - 1] == '\r');
  for (std::size_t at = 0; at < body.size();) {
    std::size_t end = body.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? body.size() : end + 1;
    if (end == std::string_view::npos) end = body.size();
    std::string_view raw = body.substr(at, end - at);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines.push_back({raw, raw, true});
    at = next;
  }
  return lines;
}

// The lines of a UTF-16 body, their text converted into `text`, which the lines then view.
// An odd last byte stays with the last line, which it keeps from being an entry.
std::vector<FileLine> Utf16Lines(std::string_view body, bool bigEndian, bool& crLf, std::string& text) {
  const auto unitAt = [body, bigEndian](std::size_t i) {
    const auto a = static_cast<unsigned char>(body[i]), b = static_cast<unsigned char>(body[i + 1]);
    return static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
  };
  struct Span {
    std::size_t rawStart, rawEnd, textStart;
    bool decoded;
  };
  std::vector<Span> spans;
  std::u16string units;
  bool crLfSeen = false, lineEndSeen = false;
  const std::size_t whole = body.size() & ~std::size_t{1};
  for (std::size_t at = 0; at < body.size();) {
    units.clear();
    std::size_t i = at;
    bool ended = false;
    for (; i < whole; i += 2) {
      const char16_t u = unitAt(i);
      if (u == u'\n') {
        ended = true;
        break;
      }
      units.push_back(u);
    }
    std::size_t rawEnd = ended ? i : body.size();
    bool decoded = rawEnd == i;  // no odd byte left over
    if (!units.empty() && units.back() == u'\r' && ended) {
      units.pop_back();
      rawEnd -= 2;
    }
    if (ended && !lineEndSeen) {
      lineEndSeen = true;
      crLfSeen = rawEnd != i;
    }
    for (std::size_t k = 0; k < units.size() && decoded; ++k) {
      if (IsHighSurrogate(units[k]) && k + 1 < units.size() && IsLowSurrogate(units[k + 1])) ++k;
      else if (IsHighSurrogate(units[k]) || IsLowSurrogate(units[k])) decoded = false;
    }
    spans.push_back({at, rawEnd, text.size(), decoded});
    if (decoded) text += Utf16ToUtf8(units);
    at = ended ? i + 2 : body.size();
  }
  crLf = !lineEndSeen || crLfSeen;
  std::vector<FileLine> lines;
  lines.reserve(spans.size());
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const std::size_t textEnd = k + 1 < spans.size() ? spans[k + 1].textStart : text.size();
    lines.push_back({body.substr(spans[k].rawStart, spans[k].rawEnd - spans[k].rawStart),
                     std::string_view(text).substr(spans[k].textStart, textEnd - spans[k].textStart),
                     spans[k].decoded});
  }
  return lines;
}

// UTF-8 text in the file's encoding.
void AppendEncoded(std::string& out, std::string_view utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8) {
    out += utf8;
    return;
  }
  for (const char16_t u : Utf8ToUtf16(utf8)) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += encoding == Encoding::kUtf16Be ? high : low;
    out += encoding == Encoding::kUtf16Be ? low : high;
  }
}

// CheckEntry with its conversion buffers kept from one entry to the next, so that a
// file's thousands of lines cost no allocation each.
class EntryChecker {
 public:
  EntryProblem Check(std::string_view written, std::string_view reading) {
    if (written.empty()) return EntryProblem::kEmptyWritten;
    const Found w = Scan(written), r = Scan(reading);
    if (w.zero || r.zero) return EntryProblem::kNotUtf8;
    const Fit fw = FitOf(written), fr = FitOf(reading);
    if (fw == Fit::kNotUtf8 || fr == Fit::kNotUtf8) return EntryProblem::kNotUtf8;
    if (w.lineBreakOrTab || r.lineBreakOrTab) return EntryProblem::kLineBreakOrTab;
    if (fw == Fit::kNotShiftJis || fr == Fit::kNotShiftJis) return EntryProblem::kNotShiftJis;
    if (w.bracket || r.bracket) return EntryProblem::kCornerBracket;
    return EntryProblem::kNone;
  }

 private:
  struct Found {
    bool zero = false, lineBreakOrTab = false, bracket = false;
  };
  // 「 and 」 are E3 80 8C and E3 80 8D in UTF-8.
  static Found Scan(std::string_view s) {
    Found b;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      b.zero |= c == '\0';
      b.lineBreakOrTab |= c == '\t' || c == '\r' || c == '\n';
      b.bracket |= c == '\xE3' && i + 2 < s.size() && s[i + 1] == '\x80' && (s[i + 2] == '\x8C' || s[i + 2] == '\x8D');
    }
    return b;
  }

  enum class Fit { kYes, kNotUtf8, kNotShiftJis };
  // Through Shift_JIS and back: the converters put a mark where a sequence is malformed or
  // where Shift_JIS has no character, and drop a leading byte-order mark (no part of a
  // field either), so only a well-formed text wholly in Shift_JIS comes back unchanged.
  // Which of the two faults it is, only a refused text needs to know.
  Fit FitOf(std::string_view utf8) {
    Utf8ToSjis(utf8, sjis_);
    SjisToUtf16(sjis_, utf16_);
    if (SameAsUtf8(utf16_, utf8)) return Fit::kYes;
    return Utf16ToUtf8(Utf8ToUtf16(utf8)) == utf8 ? Fit::kNotShiftJis : Fit::kNotUtf8;
  }
  // Shift_JIS decodes to the basic plane only: no surrogates to pair.
  static bool SameAsUtf8(std::u16string_view u, std::string_view utf8) {
    std::size_t i = 0;
    for (const char16_t c : u) {
      char b[3];
      std::size_t n;
      if (c < 0x80) { b[0] = static_cast<char>(c); n = 1; }
      else if (c < 0x800) { b[0] = static_cast<char>(0xC0 | c >> 6); b[1] = static_cast<char>(0x80 | (c & 0x3F)); n = 2; }
      else { b[0] = static_cast<char>(0xE0 | c >> 12); b[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F)); b[2] = static_cast<char>(0x80 | (c & 0x3F)); n = 3; }
      if (utf8.compare(i, n, b, n) != 0) return false;
      i += n;
    }
    return i == utf8.size();
  }

  std::string sjis_;
  std::u16string utf16_;
};

}  // namespace

EntryProblem CheckEntry(std::string_view written, std::string_view reading) {
  return EntryChecker().Check(written, reading);
}

std::optional<UserDictionary> UserDictionary::FromFileBytes(std::string_view bytes) {
  const std::optional<DictionaryFileForm> encoding = EncodingOf(bytes);
  if (!encoding) return std::nullopt;
  UserDictionary d;
  d.form_ = *encoding;
  std::string_view body = bytes;
  if (d.form_.byteOrderMark) body.remove_prefix(MarkOf(d.form_.encoding).size());
  std::string utf16Text;
  const std::vector<FileLine> fileLines =
      d.form_.encoding == Encoding::kUtf8
          ? Utf8Lines(body, d.form_.crLf)
          : Utf16Lines(body, d.form_.encoding == Encoding::kUtf16Be, d.form_.crLf, utf16Text);
  // Each line first, so that of two lines with one written form the later one is the
  // entry and the earlier is kept as a line. An entry line holds its place in the index,
  // which the second pass fills in with the entry's number.
  struct Line {
    std::string_view raw, utf8;
    std::size_t tab;
    std::size_t* slot;  // null for a line that is no entry
  };
  std::vector<Line> lines;
  lines.reserve(fileLines.size());
  d.index_.reserve(fileLines.size());
  EntryChecker checker;
  for (const FileLine& fileLine : fileLines) {
    Line line{fileLine.raw, fileLine.utf8, fileLine.utf8.find('\t'), nullptr};
    if (fileLine.decoded && line.tab != std::string_view::npos &&
        checker.Check(line.utf8.substr(0, line.tab), line.utf8.substr(line.tab + 1)) == EntryProblem::kNone) {
      const auto [it, fresh] = d.index_.try_emplace(std::string(line.utf8.substr(0, line.tab)), lines.size());
      if (!fresh) {
        lines[it->second].slot = nullptr;  // an earlier line of this written form
        it->second = lines.size();
      }
      line.slot = &it->second;  // elements of an unordered map stay where they are
    }
    lines.push_back(line);
  }
  std::vector<std::string> kept;
  for (const Line& line : lines) {
    if (line.slot) {
      *line.slot = d.slots_.size();
      d.slots_.push_back({{std::string(line.utf8.substr(0, line.tab)), std::string(line.utf8.substr(line.tab + 1))},
                          std::move(kept)});
      kept.clear();
    } else {
      if (!line.raw.empty()) ++d.skippedLines_;
      kept.emplace_back(line.raw);
    }
  }
  d.keptAtEnd_ = std::move(kept);
  return d;
}

std::string UserDictionary::ToFileBytes() const {
  std::string out;
  const Encoding encoding = form_.encoding;
  if (form_.byteOrderMark) out += MarkOf(encoding);
  std::string lineEnd;
  AppendEncoded(lineEnd, form_.crLf ? "\r\n" : "\n", encoding);
  for (const Slot& slot : slots_) {
    for (const std::string& k : slot.keptBefore) out += k, out += lineEnd;
    AppendEncoded(out, slot.entry.written, encoding);
    AppendEncoded(out, "\t", encoding);
    AppendEncoded(out, slot.entry.reading, encoding);
    out += lineEnd;
  }
  for (const std::string& k : keptAtEnd_) out += k, out += lineEnd;
  return out;
}

std::size_t UserDictionary::Find(std::string_view written) const {
  const auto it = index_.find(std::string(written));
  return it == index_.end() ? npos : it->second;
}

void UserDictionary::AppendSlot(DictionaryEntry entry, std::vector<std::string> keptBefore) {
  index_[entry.written] = slots_.size();
  slots_.push_back({std::move(entry), std::move(keptBefore)});
}

void UserDictionary::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < slots_.size(); ++i) index_[slots_[i].entry.written] = i;
}

EntryProblem UserDictionary::Set(const DictionaryEntry& entry, bool* replaced) {
  const EntryProblem problem = CheckEntry(entry.written, entry.reading);
  if (problem != EntryProblem::kNone) return problem;
  const std::size_t at = Find(entry.written);
  if (replaced) *replaced = at != npos;
  if (at != npos) {
    slots_[at].entry.reading = entry.reading;
  } else {
    // Lines kept at the end stay where they were, before the new last entry.
    AppendSlot(entry, std::move(keptAtEnd_));
    keptAtEnd_.clear();
  }
  return EntryProblem::kNone;
}

EntryProblem UserDictionary::Change(std::size_t i, const DictionaryEntry& entry) {
  const EntryProblem problem = CheckEntry(entry.written, entry.reading);
  if (problem != EntryProblem::kNone) return problem;
  const std::size_t other = Find(entry.written);
  index_.erase(slots_[i].entry.written);
  slots_[i].entry = entry;
  index_[entry.written] = i;
  if (other != npos && other != i) Remove(other);
  return EntryProblem::kNone;
}

void UserDictionary::Remove(std::size_t i) {
  std::vector<std::string>& heir = i + 1 < slots_.size() ? slots_[i + 1].keptBefore : keptAtEnd_;
  std::vector<std::string>& orphans = slots_[i].keptBefore;
  heir.insert(heir.begin(), std::make_move_iterator(orphans.begin()), std::make_move_iterator(orphans.end()));
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
  Reindex();
}

ImportCounts UserDictionary::Import(const std::vector<DictionaryEntry>& entries, std::size_t skipped) {
  ImportCounts counts;
  counts.skipped = skipped;
  for (const DictionaryEntry& e : entries) {
    bool replaced = false;
    if (Set(e, &replaced) != EntryProblem::kNone) ++counts.skipped;
    else if (replaced) ++counts.replaced;
    else ++counts.added;
  }
  return counts;
}

}  // namespace text
