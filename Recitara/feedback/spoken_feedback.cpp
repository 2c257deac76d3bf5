// Seam: the speaking engines arrive with the settings change; until then nothing is spoken.
#include "feedback/spoken_feedback.h"

int SpeakFeedback(const char*, int) { return 1; }
