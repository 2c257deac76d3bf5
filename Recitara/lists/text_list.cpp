#include "lists/text_list.h"

#include <commdlg.h>

#include <vector>

#include "app_state.h"
#include "feedback/shell_open.h"
#include "feedback/spoken_feedback.h"
#include "lists/text_list_store.h"

namespace {

recitara::TextListStore Store;

// Room for the folder and 100 full-length names, each with its zero, and the closing zero:
// the list accepts 100 entries, so choosing 100 files at once must fit.
constexpr std::size_t kPathBytes = MAX_PATH + 1;
constexpr std::size_t kChoiceBufferBytes = kPathBytes * (recitara::TextListStore::kMaxEntries + 1) + 1;

// Kept for the life of the process and never cleared, so that the dialog opens with the
// first string of the previous choice as its file name.
std::vector<char> DialogFileName(kChoiceBufferBytes, '\0');
char DialogFileTitle[kPathBytes];

// The last confirmed choice.
std::vector<char> Selection(kChoiceBufferBytes, '\0');
std::string SelectionTitle;
std::size_t SelectionFileOffset = 0;

constexpr char kFilter[] =
    "テキストファイル(*.txt *.rtf)\0*.txt;*.rtf\0"
    "プレーンテキストファイル(*.txt)\0*.txt\0"
    "リッチテキストファイル(*.rtf)\0*.rtf\0"
    "全てのファイル(*.*)\0*.*\0";

void Select(HWND list, int position) { SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(position), 0); }
void AddItem(HWND list, const std::string& text) {
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The list box is the record of how many entries exist: someone else may have emptied it.
void SyncStoreWithList() { Store.Truncate(ListItemCount(TextList)); }

}  // namespace

int ChooseTextFiles(HWND owner) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = DialogFileName.data();
  ofn.nMaxFile = static_cast<DWORD>(DialogFileName.size());
  ofn.lpstrFileTitle = DialogFileTitle;
  ofn.nMaxFileTitle = static_cast<DWORD>(sizeof DialogFileTitle);
  ofn.lpstrTitle = "テキストファイルを開く";
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  ofn.lpstrDefExt = "txt";
  if (!GetOpenFileNameA(&ofn)) return 0;
  Selection = DialogFileName;
  SelectionTitle.assign(DialogFileTitle, strnlen(DialogFileTitle, sizeof DialogFileTitle));
  SelectionFileOffset = ofn.nFileOffset;
  return 1;
}

void RegisterTextFiles(HWND mainWindow) {
  if (!ChooseTextFiles(mainWindow)) return;
  SyncStoreWithList();
  SendMessageA(TextList, WM_SETREDRAW, FALSE, 0);
  const std::vector<recitara::TextEntry> chosen = recitara::ParseChosenFiles(
      Selection.data(), Selection.size(), SelectionFileOffset, SelectionTitle.c_str());
  const int before = Store.count();
  const recitara::TextListStore::AddResult added = Store.Add(chosen);
  for (int i = before; i < before + added.added; ++i) AddItem(TextList, Store.DisplayText(i, ShowFullPath == 1));
  if (added.overflow) {
    MessageBoxA(mainWindow, "リストに登録できるテキストファイルは最大100件までです。", "Recitara",
                MB_ICONINFORMATION | MB_OK);
  }
  SendMessageA(TextList, WM_SETREDRAW, TRUE, 0);
  Select(TextList, ListItemCount(TextList) - 1);
}

void OpenSelectedTextFile(HWND mainWindow) {
  SyncStoreWithList();
  const int selected = ListSelection(TextList);
  if (selected < 0 || selected >= Store.count()) return;
  const std::string& path = Store.at(selected).fullPath;
  ReportFailedOpen(mainWindow, ShellOpen(mainWindow, path.c_str()), path);
}

void SwitchTextListDisplay(HWND) {
  SyncStoreWithList();
  const bool toFullPath = ShowFullPath != 1;
  SpeakFeedback(toFullPath ? kAnnounceFullPaths : kAnnounceFileNames);
  const int count = Store.count();
  const int selected = ListSelection(TextList);
  SendMessageA(TextList, LB_RESETCONTENT, 0, 0);
  SendMessageA(TextList, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < count; ++i) AddItem(TextList, Store.DisplayText(i, toFullPath));
  SendMessageA(TextList, WM_SETREDRAW, TRUE, 0);
  Select(TextList, selected);
  ShowFullPath = toFullPath ? 1 : 0;
}

void RemoveTextListEntry(int position) {
  SyncStoreWithList();
  if (position < 0 || position >= Store.count()) return;
  const int next = Store.Remove(position);
  SendMessageA(TextList, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
  Select(TextList, next);
}

void DeleteSelectedTextEntry(HWND) {
  if (ListItemCount(TextList) <= 0) return;
  const int selected = ListSelection(TextList);
  if (selected < 0) return;
  RemoveTextListEntry(selected);
  SpeakFeedback(kAnnounceDeleted);
}

void DeleteAllTextEntries(HWND mainWindow) {
  if (ListItemCount(TextList) <= 0) return;
  if (MessageBoxA(mainWindow, "リスト項目を全て削除します。\nよろしいですか？", "削除確認",
                  MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  EmptyTextList();
  SpeakFeedback(kAnnounceDeleted);
}

void EmptyTextList() {
  SendMessageA(TextList, LB_RESETCONTENT, 0, 0);
  Store.Clear();
}

void SpeakListPosition(HWND) {
  // Each list speaks only while it has the focus, so at most one of the two is spoken.
  for (HWND list : {TextList, AudioList}) {
    if (GetFocus() != list) continue;
    SpeakFeedback(kAnnounceListPosition, ListItemCount(list), ListSelection(list) + 1);
  }
}

int TextListEntryCount() {
  SyncStoreWithList();
  return Store.count();
}

std::string TextListFullPath(int position) {
  SyncStoreWithList();
  return position >= 0 && position < Store.count() ? Store.at(position).fullPath : std::string();
}

std::string TextListFileName(int position) {
  SyncStoreWithList();
  return position >= 0 && position < Store.count() ? Store.at(position).fileName : std::string();
}
