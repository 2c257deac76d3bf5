#include "feedback/help_commands.h"

#include <string>

#include "app_state.h"
#include "feedback/help_config.h"
#include "feedback/help_core.h"
#include "feedback/update_check.h"

namespace {

// The help files lie beside the program. The bare name is opened from there, and the data
// folder is made current again at once because the audio list searches relative to it.
void OpenHelpFile(HWND mainWindow, const char* fileName) {
  SetCurrentDirectoryA(ProgramFolder.c_str());
  const INT_PTR answer = ShellOpen(nullptr, fileName);
  SetCurrentDirectoryA(DataFolder.c_str());
  ReportFailedOpen(mainWindow, answer, ProgramFolder + "\\" + fileName);
}

void ShowVersionBox(HWND mainWindow) {
  const std::string text =
      "Recitara " + recitara::VersionLabel(recitara::kProgramVersion) + "\n" + RECITARA_RELEASE_DATE_TEXT;
  MessageBoxA(mainWindow, text.c_str(), "バージョン情報", MB_ICONINFORMATION | MB_OK);
}

}  // namespace

void HelpCommand(HWND mainWindow, int commandId) {
  const recitara::HelpCommandSpec command = recitara::HelpCommandFor(commandId);
  switch (command.action) {
    case recitara::HelpAction::OpenHelpFile: OpenHelpFile(mainWindow, command.target); break;
    case recitara::HelpAction::OpenPage:
      ShellOpen(nullptr, MakerSiteAddress(command.target).c_str());
      break;
    case recitara::HelpAction::CheckForUpdate: CheckForUpdate(mainWindow, kUpdateCheckManual); break;
    case recitara::HelpAction::ShowVersion: ShowVersionBox(mainWindow); break;
    case recitara::HelpAction::None: break;
  }
}
