#include "tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "code_page_932.h"
#include "dictionary_matcher.h"
#include "shift_jis.h"

namespace text {
namespace {

constexpr std::uint16_t kIdeographicSpace = 0x8140;
constexpr std::uint16_t kOpenQuote = 0x8175;   // 「
constexpr std::uint16_t kCloseQuote = 0x8176;  // 」

// One character of a Shift_JIS text: its code (lead << 8 | trail for a double byte) and
// its length. A lead byte at the very end stands alone.
struct Char {
  std::uint16_t code;
  std::size_t size;
};

Char CharAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (IsSjisLead(b) && i + 1 < s.size())
    return {static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(s[i + 1])), 2};
  return {b, 1};
}

bool IsWhite(std::uint16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == kIdeographicSpace; }

bool EndsSentence(std::uint16_t c) {
  return c == 0x8142 /* 。 */ || c == 0x8149 /* ！ */ || c == 0x8148 /* ？ */ || c == '!' || c == '?';
}

// Closing brackets and quotation marks that belong to the sentence they end.
bool ClosesSentence(std::uint16_t c) {
  switch (c) {
    case 0x8176:  // 」
    case 0x8178:  // 』
    case 0x816A:  // ）
    case 0x816C:  // 〕
    case 0x816E:  // ］
    case 0x817A:  // 】
    case 0x8168:  // ”
    case 0x8166:  // ’
    case ')':
      return true;
    default:
      return false;
  }
}

std::size_t SpokenBetween(std::string_view s, std::size_t begin, std::size_t end) {
  std::size_t n = 0;
  for (std::size_t i = begin; i < end;) {
    const Char c = CharAt(s, i);
    if (!IsWhite(c.code)) ++n;
    i += c.size;
  }
  return n;
}

bool OpensQuote(std::uint16_t c) {
  switch (c) {
    case 0x8175:  // 「
    case 0x8177:  // 『
    case 0x8169:  // （
    case 0x816B:  // 〔
    case 0x816D:  // ［
    case 0x8179:  // 【
    case 0x8167:  // “
    case 0x8165:  // ‘
    case '(':
      return true;
    default:
      return false;
  }
}

// Where a track after the sentence end (or line break) at `i` would begin: past the closing
// brackets of the sentence and the line breaks and spaces that follow it.
std::size_t AfterSentenceEnd(std::string_view s, std::size_t i, std::size_t end) {
  while (i < end) {
    const Char c = CharAt(s, i);
    if (!ClosesSentence(c.code) && !IsWhite(c.code)) break;
    i += c.size;
  }
  return i;
}

