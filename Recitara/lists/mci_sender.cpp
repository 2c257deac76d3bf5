#include "lists/mci_sender.h"

MciCommandSender SendMciCommand = mciSendStringA;
