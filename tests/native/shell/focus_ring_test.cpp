#include "shell/focus_ring.h"

#include <gtest/gtest.h>

#include <vector>

using recitara::NextFocus;
using recitara::PreviousFocus;
using R = recitara::RingControl;

namespace {

std::vector<R> Walk(R start, bool voice2Off, R (*step)(R, bool)) {
  std::vector<R> seen{start};
  R at = step(start, voice2Off);
  while (at != start && seen.size() < 20) {
    seen.push_back(at);
    at = step(at, voice2Off);
  }
  return seen;
}

const std::vector<R> kFullRing = {R::TextList,   R::CharCode,     R::Voice1Name, R::Voice1Volume, R::Voice1Rate,
                                  R::Voice1Pitch, R::Voice2Use,   R::Voice2Name, R::Voice2Volume, R::Voice2Rate,
                                  R::Voice2Pitch, R::Quality,     R::AudioList};

}  // namespace

TEST(FocusRing, ForwardWithVoice2OnVisitsAllThirteenControls) {
  EXPECT_EQ(Walk(R::TextList, false, NextFocus), kFullRing);
}

TEST(FocusRing, ForwardWithVoice2OffSkipsItsFourSettings) {
  const std::vector<R> expected = {R::TextList,    R::CharCode,   R::Voice1Name, R::Voice1Volume, R::Voice1Rate,
                                   R::Voice1Pitch, R::Voice2Use,  R::Quality,    R::AudioList};
  EXPECT_EQ(Walk(R::TextList, true, NextFocus), expected);
}

TEST(FocusRing, BackwardIsTheForwardRingReversed) {
  for (bool off : {false, true}) {
    std::vector<R> forward = Walk(R::TextList, off, NextFocus);
    std::vector<R> backward = Walk(R::TextList, off, PreviousFocus);
    std::vector<R> reversed{forward.front()};
    reversed.insert(reversed.end(), forward.rbegin(), forward.rend() - 1);
    EXPECT_EQ(backward, reversed) << "voice2Off=" << off;
  }
}

TEST(FocusRing, EdgesOfTheRing) {
  struct Case {
    R from;
    bool voice2Off;
    R next;
    R previous;
  };
  const Case cases[] = {
      {R::Quality, false, R::AudioList, R::Voice2Pitch},
      {R::Quality, true, R::AudioList, R::Voice2Use},
      {R::AudioList, false, R::TextList, R::Quality},
      {R::TextList, true, R::CharCode, R::AudioList},
      {R::Voice2Use, true, R::Quality, R::Voice1Pitch},
      {R::Voice2Use, false, R::Voice2Name, R::Voice1Pitch},
      // Outside the ring, or no focus at all: both directions land on the audio list.
      {R::Outside, false, R::AudioList, R::AudioList},
      {R::Outside, true, R::AudioList, R::AudioList},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextFocus(c.from, c.voice2Off), c.next) << static_cast<int>(c.from);
    EXPECT_EQ(PreviousFocus(c.from, c.voice2Off), c.previous) << static_cast<int>(c.from);
  }
}

TEST(FocusRing, OnlyLeavingTheAudioListStopsPlayback) {
  for (R r : kFullRing) EXPECT_EQ(recitara::FocusMoveStopsPlayback(r), r == R::AudioList);
  EXPECT_FALSE(recitara::FocusMoveStopsPlayback(R::Outside));
}
