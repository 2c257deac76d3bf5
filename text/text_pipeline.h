// The steps from a source's bytes to the text a recording speaks, in this order, each a
// function that takes the text and gives it back:
//
//   decode      the bytes to Shift_JIS (by the character-code box or detection), rich
//               text to plain text; what a Unicode text holds that Shift_JIS cannot is
//               carried beside it (carried_chars.h)
//   clean-up    Aozora Bunko notation as a narrator reads it, when on and the text has it
//   dictionary  the user's readings for written forms, when there are any
//   markup      the voice-2 markup, when voice 2 is on
//   UTF-16      what the speech library speaks, with the characters carried from the
//               decoding and the clean-up's gaiji put in
//
// PrepareText (tracks.h) holds the clean-up and the dictionary, TrackText the markup and the
// UTF-16 step of a track; FinishText is both for the whole text. A new pass is one line
// there and a file of its own beside this one. The program decodes rich text through its
// RichEdit control; the native tool and the tests through RichTextToPlain.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aozora_cleanup.h"
#include "carried_chars.h"
#include "dictionary_matcher.h"
#include "voice2_markup.h"

namespace text {

// Positions of the character-code box.
enum CharCodePosition : int {
  kCharCodeAuto = 0,
  kCharCodeShiftJis = 1,
  kCharCodeEuc = 2,
  kCharCodeUtf8 = 3,
  kCharCodeUnicode = 4,
};

// Decoding a file: its bytes as Shift_JIS by the box's position (detection for "auto",
// Shift_JIS for no selection or an unknown position), with what a Unicode text holds that
// Shift_JIS cannot carried beside it (carried_chars.h). The text ends at its first zero
// byte, as a zero-ended text does: an explicit choice is trusted, so a UTF-16 file read
// as Shift_JIS stops at its first zero byte.
CarriedText FileBytesToShiftJis(std::string bytes, int position);

// Decoding clipboard text: always through detection.
CarriedText ClipboardBytesToShiftJis(std::string bytes);

// Decoding rich text without a RichEdit control: the portable converter. Plain text is
// given back as it is.
CarriedText RichTextToPlain(CarriedText text);

// The passes between decoding and markup as the user has set them; none by default.
struct TextPasses {
  std::optional<AozoraRuby> aozora;                // the clean-up, with what a ruby speaks
  const DictionaryMatcher* dictionary = nullptr;  // the user's dictionary, built once per job
  // Keep the text as written beside the one spoken (PreparedText::written), for a talking
  // book that shows its text while it plays.
  bool keepWritten = false;
};

// The markup and the UTF-16 step at once: each piece of the marked-up text is converted as
// it comes, into a string sized once, so the text is not copied whole into its marked-up
// form first. The text's gaiji marks take the entries from gaiji[firstGaiji] on.
std::u16string MarkVoice2ToUtf16(std::string_view sjis, const Voice2Settings& voice2,
                                 const std::vector<AozoraGaiji>& gaiji, std::size_t firstGaiji = 0);

// The steps after decoding: clean-up, dictionary, markup, UTF-16; the whole text as the
// program's one track (PrepareText and TrackText), so the tool speaks what the program does.
std::u16string FinishText(CarriedText text, const std::optional<Voice2Settings>& voice2,
                          const TextPasses& passes = {});
// For a Shift_JIS text that carries nothing.
std::u16string FinishText(std::string sjis, const std::optional<Voice2Settings>& voice2,
                          const TextPasses& passes = {});

// Every step for a file, rich text through the portable converter. What the native tool
// prints.
std::u16string DecodeFileBytes(std::string bytes, int position, const std::optional<Voice2Settings>& voice2,
                               const TextPasses& passes = {});

}  // namespace text
