// Cutting one source's text into tracks: at the headings of an Aozora Bunko text, and at
// the sentence end nearest to a length of speech. Works on the Shift_JIS text after the
// clean-up and the dictionary and before the voice-2 markup, so that a cut never falls
// inside a tag and every track's markup is made, balanced, from its own piece.
//
// Lengths are counted in spoken characters: every character but white space (space, tab,
// line breaks, the ideographic space), which a voice passes over. The duration of a piece
// is its spoken characters over the voice's pace.
#pragma once
#include <cstddef>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aozora_cleanup.h"
#include "carried_chars.h"
#include "text_pipeline.h"
#include "voice2_markup.h"

namespace text {

// A source's text as the passes before the markup left it.
struct PreparedText {
  std::string sjis;                     // with kGaijiMarkSjis where gaiji stand
  std::vector<AozoraGaiji> gaiji;       // in the order of the marks
  std::vector<AozoraHeading> headings;  // only when the clean-up ran
  bool aozora = false;                  // the clean-up ran: the text was in the notation
  // Asked for by TextPasses::keepWritten, when the passes changed the words: the text as a
  // reader sees it, with a ruby's base text and without the user's readings. Its lines are the
  // spoken text's lines, each in the same order.
  std::shared_ptr<const PreparedText> written;
};

// The clean-up (when asked for and the text has the notation) and the dictionary, with
// what the decoding carried following the text through both.
PreparedText PrepareText(CarriedText text, const TextPasses& passes);
// For a Shift_JIS text that carries nothing.
PreparedText PrepareText(std::string sjis, const TextPasses& passes);
// A file's bytes decoded by the character-code box's position, rich text through the
// portable converter, then prepared: what the native tool and the tests take a file through.
PreparedText PrepareFileBytes(std::string bytes, int position, const TextPasses& passes);

// A track is sjis[begin, end), on character boundaries.
struct TrackRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool insideQuote = false;  // a 「 before it is still open where it begins
  bool operator==(const TrackRange& o) const { return begin == o.begin && end == o.end && insideQuote == o.insideQuote; }
};

std::size_t SpokenCharacters(std::string_view sjis);

// A text by the time a voice gives its parts: a kanji is read as two or three sounds, a
// kana (or a letter, a digit, a bracket) as one, and at a comma, a sentence mark or the end
// of a line without one the voice pauses.
struct SpokenMix {
  std::size_t kanji = 0;
  std::size_t other = 0;
  std::size_t pauses = 0;
};
SpokenMix CountSpoken(std::string_view sjis);

// Lengths are in kana: a kanji counts as kanjiWeight of them and a pause as pauseWeight,
// what the voice's pace says.
struct TrackPlanRequest {
  bool atHeadings = false;
  // The aimed length of a track; 0 for no cutting by length.
  double targetCharacters = 0;
  // No track may be longer than this (the wave file's limit at the voice's pace); 0 for none.
  // A piece over it is cut into as few even tracks as keep under it.
  double maxCharacters = 0;
  double kanjiWeight = 1.0;
  double pauseWeight = 1.0;
  // Passages in 「」 that voice 2 speaks at a pace of its own: what their kana, kanji and
  // pauses weigh (in voice 1's kana). None: they weigh as the rest of the text.
  struct QuotedWeights {
    double kana = 1.0, kanji = 1.0, pause = 1.0;
  };
  std::optional<QuotedWeights> quoted = std::nullopt;
};

// The tracks of a text, in order, covering it whole; one track when nothing cuts it.
//   Headings: a cut before the line of every heading but the first, so the title and
//   author go with the first track; a heading with no spoken text since the one before it
//   (a part title right before its first chapter) goes with that one.
//   Length: each cut at the sentence end (after 。！？ and the closing brackets that follow
//   them, or a line end) nearest to the target, within half a target either way; only
//   where none is, at the character where the target falls. A remainder no longer than a
//   tenth over the target is not cut again.
std::vector<TrackRange> PlanTracks(std::string_view sjis, const std::vector<AozoraHeading>& headings,
                                   const TrackPlanRequest& request);

// The UTF-16 text a track speaks: its piece marked up when voice 2 is on (reopening a
// bracket the cut left open, the markup closing one the track leaves open), gaiji put in.
std::u16string TrackText(const PreparedText& text, TrackRange range, const std::optional<Voice2Settings>& voice2);

// The sentences of a track, the steps a talking book's listener takes: pieces of the range in
// order and covering it whole, each ending after a sentence mark (with the closing brackets
// that follow it) or at a line end, together with the white space after it, and each holding
// something spoken; what precedes the first spoken character goes with the first sentence,
// and a tail with nothing spoken with the last. A range with nothing spoken is one piece.
// insideQuote says, as for a track, whether a 「 is open where each begins.
std::vector<TrackRange> SentenceRanges(std::string_view sjis, TrackRange range);

// What a track speaks with a SAPI bookmark before each of its sentences, <bookmark mark="k"/>
// before the k-th (from 0): always SAPI XML, the text escaped. With voice 2 each sentence is
// marked up by itself, reopening a bracket an earlier one left open and closing its own, so
// that the voice says what TrackText would have it say; a sentence that begins in the second
// voice has its mark just inside that voice's opening elements, where its first sound is.
std::u16string MarkedTrackText(const PreparedText& text, const std::vector<TrackRange>& sentences,
                               const std::optional<Voice2Settings>& voice2);

}  // namespace text
