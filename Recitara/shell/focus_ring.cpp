#include "shell/focus_ring.h"

namespace recitara {

RingControl NextFocus(RingControl current, bool voice2Off) {
  switch (current) {
    case RingControl::AudioList: return RingControl::TextList;
    case RingControl::TextList: return RingControl::CharCode;
    case RingControl::CharCode: return RingControl::Voice1Name;
    case RingControl::Voice1Name: return RingControl::Voice1Volume;
    case RingControl::Voice1Volume: return RingControl::Voice1Rate;
    case RingControl::Voice1Rate: return RingControl::Voice1Pitch;
    case RingControl::Voice1Pitch: return RingControl::Voice2Use;
    case RingControl::Voice2Use: return voice2Off ? RingControl::Quality : RingControl::Voice2Name;
    case RingControl::Voice2Name: return RingControl::Voice2Volume;
    case RingControl::Voice2Volume: return RingControl::Voice2Rate;
    case RingControl::Voice2Rate: return RingControl::Voice2Pitch;
    case RingControl::Voice2Pitch: return RingControl::Quality;
    case RingControl::Quality:
    case RingControl::Outside: return RingControl::AudioList;
  }
  return RingControl::AudioList;
}

RingControl PreviousFocus(RingControl current, bool voice2Off) {
  switch (current) {
    case RingControl::AudioList: return RingControl::Quality;
    case RingControl::Quality: return voice2Off ? RingControl::Voice2Use : RingControl::Voice2Pitch;
    case RingControl::Voice2Pitch: return RingControl::Voice2Rate;
    case RingControl::Voice2Rate: return RingControl::Voice2Volume;
    case RingControl::Voice2Volume: return RingControl::Voice2Name;
    case RingControl::Voice2Name: return RingControl::Voice2Use;
    case RingControl::Voice2Use: return RingControl::Voice1Pitch;
    case RingControl::Voice1Pitch: return RingControl::Voice1Rate;
    case RingControl::Voice1Rate: return RingControl::Voice1Volume;
    case RingControl::Voice1Volume: return RingControl::Voice1Name;
    case RingControl::Voice1Name: return RingControl::CharCode;
    case RingControl::CharCode: return RingControl::TextList;
    case RingControl::TextList:
    case RingControl::Outside: return RingControl::AudioList;
  }
  return RingControl::AudioList;
}

}  // namespace recitara