std::size_t LineStart(std::string_view s, std::size_t at) {
  // A line feed is never the second byte of a character, so the search may go by bytes.
  const std::size_t lf = at == 0 ? std::string_view::npos : s.rfind('\n', at - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

// Kanji (levels 1 and 2, the vendor extensions, and the marks gaiji stand in): a voice
// reads each as two or three sounds, where a kana is one.
bool IsKanji(std::uint16_t c) { return c >= 0x889F; }

// Where a voice pauses: a comma or a sentence mark, or the end of a line without one (a
// heading, a line of verse).
bool IsPauseMark(std::uint16_t c) {
  return c == 0x8141 /* 、 */ || c == 0x8142 /* 。 */ || c == 0x8143 /* ， */ || c == 0x8144 /* ． */ ||
         c == 0x8148 /* ？ */ || c == 0x8149 /* ！ */ || c == '!' || c == '?';
}

enum class Kind { kSilent, kKana, kKanji, kPause };

// Tells each character's kind in order; a line end is a pause only after spoken text that
// did not end in one. Follows the corner brackets too, as the voice-2 markup nests them.
class Classifier {
 public:
  explicit Classifier(int quoteDepth = 0) : depth_(quoteDepth) {}
  bool quoted() const { return depth_ > 0; }
  int quoteDepth() const { return depth_; }

  Kind Next(std::uint16_t c) {
    if (c == kOpenQuote) ++depth_;
    else if (c == kCloseQuote && depth_ > 0) --depth_;
    if (c == '\n') {
      const bool pause = open_;
      open_ = false;
      return pause ? Kind::kPause : Kind::kSilent;
    }
    // Brackets are not read, and a closing one leaves the pause before it where it was.
    if (IsWhite(c) || ClosesSentence(c) || OpensQuote(c)) return Kind::kSilent;
    if (IsPauseMark(c)) {
      open_ = false;
      return Kind::kPause;
    }
    open_ = true;
    return IsKanji(c) ? Kind::kKanji : Kind::kKana;
  }

 private:
  bool open_ = false;  // spoken text since the last pause
  int depth_ = 0;      // corner brackets open
};

struct Weights {
  double kanji, pause;
  std::optional<TrackPlanRequest::QuotedWeights> quoted;
  // The weight of the character the classifier has just told.
  double Of(Kind k, const Classifier& where) const {
    const bool second = quoted && where.quoted();
    switch (k) {
      case Kind::kKana: return second ? quoted->kana : 1.0;
      case Kind::kKanji: return second ? quoted->kanji : kanji;
      case Kind::kPause: return second ? quoted->pause : pause;
      case Kind::kSilent: break;
    }
    return 0;
  }
};

// The corner brackets open after sjis[from, to), `depth` being those open at `from`.
int QuoteDepthAfter(std::string_view s, std::size_t from, std::size_t to, int depth) {
  Classifier kinds(depth);
  for (std::size_t i = from; i < to;) {
    const Char c = CharAt(s, i);
    kinds.Next(c.code);
    i += c.size;
  }
  return kinds.quoteDepth();
}

double WeightBetween(std::string_view s, std::size_t begin, std::size_t end, const Weights& w, int depth) {
  Classifier kinds(depth);
  double n = 0;
  for (std::size_t i = begin; i < end;) {
    const Char c = CharAt(s, i);
    const Kind k = kinds.Next(c.code);
    n += w.Of(k, kinds);
    i += c.size;
  }
  return n;
}

// Cuts of sjis[begin, end) by length, appended to `cuts`. `total` is its weighted length;
// `depth` the corner brackets open at `begin`.
void LengthCuts(std::string_view s, std::size_t begin, std::size_t end, double total, double target, double max,
                const Weights& weights, int depth, std::vector<std::size_t>& cuts) {
  if (max > 0 && (target <= 0 || target > max)) {
    if (total <= max) return;
    // Forced by the limit alone: as few tracks as keep under it, of even length.
    const double count = std::ceil(total / max);
    target = total / count;
  }
  if (target <= 0) return;
  std::size_t pos = begin;
  double remaining = total;
  while (remaining > target * 1.1 || (max > 0 && remaining > max)) {
    const double reach = max > 0 ? std::min(target * 1.5, max) : target * 1.5;
    double count = 0;
    // The best sentence end so far: where the next track would begin, and the length up to
    // the mark (what follows it up to there is brackets and white space, all but silent).
    std::size_t best = 0;
    double bestCount = 0, bestDistance = 0;
    std::size_t atTarget = 0;  // the character boundary where the target falls
    double atTargetCount = 0;
    std::size_t i = pos;
    Classifier kinds(depth);
    while (i < end && count <= reach) {
      const Char c = CharAt(s, i);
      const Kind k = kinds.Next(c.code);
      count += weights.Of(k, kinds);
      i += c.size;
      if (!atTarget && count >= target) {
        atTarget = i;
        atTargetCount = count;
      }
      if (count > 0 && (EndsSentence(c.code) || c.code == '\n') && count * 2 >= target && (max <= 0 || count <= max)) {
        const double distance = std::fabs(count - target);
        if (!best || distance < bestDistance) {
          bestDistance = distance;
          best = AfterSentenceEnd(s, i, end);
          bestCount = count;
        }
      }
    }
    std::size_t cut = best;
    double cutCount = bestCount;
    if (!best) {
      cut = atTarget ? atTarget : i;
      cutCount = atTarget ? atTargetCount : count;
    }
    if (cut >= end || cut <= pos) break;
    cuts.push_back(cut);
    remaining -= cutCount;
    depth = QuoteDepthAfter(s, pos, cut, depth);
    pos = cut;
  }
}

// The dictionary between the marks: a written form never takes a carried character in, and
// each mark's offset follows the readings before it. `where` gets every replacement, in
// the text's offsets.
std::string ApplyAroundMarks(const DictionaryMatcher& dictionary, std::string_view sjis,
                             std::vector<CarriedChar>& carried, std::vector<DictionaryReplacement>& where) {
  if (carried.empty()) return dictionary.Apply(sjis, nullptr, &where);
  std::string out;
  out.reserve(sjis.size());
  std::vector<CarriedChar> moved;
  moved.reserve(carried.size());
  std::size_t from = 0;
  std::vector<DictionaryReplacement> piece;
  const auto applyUpTo = [&](std::size_t end) {
    piece.clear();
    const std::size_t at = out.size();
    out += dictionary.Apply(sjis.substr(from, end - from), nullptr, &piece);
    if (piece.empty()) return;
    for (const DictionaryReplacement& r : piece) where.push_back({from + r.from, r.written, at + r.to, r.reading});
    // A reading that holds U+E000 itself: that mark gets an entry of its own, so the order
    // never slips.
    for (std::size_t i = at; i < out.size();) {
      const Char c = CharAt(out, i);
      if (c.code == kGaijiMarkSjis) moved.push_back({i, kGaijiMark, 0});
      i += c.size;
    }
  };
  for (const CarriedChar& c : carried) {
    applyUpTo(c.offset);
    moved.push_back({out.size(), c.first, c.second});
    out.append(sjis.substr(c.offset, 2));
    from = c.offset + 2;
  }
  applyUpTo(sjis.size());
  carried = std::move(moved);
  return out;
}

// Where an offset of the text before the dictionary stands after it. An edge inside a
// replaced form goes to its reading's start, or its end for the end of a span, so the span
// keeps the whole reading rather than half a character.
std::size_t ThroughReplacements(const std::vector<DictionaryReplacement>& where, std::size_t at, bool spanEnd) {
  const auto after = std::upper_bound(where.begin(), where.end(), at,
                                      [](std::size_t offset, const DictionaryReplacement& r) { return offset < r.from; });
  if (after == where.begin()) return at;
  const DictionaryReplacement& r = *std::prev(after);
  if (at >= r.from + r.written) return at - (r.from + r.written) + r.to + r.reading;
  return spanEnd && at > r.from ? r.to + r.reading : r.to;
}

}  // namespace

PreparedText PrepareText(CarriedText text, const TextPasses& passes) {
  PreparedText prepared;
  const bool aozora = passes.aozora && IsAozoraText(text.sjis);
  const bool dictionary = passes.dictionary && !passes.dictionary->empty();
  if (passes.keepWritten && ((aozora && *passes.aozora == AozoraRuby::kReading) || dictionary)) {
    // The words as written: a ruby's base text, and none of the user's readings. The
    // clean-up keeps every line where it was, whichever it keeps of a ruby.
    TextPasses asWritten;
    if (aozora) asWritten.aozora = AozoraRuby::kBase;
    prepared.written = std::make_shared<const PreparedText>(PrepareText(text, asWritten));
  }
  std::string sjis = std::move(text.sjis);
  prepared.gaiji = std::move(text.carried);
  if (aozora) {
    AozoraText cleaned = CleanAozoraText(CarriedText{std::move(sjis), std::move(prepared.gaiji)}, *passes.aozora);
    sjis = std::move(cleaned.text);
    prepared.gaiji = std::move(cleaned.gaiji);
    prepared.headings = std::move(cleaned.headings);
    prepared.aozora = true;
  }
  if (dictionary) {
    // The readings move the text: each heading is carried to where its edges now stand, never
    // searched for, since its few bytes may stand earlier in the text or inside another
    // character.
    std::vector<DictionaryReplacement> where;
    sjis = ApplyAroundMarks(*passes.dictionary, sjis, prepared.gaiji, where);
    for (AozoraHeading& h : prepared.headings) {
      h.begin = ThroughReplacements(where, h.begin, false);
      h.end = ThroughReplacements(where, h.end, true);
    }
  }
  prepared.sjis = std::move(sjis);
  return prepared;
}

PreparedText PrepareText(std::string sjis, const TextPasses& passes) {
  return PrepareText(CarriedText{std::move(sjis), {}}, passes);
}

std::size_t SpokenCharacters(std::string_view sjis) { return SpokenBetween(sjis, 0, sjis.size()); }

SpokenMix CountSpoken(std::string_view sjis) {
  SpokenMix mix;
  Classifier kinds;
  for (std::size_t i = 0; i < sjis.size();) {
    const Char c = CharAt(sjis, i);
    switch (kinds.Next(c.code)) {
      case Kind::kKana: ++mix.other; break;
      case Kind::kKanji: ++mix.kanji; break;
      case Kind::kPause: ++mix.pauses; break;
      case Kind::kSilent: break;
    }
    i += c.size;
  }
  return mix;
}

std::vector<TrackRange> PlanTracks(std::string_view s, const std::vector<AozoraHeading>& headings,
                                   const TrackPlanRequest& request) {
  std::vector<std::size_t> sections{0};
  if (request.atHeadings) {
    std::size_t previousEnd = SIZE_MAX;  // no heading yet: the first one never cuts
    for (const AozoraHeading& h : headings) {
      if (h.begin >= s.size() || h.begin < sections.back()) continue;
      const std::size_t line = LineStart(s, h.begin);
      if (previousEnd != SIZE_MAX && line > sections.back() && line >= previousEnd &&
          SpokenBetween(s, previousEnd, line) > 0)
        sections.push_back(line);
      previousEnd = std::min(h.end, s.size());
    }
  }
  sections.push_back(s.size());

  std::vector<std::size_t> cuts;
  const Weights weights{request.kanjiWeight, request.pauseWeight, request.quoted};
  int depth = 0;  // the corner brackets open where the section begins
  for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
    const std::size_t begin = sections[k], end = sections[k + 1];
    if (k) cuts.push_back(begin);
    if (request.targetCharacters > 0 || request.maxCharacters > 0) {
      LengthCuts(s, begin, end, WeightBetween(s, begin, end, weights, depth), request.targetCharacters,
                 request.maxCharacters, weights, depth, cuts);
      depth = QuoteDepthAfter(s, begin, end, depth);
    }
  }

  std::vector<TrackRange> tracks;
  std::size_t begin = 0;
  bool open = false;  // whether a 「 is open where the scan stands
  std::size_t i = 0;
  cuts.push_back(s.size());
  for (std::size_t cut : cuts) {
    tracks.push_back({begin, cut, open});
    for (; i < cut;) {
      const Char c = CharAt(s, i);
      if (c.code == kOpenQuote) open = true;
      else if (c.code == kCloseQuote) open = false;
      i += c.size;
    }
    begin = cut;
  }
  return tracks;
}

