// The order in which Tab and Shift+Tab walk the main window's controls. The main
// window is not a dialog, so the program moves the focus itself.
#pragma once

namespace recitara {

enum class RingControl {
  TextList,
  CharCode,
  Voice1Name,
  Voice1Volume,
  Voice1Rate,
  Voice1Pitch,
  Voice2Use,
  Voice2Name,
  Voice2Volume,
  Voice2Rate,
  Voice2Pitch,
  Quality,
  AudioList,
  Outside,  // any window that is not in the ring, or no focus at all
};

// voice2Off is true exactly when Voice2UseCombo has index 0 ("無効"); no selection counts as on.
RingControl NextFocus(RingControl current, bool voice2Off);
RingControl PreviousFocus(RingControl current, bool voice2Off);

// Leaving the audio list by Tab or Shift+Tab stops playback; moving among the others never does.
inline bool FocusMoveStopsPlayback(RingControl from) { return from == RingControl::AudioList; }

}  // namespace recitara
