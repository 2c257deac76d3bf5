// The headings of a plain text, one without the Aozora Bunko notation, for a talking book
// that a listener moves through by heading. A plain text says nothing of its headings, so
// only a line that can be nothing else counts: a false heading is a stop the listener
// lands on in mid-story, while a missed one only leaves a chapter to be reached by time.
//
// A heading is a line by itself (line ends CR LF, LF or CR; ASCII spaces, tabs and the
// ideographic space around it trimmed) that is either
//   - 第, a number (kanji numerals 〇一二三四五六七八九十百千, or ASCII or full-width
//     digits, one kind in a number) and a counter, 部 章 節 話 回 幕, with spaces allowed
//     between the three, then optionally a title: after a space (第三章　旅立ち), or
//     directly (第三章旅立ち) when the title does not begin with hiragana, since a
//     hiragana right after the counter is a particle or an ending (第三章では, 第二回は)
//     and the line is a sentence that begins with the words;
//   - or one of 序章 終章 プロローグ エピローグ あとがき, alone or followed by a title
//     after a space (プロローグ　雨の朝). Directly joined (あとがきにかえて) it is a
//     sentence or a phrase, not the word on its own.
// and that is no sentence: the line holds none of 、。，．「」 (nor their half-width forms)
// after the words, and is at most kPlainHeadingMaxChars characters long. Dialogue and
// prose carry those marks; titles rarely do.
//
// Levels nest by the kinds a text holds. The counters fall in three tiers, 部 (a part)
// above 章 (a chapter; 話 回 幕 are chapters too) above 節 (a section); the tiers a text
// holds take kLarge, kMedium and kSmall from the top down, the absent ones skipped. So a
// text of chapters alone has them at kLarge; one of parts and chapters has kLarge and
// kMedium; parts, chapters and sections give all three. The named headings stand outside
// any part (a prologue comes before part one, an afterword after the last), so they are
// always kLarge.
//
// A heading's begin and end are the byte offsets of the trimmed line (title included) in
// the text, on Shift_JIS character boundaries. One pass over the text, each line read at
// most twice, whatever the text holds.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "aozora_cleanup.h"

namespace text {

inline constexpr std::size_t kPlainHeadingMaxChars = 40;

// In the order of the text.
std::vector<AozoraHeading> PlainTextHeadings(std::string_view sjis);

}  // namespace text
