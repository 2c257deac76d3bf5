// Reading a text from a call that fills a buffer of the caller's: ask how much room it needs,
// make the room, ask again, and repeat while the answer grows between the two asks (a path that
// changed, a control whose reported length was short). Portable, so that the loop is tested
// natively; the callable holds the platform call.
#pragma once
#include <climits>
#include <cstddef>
#include <optional>
#include <string>

namespace sized {

// `fill(buffer, room)` may write up to `room` elements at `buffer` (which is null when room is
// 0) and returns the length of the whole result, terminator not counted, or nullopt when the
// call failed. A length of `room` or more says that the result did not fit: a call that can
// only say "cut off" returns `room` itself, and the room is then doubled. The room never
// passes `maxRoom` (Win32 calls take it as an int); a result that does not fit there counts
// as a failure.
template <typename Char, typename Fill>
std::optional<std::basic_string<Char>> ReadSized(Fill fill, std::size_t room = 0,
                                                 std::size_t maxRoom = static_cast<std::size_t>(INT_MAX)) {
  std::basic_string<Char> buffer;
  for (;;) {
    if (room > maxRoom) return std::nullopt;
    buffer.assign(room, Char());
    const std::optional<std::size_t> length = fill(room == 0 ? nullptr : buffer.data(), room);
    if (!length) return std::nullopt;
    if (*length < room) {
      buffer.resize(*length);
      return buffer;
    }
    if (room >= maxRoom || *length >= maxRoom) return std::nullopt;
    std::size_t next = room > maxRoom / 2 ? maxRoom : (room == 0 ? 1 : room * 2);
    if (*length >= next) next = *length + 1;
    room = next;
  }
}

// For calls that tell only how much they copied: a copy that filled every element but the
// terminator may have been cut, so it is reported as not fitting.
inline std::size_t CopiedOrCut(std::size_t copied, std::size_t room) { return copied + 1 >= room ? room : copied; }

}  // namespace sized