std::u16string TrackText(const PreparedText& text, TrackRange range, const std::optional<Voice2Settings>& voice2) {
  const std::string_view whole = text.sjis;
  range.end = std::min(range.end, whole.size());
  range.begin = std::min(range.begin, range.end);
  std::string_view piece = whole.substr(range.begin, range.end - range.begin);
  // The marks of this piece pair with the entries from the first mark at or after its start.
  const auto first = std::lower_bound(text.gaiji.begin(), text.gaiji.end(), range.begin,
                                      [](const AozoraGaiji& g, std::size_t at) { return g.offset < at; });
  const std::size_t firstGaiji = static_cast<std::size_t>(first - text.gaiji.begin());
  if (!voice2) {
    std::u16string out;
    out.reserve(Utf16RoomWithGaiji(piece.size(), text.gaiji));
    AppendSjisWithGaiji(out, piece, text.gaiji, firstGaiji);
    return out;
  }
  std::string reopened;
  if (range.insideQuote) {
    // The cut fell inside a bracket: this track opens it again so that voice 2 goes on.
    reopened.reserve(piece.size() + 2);
    reopened.append("\x81\x75").append(piece);
    piece = reopened;
  }
  return MarkVoice2ToUtf16(piece, *voice2, text.gaiji, firstGaiji);
}

