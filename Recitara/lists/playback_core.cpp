#include "lists/playback_core.h"

#include <limits>

#include "code_page_932.h"
#include "lists/audio_entries.h"

namespace recitara {

namespace {

// One character of a Shift_JIS name: its bytes (second is -1 for a single byte) with ASCII
// letters folded to lower case, and its value when it is a digit (-1 otherwise).
struct NameCharacter {
  int first;
  int second;
  int digit;
};

// Shift_JIS "０" to "９".
constexpr unsigned char kWideDigitLead = 0x82;
constexpr unsigned char kWideDigitZero = 0x4F;

NameCharacter NextCharacter(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  // A lead byte takes the next byte with it, whatever it looks like: a trail byte in the
  // range of ASCII letters or digits is neither folded nor read as a digit.
  if (text::IsSjisLead(b) && i < s.size()) {
    const auto t = static_cast<unsigned char>(s[i++]);
    const bool wideDigit = b == kWideDigitLead && t >= kWideDigitZero && t <= kWideDigitZero + 9;
    return {b, t, wideDigit ? t - kWideDigitZero : -1};
  }
  if (b >= '0' && b <= '9') return {b, -1, b - '0'};
  if (b >= 'A' && b <= 'Z') return {b - 'A' + 'a', -1, -1};
  return {b, -1, -1};
}

int CompareCharacters(const NameCharacter& a, const NameCharacter& b) {
  if (a.first != b.first) return a.first < b.first ? -1 : 1;
  if (a.second != b.second) return a.second < b.second ? -1 : 1;
  return 0;
}

// The digits of the run that starts with `first`, read on from i, without leading zeros.
std::string DigitRun(std::string_view s, std::size_t& i, const NameCharacter& first) {
  std::string digits;
  for (NameCharacter c = first;;) {
    if (!(digits.empty() && c.digit == 0)) digits += static_cast<char>('0' + c.digit);
    if (i >= s.size()) break;
    std::size_t next = i;
    c = NextCharacter(s, next);
    if (c.digit < 0) break;
    i = next;
  }
  return digits;
}

int CompareNames(std::string_view a, std::string_view b, bool numbersByValue) {
  // A number meets other characters where a number in ASCII digits would stand, so that one
  // written in full-width digits sorts the same way and the order stays consistent.
  constexpr NameCharacter kAnyNumber{'0', -1, 0};
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const NameCharacter ca = NextCharacter(a, i);
    const NameCharacter cb = NextCharacter(b, j);
    if (numbersByValue && ca.digit >= 0 && cb.digit >= 0) {
      const std::string na = DigitRun(a, i, ca);
      const std::string nb = DigitRun(b, j, cb);
      if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
      if (const int c = na.compare(nb); c != 0) return c < 0 ? -1 : 1;
      continue;
    }
    const int c = numbersByValue ? CompareCharacters(ca.digit >= 0 ? kAnyNumber : ca, cb.digit >= 0 ? kAnyNumber : cb)
                                 : CompareCharacters(ca, cb);
    if (c != 0) return c;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool RecordingNameBefore(std::string_view a, std::string_view b) {
  if (const int c = CompareNames(a, b, true); c != 0) return c < 0;
  if (const int c = CompareNames(a, b, false); c != 0) return c < 0;
  return a < b;
}

std::size_t RecordingInsertPosition(std::size_t count, const std::function<std::string(std::size_t)>& itemAt,
                                    std::string_view name) {
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (AudioEntryBefore(name, itemAt(middle))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

int FillNames(const std::function<bool(std::string&)>& next,
              const std::function<void(const std::string&)>& add) {
  std::string name;
  int added = 0;
  while (next(name)) {
    add(name);
    if (++added == kAudioFillLimit) return 1;
  }
  return 0;
}

PlayTime SplitPlayTime(std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds / 1000;
  const std::int64_t minutes = seconds / 60;
  const int left = static_cast<int>(seconds - 60 * minutes);
  if (minutes > std::numeric_limits<int>::max()) return {std::numeric_limits<int>::max(), left};
  return {static_cast<int>(minutes), left};
}

std::int64_t ParseMciNumber(const char* reply) {
  if (!reply) return 0;
  std::int64_t value = 0;
  for (const char* p = reply; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) break;
    value = value * 10 + digit;
  }
  return value;
}

std::int64_t SeekTarget(std::int64_t position, int stepMs) { return position + stepMs; }

bool PlaybackReachedEnd(std::int64_t length, std::int64_t position) { return length == position; }

int SelectionAfterDelete(int position, int newCount) {
  if (newCount <= 0) return -1;
  return position < newCount ? position : newCount - 1;
}

std::string RecordingPath(const std::string& dataFolder, const std::string& name) {
  return dataFolder + "\\" + name;
}

std::string MciOpenCommand(const std::string& path) { return "open \"" + path + "\" alias Play"; }

std::string MciSeekCommand(std::int64_t target) { return "seek Play to " + std::to_string(target); }

}  // namespace recitara
