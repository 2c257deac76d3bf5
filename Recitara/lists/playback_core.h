// Decisions of the audio list and its playback that need no window and no device.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace recitara {

// One fill of the audio list takes at most this many names per pattern.
inline constexpr int kAudioFillLimit = 500;

// Asks next() for names until it has none or kAudioFillLimit were added; add() receives each.
// Returns 1 when it stopped at the limit, 0 when the names ran out.
int FillNames(const std::function<bool(std::string&)>& next,
              const std::function<void(const std::string&)>& add);

// The audio list's order, in which recordings stand in the order they were made: names
// compare character by character, ASCII letters without regard to case, and a run of digits
// (ASCII or full-width) by its value, so "（…13時27分6秒）" comes before "（…13時27分23秒）" and
// "_2" before "_10". A double-byte character is one character whichever bytes it holds.
// Names equal by that (as "a01" and "a1") keep a fixed order between them.
bool RecordingNameBefore(std::string_view a, std::string_view b);

// Where an entry goes among count entries that stand in the list's order (AudioEntryBefore,
// which is this order for recordings and puts books among them): after every entry that does
// not come after it. itemAt(i) gives the entry at i.
std::size_t RecordingInsertPosition(std::size_t count, const std::function<std::string(std::size_t)>& itemAt,
                                    std::string_view name);

// A length or position as it is spoken: whole minutes, not carried into hours, and the
// seconds left over. Minutes beyond the range of int are held at its largest value.
struct PlayTime {
  int minutes;
  int seconds;
};
PlayTime SplitPlayTime(std::int64_t milliseconds);

// An MCI reply as a number: its leading decimal digits; empty or non-numeric reads as 0.
std::int64_t ParseMciNumber(const char* reply);

// Where a relative seek goes: neither clamped nor tested, so a step back near the start
// gives a negative target and a step forward near the end one beyond the length.
std::int64_t SeekTarget(std::int64_t position, int stepMs);

// The end of playback is recognised only by the position standing at the length.
bool PlaybackReachedEnd(std::int64_t length, std::int64_t position);

// After deleting the item at position, the item to select in a list of newCount items:
// the same place, or the new last one when it was the last; -1 when the list is empty.
int SelectionAfterDelete(int position, int newCount);

// The full path of a recording: its list name in the data folder.
std::string RecordingPath(const std::string& dataFolder, const std::string& name);

// The command string that opens a recording under the alias "Play".
std::string MciOpenCommand(const std::string& path);
// "seek Play to %d" for any target, negative ones included.
std::string MciSeekCommand(std::int64_t target);

}  // namespace recitara
