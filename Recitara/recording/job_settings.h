// What a recording job reads of the user's settings, taken once when it starts: the job's
// worker never looks at a control or a setting of the program while it runs, so a change
// made meanwhile applies from the next job and every source of one job is recorded alike.
// The meanings of the rows belong here; the shell only stores and shows them.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "aozora_cleanup.h"
#include "dictionary_matcher.h"
#include "text_pipeline.h"
#include "voice2_markup.h"

namespace recording {

// Voice 1 as its four boxes were set: positions of the rows, -1 for no selection.
struct VoiceSettings {
  std::string name;  // as the voice list shows it (Shift_JIS): what a measured pace is kept under
  int index = -1;    // in the speech library's voice list
  int volumePosition = 0;
  int ratePosition = 0;
  int pitchPosition = 0;
};

// How each source is cut into tracks: at an Aozora text's headings, and every so many minutes
// of speech (0: not by length).
struct TrackSplit {
  bool atHeadings = false;
  int minutes = 0;
};
// The rows of the option dialog's "録音の分割" box: one file per text, at headings, about 10,
// 20, 30 or 60 minutes a track. A row outside them records unsplit rather than guess.
TrackSplit SplitOfRow(int row);

struct JobSettings {
  int qualityPosition = 0;  // the quality box's row; the MP3 row converts each track
  int charCodePosition = text::kCharCodeAuto;
  VoiceSettings voice1;
  std::optional<text::Voice2Settings> voice2;  // voice 2 on: every track's text is SAPI XML
  TrackSplit split;
  std::optional<text::AozoraRuby> aozora;  // the clean-up on, and what a ruby speaks
  // Each source becomes a DAISY 2.02 talking book instead of a row of audio files.
  bool daisyBook = false;
  // The user's readings, read once for the job; null without any.
  std::shared_ptr<const text::DictionaryMatcher> dictionary;

  text::TextPasses Passes() const {
    text::TextPasses passes;
    passes.aozora = aozora;
    passes.dictionary = dictionary.get();
    passes.keepWritten = daisyBook;
    return passes;
  }
};

}  // namespace recording
