// A recording as a DAISY 2.02 talking book: the navigation centre (ncc.html), one SMIL file a
// section and one XHTML content document, made from the sections, their sentences and where
// each sentence lies in the audio. Data in, file contents out: nothing here reads or writes a
// file, so the recording job decides where the book goes and the tests see every byte.
//
// Texts are UTF-8 here, not the program's Shift_JIS: the job converts them before handing them
// over. The files are written as UTF-8 and say so in their XML declaration, their
// http-equiv meta and ncc:charset, because the players Japanese readers use read UTF-8 DAISY
// 2.02 books, and Shift_JIS could not carry every character a text may hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace recording::daisy {

// Part of an audio file, in seconds from its start.
struct Clip {
  std::string audioFile;
  double begin = 0, end = 0;
};

struct Sentence {
  std::string text;  // UTF-8, as the voice read it
  Clip clip;
};

// One heading and what is read under it. The first sentence is the heading as read aloud: a
// player that jumps to the heading plays it. The book's first section is its title page: level
// 1, the title as its heading and the title read aloud as its one sentence.
struct Section {
  int level = 1;  // 1 to 6; never more than one deeper than the section before
  std::string heading;
  std::vector<Sentence> sentences;
};

// An audio file of the book and its true length, which the clips that name it must cover from
// 0 to the end without gap or overlap. Names are lower-case 8.3 names ending in .mp3 or .wav.
struct AudioFile {
  std::string name;
  double seconds = 0;
};

struct BookInfo {
  std::string title, creator, identifier, date /*yyyy-mm-dd*/, narrator, generator, publisher;
};

struct BookFile {
  std::string name;
  std::string bytes;
};

// The names of the files the writer makes. SMIL files are s0001.smil, s0002.smil, ... in the
// order of the sections.
inline constexpr char kNccName[] = "ncc.html";
inline constexpr char kContentName[] = "text.html";

// Checks the data, then returns ncc.html, the SMIL files in section order and text.html. On a
// fault it returns nothing and, when `error` is not null, puts the reason there (English, for
// the log; the job shows its own message). Required: a title, an identifier, a valid date, a
// publisher and a generator; the creator and the narrator are left out of the book when empty.
//
// Each heading of ncc.html links to the text element of its SMIL file's first par, which links
// back to it and plays the section's first sentence; every other sentence's par points at its
// element in text.html, where each section's first sentence stands as the heading element and
// the others as paragraphs. A file's clips are taken in book order, whichever sections they are
// in. The SMIL files give their own times to the millisecond (ncc:timeInThisSmil and
// ncc:totalElapsedTime as hh:mm:ss.mmm); ncc:totalTime is their sum to the nearest second.
//
// Times are kept in whole milliseconds: every clip's ends are rounded to the nearest
// millisecond once, a clip of a file may start or end up to 1 ms from where the file's previous
// clip ended, its start or its end, and is then made to start exactly where the previous one
// ended (the first at 0, the last ending at the file's length). So the clips of each file add up
// to its length to the millisecond, and every duration in the book is a sum of the same
// integers.
std::vector<BookFile> WriteBook(const BookInfo& info, const std::vector<Section>& sections,
                                const std::vector<AudioFile>& audio, std::string* error);

// Heading levels that keep the shape of the wanted ones without ever skipping a level: each
// wanted level becomes one deeper than the nearest heading before it whose wanted level is
// shallower, so the first becomes 1 ({2,3,2} -> {1,2,1}, {1,3,3,2} -> {1,2,2,2}). Levels below 1
// count as 1; nothing goes deeper than 6. For the sections after the title.
std::vector<int> LevelsThatNeverSkip(const std::vector<int>& wanted);

// Rounded to the nearest millisecond, halves up; negative and non-finite values are 0, and
// values past 10^12 s are held there.
std::int64_t Milliseconds(double seconds);
// "npt=12.345s": a SMIL clip time, to the millisecond.
std::string NptTime(double seconds);
// "hh:mm:ss", rounded to the nearest second with halves up (59.5 s -> "00:01:00"), as
// ncc:totalTime is written; hours grow past two digits when they need to.
std::string ClockTime(double seconds);

}  // namespace recording::daisy
