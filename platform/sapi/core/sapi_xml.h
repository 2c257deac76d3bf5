// Reader for the SAPI text-to-speech markup that the speech library and the program write.
// Portable: no Windows headers, so it is unit-tested natively and compiled into the stand-in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sapi {

// What the markup can change while a text is spoken. Volume is the markup's percentage of
// the voice's own volume; rate and pitch are the markup's -10..10 adjustments.
struct MarkupState {
  int volume = 100;
  int rate = 0;
  int pitch = 0;
  // Attribute requirements of a <voice> element ("Name=...;Gender=..."); empty: the
  // voice chosen through the interface.
  std::u16string voice_required;

  bool operator==(const MarkupState& o) const {
    return volume == o.volume && rate == o.rate && pitch == o.pitch &&
           voice_required == o.voice_required;
  }
  bool operator!=(const MarkupState& o) const { return !(*this == o); }
};

// A <bookmark mark="..."/> that the engine reports once it gets there.
struct Mark {
  // UTF-16 units into its segment's text: the mark is reached just before what follows
  // there is heard. A mark that only white space follows within its segment belongs to the
  // next segment (at 0), so that the tone voices' gap after a segment comes before it.
  size_t at = 0;
  std::u16string name;
  bool operator==(const Mark& o) const { return at == o.at && name == o.name; }
};

// A run of text spoken with one state, or (silence_ms > 0, empty text) a pause, with the
// marks that fall at its start or inside it. A segment with neither text nor silence holds
// the marks after everything that is heard.
struct Segment {
  std::u16string text;
  MarkupState state;
  int silence_ms = 0;
  std::vector<Mark> marks;
};

struct MarkupResult {
  std::vector<Segment> segments;
  // The state that empty elements at the outermost level left behind: what a voice keeps
  // for its next text when the caller asked for the markup to persist.
  MarkupState outer_state;
};

// Reads `text` as markup, starting from `start` (the persisted state). Lenient the way a
// text-to-speech reader must be with texts that were never meant as XML: a '<' or '&' that
// does not begin a well-formed tag or a known entity is spoken as itself; unknown elements
// are dropped while their content is spoken; unmatched closing tags are ignored.
MarkupResult ParseMarkup(std::u16string_view text, const MarkupState& start);

// Plain text: one segment with the given state (none when the text is empty).
MarkupResult PlainText(std::u16string_view text, const MarkupState& start);

// The number SAPI gives a bookmark beside its name (the event's wParam): its leading decimal
// digits after white space and a sign, as C's wcstol reads them; 0 when there are none.
long BookmarkValue(std::u16string_view name);

// Splits "Name=Foo;Gender=Female" into (attribute, value) pairs, trimmed.
std::vector<std::pair<std::u16string, std::u16string>> ParseRequirements(std::u16string_view s);

// Case-insensitive (ASCII) comparison used for element, attribute and requirement names.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace sapi
