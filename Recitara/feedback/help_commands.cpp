// Seam: the help commands arrive with their own change.
#include "feedback/help_commands.h"

void HelpCommand(HWND, int) {}