std::vector<TrackRange> SentenceRanges(std::string_view s, TrackRange range) {
  range.end = std::min(range.end, s.size());
  range.begin = std::min(range.begin, range.end);
  std::vector<std::size_t> cuts;  // where each sentence after the first begins
  bool spoken = false;            // since the last cut
  for (std::size_t i = range.begin; i < range.end;) {
    const Char c = CharAt(s, i);
    i += c.size;
    if (c.code == '\n' || EndsSentence(c.code)) {
      if (!spoken) continue;
      i = AfterSentenceEnd(s, i, range.end);
      if (i >= range.end) break;  // the last sentence ends with the range
      cuts.push_back(i);
      spoken = false;
    } else if (!IsWhite(c.code) && !ClosesSentence(c.code) && !OpensQuote(c.code)) {
      spoken = true;
    }
  }
  // A last piece with nothing spoken joins the sentence before it.
  if (!cuts.empty() && !spoken) cuts.pop_back();

  std::vector<TrackRange> sentences;
  sentences.reserve(cuts.size() + 1);
  cuts.push_back(range.end);
  std::size_t begin = range.begin;
  bool open = range.insideQuote;
  for (std::size_t cut : cuts) {
    sentences.push_back({begin, cut, open});
    for (std::size_t i = begin; i < cut;) {
      const Char c = CharAt(s, i);
      if (c.code == kOpenQuote) open = true;
      else if (c.code == kCloseQuote) open = false;
      i += c.size;
    }
    begin = cut;
  }
  return sentences;
}

