// How the converters grow their output string. A string sized for the worst case with
// resize() is zero-filled whole and then overwritten: every page of it is touched twice,
// and the pages the text never reaches are resident for nothing. Before C++23 a string has
// no resize without that fill, so the converters write through a pointer into a small
// buffer and append it when it fills: the string's storage is reserved once for the worst
// case and only the part the text reaches is ever touched.
#pragma once
#include <cstddef>
#include <string>

namespace text {

// kStep: the most units one step of the caller's loop writes.
template <typename Char, std::size_t kStep>
class StagedOutput {
 public:
  StagedOutput(std::basic_string<Char>& out, std::size_t worstCase) : out_(out) {
    out_.clear();
    if (out_.capacity() < worstCase) out_.reserve(worstCase);
  }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  static constexpr std::size_t kSize = 4096;
  Char* begin() { return buffer_; }
  // Whether the next step might not fit after o.
  bool Full(const Char* o) const { return o > buffer_ + (kSize - kStep); }
  // Appends the buffer up to o; the loop goes on from the returned pointer. Called once
  // more after the loop.
  Char* Flush(const Char* o) {
    out_.append(buffer_, static_cast<std::size_t>(o - buffer_));
    return buffer_;
  }

 private:
  static_assert(kStep <= kSize);
  std::basic_string<Char>& out_;
  Char buffer_[kSize];
};

}  // namespace text
