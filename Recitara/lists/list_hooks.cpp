#include "lists/list_hooks.h"

#include "feedback/spoken_feedback.h"

ListAnnouncementObserver ObserveListAnnouncement = nullptr;
MciCommandSender SendMciCommand = mciSendStringA;

void AnnounceFromList(const char* text, int milliseconds) {
  if (ObserveListAnnouncement) ObserveListAnnouncement(text, milliseconds);
  SpeakFeedback(text, milliseconds);
}