std::u16string MarkedTrackText(const PreparedText& text, const std::vector<TrackRange>& sentences,
                               const std::optional<Voice2Settings>& voice2) {
  const std::string_view whole = text.sjis;
  std::u16string out;
  // A unit a byte and a mark a sentence, near enough that the text is seldom moved.
  if (!sentences.empty() && sentences.back().end > sentences.front().begin)
    out.reserve(sentences.back().end - sentences.front().begin + 24 * sentences.size());
  std::string piece;
  const std::u16string openTags = voice2 ? SjisToUtf16(OpeningTags(*voice2)) : std::u16string();
  for (std::size_t k = 0; k < sentences.size(); ++k) {
    const std::size_t end = std::min(sentences[k].end, whole.size());
    const std::size_t begin = std::min(sentences[k].begin, end);
    std::u16string mark;
    for (char d : "<bookmark mark=\"" + std::to_string(k) + "\"/>") mark.push_back(static_cast<char16_t>(d));
    const auto first = std::lower_bound(text.gaiji.begin(), text.gaiji.end(), begin,
                                        [](const AozoraGaiji& g, std::size_t at) { return g.offset < at; });
    const std::size_t firstGaiji = static_cast<std::size_t>(first - text.gaiji.begin());
    piece.clear();
    if (voice2) {
      if (sentences[k].insideQuote) piece.append("\x81\x75");
      piece.append(whole.substr(begin, end - begin));
      const std::u16string marked = MarkVoice2ToUtf16(piece, *voice2, text.gaiji, firstGaiji);
      // A voice reaches a mark that stands between its groups as the group before it ends,
      // before the pause that ends it; inside the group, the mark is where its first sound is.
      const std::size_t inside = marked.compare(0, openTags.size(), openTags) == 0 ? openTags.size() : 0;
      out.append(marked, 0, inside).append(mark).append(marked, inside, std::u16string::npos);
      continue;
    }
    out += mark;
    // &, < and > are single bytes that no double-byte character holds as its second byte.
    for (char b : whole.substr(begin, end - begin)) {
      switch (b) {
        case '&': piece.append("&amp;"); break;
        case '<': piece.append("&lt;"); break;
        case '>': piece.append("&gt;"); break;
        default: piece.push_back(b);
      }
    }
    AppendSjisWithGaiji(out, piece, text.gaiji, firstGaiji);
  }
  return out;
}

}  // namespace text
