// The headings the Aozora clean-up has opened and not yet closed, with where each begins in
// the cleaned output. The output behind them moves as rubies and notes are resolved, and
// their starts move with it.
//
// A hostile text can leave any number of block headings open over any number of lines, so
// nothing here looks at every open heading: the starts are kept in order (each is opened at
// the end of the output, and the moves keep their order), so a change to the output from p
// on looks only at the starts past p; and a line's end looks only at what that line opened.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "aozora_cleanup.h"

namespace text::aozora {

struct OpenHeading {
  AozoraHeadingLevel level;
  std::size_t begin;
  bool block;  // ［＃ここから…見出し］: runs over lines
};

class OpenHeadings {
public:
  bool Empty() const { return open_.empty(); }
  const OpenHeading& Last() const { return open_.back(); }

  // Opened at `at`, the end of the output so far.
  void Open(AozoraHeadingLevel level, std::size_t at, bool block) { open_.push_back({level, at, block}); }

  void CloseLast() {
    open_.pop_back();
    lineFirst_ = std::min(lineFirst_, open_.size());
  }

  // The line ends: each heading of the line (not of a block) is handed to close, the newest
  // first, and is closed.
  template <class Close>
  void EndLine(Close&& close) {
    // Headings of a line are closed at its end, so only this line's can be among them.
    for (std::size_t k = open_.size(); k-- > lineFirst_;) {
      ++visits_;
      if (!open_[k].block) close(open_[k]);
    }
    const auto lineFirst = open_.begin() + static_cast<std::ptrdiff_t>(lineFirst_);
    open_.erase(std::remove_if(lineFirst, open_.end(), [](const OpenHeading& h) { return !h.block; }), open_.end());
    lineFirst_ = open_.size();
  }

  // The output after p changed: move gives each start past p its new place.
  template <class Move>
  void MovePast(std::size_t p, Move&& move) {
    for (std::size_t k = open_.size(); k-- > 0 && open_[k].begin > p;) {
      ++visits_;
      open_[k].begin = move(open_[k].begin);
    }
  }

  // Every heading still open, in the order they were opened; none is open afterwards.
  template <class Close>
  void CloseAll(Close&& close) {
    for (const OpenHeading& h : open_) close(h);
    open_.clear();
    lineFirst_ = 0;
  }

  // How many times an open heading was looked at: the work the bookkeeping did.
  std::size_t Visits() const { return visits_; }

private:
  std::vector<OpenHeading> open_;
  std::size_t lineFirst_ = 0;  // the first heading the current line opened
  std::size_t visits_ = 0;
};

}  // namespace text::aozora
