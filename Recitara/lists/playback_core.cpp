#include "lists/playback_core.h"

#include <limits>

namespace recitara {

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
