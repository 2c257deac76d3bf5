#include "shell/dictionary_dialog.h"

#include <commdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "control_reads.h"
#include "dictionary_import.h"
#include "feedback/spoken_feedback.h"
#include "recording/dictionary_store.h"
#include "resources/resource.h"
#include "text_encoding.h"
#include "user_dictionary.h"

namespace {

constexpr char kEmptyWrittenMessage[] = "表記が空です。表記を入力してください。";
constexpr char kUnusableCharacterMessage[] = "表記か読みに、使えない文字があります。";
constexpr char kTabOrLineBreakMessage[] = "表記と読みには、タブや改行を使えません。";
constexpr char kCornerBracketMessage[] = "表記と読みには、かぎかっこ（「」）を使えません。";
constexpr char kCannotLoadMessage[] = "読み方辞書のファイル（dictionary.txt）を読み込めませんでした。";
constexpr char kUnknownEncodingMessage[] =
    "読み方辞書のファイル（dictionary.txt）の文字コードが分かりません。"
    "UTF-8かUnicodeで保存してから、もう一度開いてください。";
// The written form goes between the two halves.
constexpr char kSilenceQuestionHead[] = "読みが空です。「";
constexpr char kSilenceQuestionTail[] = "」は、どの録音でも読み上げられなくなります。このまま登録しますか？";
constexpr char kCannotSaveMessage[] = "読み方辞書を保存できませんでした。";
constexpr char kCannotReadImportMessage[] = "選んだファイルを読み込めませんでした。";
constexpr char kImportedHead[] = "読み方辞書に取り込みました。";
constexpr char kAddTitle[] = "語の追加";
constexpr char kEditTitle[] = "語の編集";
constexpr char kImportTitle[] = "読み方辞書に取り込むファイル";
constexpr char kImportFilter[] =
    "テキストファイル(*.txt *.csv)\0*.txt;*.csv\0"
    "全てのファイル(*.*)\0*.*\0";
// The item's two halves are parted by a full-width space, which a screen reader reads as a pause.
constexpr char kItemSeparator[] = "　";
// An empty reading said as what it does: read as nothing, the item would sound like a
// word whose reading is still to come.
constexpr char kSilentReading[] = "（読まない）";

// The dictionary is UTF-8; the dialog's controls are ANSI (Shift_JIS).
std::string ToShiftJis(const std::string& utf8) { return text::Utf8ToSjis(utf8); }
std::string ToUtf8(const std::string& sjis) { return text::Utf16ToUtf8(text::SjisToUtf16(sjis)); }

std::string ItemText(const text::DictionaryEntry& entry) {
  const std::string reading = entry.reading.empty() ? kSilentReading : ToShiftJis(entry.reading);
  return ToShiftJis(entry.written) + kItemSeparator + reading;
}

void Refuse(HWND owner, text::EntryProblem problem) {
  switch (problem) {
    case text::EntryProblem::kNone: break;
    case text::EntryProblem::kEmptyWritten:
      MessageBoxA(owner, kEmptyWrittenMessage, kMessageCaption, MB_ICONWARNING);
      break;
    case text::EntryProblem::kLineBreakOrTab:
      MessageBoxA(owner, kTabOrLineBreakMessage, kMessageCaption, MB_ICONWARNING);
      break;
    case text::EntryProblem::kCornerBracket:
      MessageBoxA(owner, kCornerBracketMessage, kMessageCaption, MB_ICONWARNING);
      break;
    case text::EntryProblem::kNotUtf8:
    case text::EntryProblem::kNotShiftJis:
      MessageBoxA(owner, kUnusableCharacterMessage, kMessageCaption, MB_ICONWARNING);
      break;
  }
}

// ---- the small dialog of one entry ----

struct EntryEdit {
  const char* title;
  text::DictionaryEntry entry;  // UTF-8: what the boxes show first, and what they held at OK
};

INT_PTR EntryDialogInit(HWND dialog, EntryEdit& edit) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&edit));
  SetWindowTextA(dialog, edit.title);
  SetDlgItemTextA(dialog, IDC_ENTRY_WRITTEN, ToShiftJis(edit.entry.written).c_str());
  SetDlgItemTextA(dialog, IDC_ENTRY_READING, ToShiftJis(edit.entry.reading).c_str());
  HWND written = GetDlgItem(dialog, IDC_ENTRY_WRITTEN);
  SetFocus(written);
  SendMessageA(written, EM_SETSEL, 0, -1);
  return FALSE;  // the focus is set
}

// A refused entry keeps the dialog open, with the focus in the box at fault.
void EntryDialogOk(HWND dialog) {
  auto& edit = *reinterpret_cast<EntryEdit*>(GetWindowLongPtrA(dialog, DWLP_USER));
  const std::string written = ToUtf8(WindowText(GetDlgItem(dialog, IDC_ENTRY_WRITTEN)));
  const std::string reading = ToUtf8(WindowText(GetDlgItem(dialog, IDC_ENTRY_READING)));
  const text::EntryProblem problem = text::CheckEntry(written, reading);
  if (problem != text::EntryProblem::kNone) {
    Refuse(dialog, problem);
    // An empty reading is allowed, so a written form with no problem of its own puts the
    // fault in the reading.
    const bool writtenAtFault = text::CheckEntry(written, "") != text::EntryProblem::kNone;
    HWND box = GetDlgItem(dialog, writtenAtFault ? IDC_ENTRY_WRITTEN : IDC_ENTRY_READING);
    SetFocus(box);
    SendMessageA(box, EM_SETSEL, 0, -1);
    return;
  }
  // An empty reading takes the word out of every recording, so it is stored only when the
  // user says so.
  if (reading.empty()) {
    const std::string question = kSilenceQuestionHead + ToShiftJis(written) + kSilenceQuestionTail;
    if (MessageBoxA(dialog, question.c_str(), kMessageCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      SetFocus(GetDlgItem(dialog, IDC_ENTRY_READING));
      return;
    }
  }
  edit.entry = {written, reading};
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK EntryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return EntryDialogInit(dialog, *reinterpret_cast<EntryEdit*>(lParam));
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: EntryDialogOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// True when the user confirmed; edit.entry then holds a checked entry.
bool AskForEntry(HWND owner, EntryEdit& edit) {
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
  return DialogBoxParamA(instance, "DictionaryEntryDialog", owner, EntryDialogProc, reinterpret_cast<LPARAM>(&edit)) ==
         IDOK;
}

// ---- the dictionary's dialog ----

struct DictionaryDialogState {
  text::UserDictionary dictionary;
};

DictionaryDialogState& StateOf(HWND dialog) {
  return *reinterpret_cast<DictionaryDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_DICTIONARY_LIST); }

int Selected(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCURSEL, 0, 0)); }

// Edit and delete have nothing to act on in an empty list.
void EnableEntryButtons(HWND dialog, bool any) {
  EnableWindow(GetDlgItem(dialog, IDC_DICTIONARY_EDIT), any);
  EnableWindow(GetDlgItem(dialog, IDC_DICTIONARY_DELETE), any);
}

// The list box follows the dictionary's order, so an item's index is its entry's.
void Select(HWND dialog, std::size_t index) {
  const LRESULT count = SendMessageA(List(dialog), LB_GETCOUNT, 0, 0);
  EnableEntryButtons(dialog, count > 0);
  if (count <= 0) return;
  const LRESULT at = static_cast<LRESULT>(index) < count ? static_cast<LRESULT>(index) : count - 1;
  SendMessageA(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void FillList(HWND dialog, std::size_t select) {
  const text::UserDictionary& dictionary = StateOf(dialog).dictionary;
  HWND list = List(dialog);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SendMessageA(list, LB_INITSTORAGE, dictionary.size(), static_cast<LPARAM>(dictionary.size() * 24));
  for (std::size_t i = 0; i < dictionary.size(); ++i) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemText(dictionary.entry(i)).c_str()));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  Select(dialog, select);
}

void ReplaceItem(HWND dialog, std::size_t index) {
  HWND list = List(dialog);
  SendMessageA(list, LB_DELETESTRING, index, 0);
  const std::string item = ItemText(StateOf(dialog).dictionary.entry(index));
  SendMessageA(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(item.c_str()));
}

// Writes the file with the focus back on the list; a file that could not be written is
// told, and the change stays for the next write to carry.
bool Save(HWND dialog) {
  SetFocus(List(dialog));
  if (SaveUserDictionary(StateOf(dialog).dictionary)) return true;
  MessageBoxA(dialog, kCannotSaveMessage, kMessageCaption, MB_ICONWARNING);
  return false;
}

void SaveAndConfirm(HWND dialog, const Announcement& done) {
  if (Save(dialog)) SpeakFeedback(done);
}

void AddEntry(HWND dialog) {
  EntryEdit edit{kAddTitle, {}};
  if (!AskForEntry(dialog, edit)) return;
  text::UserDictionary& dictionary = StateOf(dialog).dictionary;
  bool replaced = false;
  const text::EntryProblem problem = dictionary.Set(edit.entry, &replaced);
  if (problem != text::EntryProblem::kNone) {
    Refuse(dialog, problem);
    return;
  }
  const std::size_t index = dictionary.Find(edit.entry.written);
  if (replaced) {
    ReplaceItem(dialog, index);
  } else {
    SendMessageA(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemText(edit.entry).c_str()));
  }
  Select(dialog, index);
  SaveAndConfirm(dialog, replaced ? kAnnounceEntryReplaced : kAnnounceEntryAdded);
}

void EditEntry(HWND dialog) {
  const int selected = Selected(dialog);
  text::UserDictionary& dictionary = StateOf(dialog).dictionary;
  if (selected < 0 || static_cast<std::size_t>(selected) >= dictionary.size()) return;
  const auto index = static_cast<std::size_t>(selected);
  EntryEdit edit{kEditTitle, dictionary.entry(index)};
  if (!AskForEntry(dialog, edit)) return;
  const std::size_t before = dictionary.size();
  const text::EntryProblem problem = dictionary.Change(index, edit.entry);
  if (problem != text::EntryProblem::kNone) {
    Refuse(dialog, problem);
    return;
  }
  // A new written form that another entry had takes that entry's place: the rows move.
  if (dictionary.size() != before) {
    FillList(dialog, dictionary.Find(edit.entry.written));
  } else {
    ReplaceItem(dialog, index);
    Select(dialog, index);
  }
  SaveAndConfirm(dialog, kAnnounceEntryChanged);
}

void DeleteEntry(HWND dialog) {
  const int selected = Selected(dialog);
  text::UserDictionary& dictionary = StateOf(dialog).dictionary;
  if (selected < 0 || static_cast<std::size_t>(selected) >= dictionary.size()) return;
  const auto index = static_cast<std::size_t>(selected);
  dictionary.Remove(index);
  SendMessageA(List(dialog), LB_DELETESTRING, index, 0);
  Select(dialog, index);
  SaveAndConfirm(dialog, kAnnounceDeleted);
}

bool ChooseImportFile(HWND dialog, std::string& path) {
  std::vector<char> name(32768, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = kImportFilter;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrTitle = kImportTitle;
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return false;
  path = name.data();
  return true;
}

void ImportFile(HWND dialog) {
  std::string path;
  if (!ChooseImportFile(dialog, path)) return;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    MessageBoxA(dialog, kCannotReadImportMessage, kMessageCaption, MB_ICONWARNING);
    return;
  }
  const text::ImportedList list = text::ParseImportFile(bytes);
  const text::ImportCounts counts = StateOf(dialog).dictionary.Import(list.entries, list.skipped);
  const int selected = Selected(dialog);
  FillList(dialog, selected < 0 ? 0 : static_cast<std::size_t>(selected));
  // The box with the counts is the confirmation: a screen reader reads it.
  Save(dialog);
  const std::string text = kImportedHead + std::string("\n追加 ") + std::to_string(counts.added) +
                           "件、置き換え " + std::to_string(counts.replaced) + "件、読み込めなかった行 " +
                           std::to_string(counts.skipped) + "件";
  MessageBoxA(dialog, text.c_str(), kMessageCaption, MB_ICONINFORMATION | MB_OK);
}

INT_PTR DictionaryDialogInit(HWND dialog) {
  auto state = std::make_unique<DictionaryDialogState>();
  const DictionaryLoad load = LoadUserDictionary(state->dictionary);
  if (load != DictionaryLoad::kRead) {
    // Writing anything now would replace the user's file with a nearly empty one, or put
    // UTF-8 lines into a file in another code.
    if (load == DictionaryLoad::kUnknownEncoding)
      MessageBoxA(dialog, kUnknownEncodingMessage, kMessageCaption, MB_ICONWARNING);
    else
      MessageBoxA(dialog, kCannotLoadMessage, kMessageCaption, MB_ICONWARNING);
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state.release()));
  FillList(dialog, 0);
  return TRUE;  // the focus goes to the list, the first control
}

// The list asks what a key does; Del deletes, every other key does what it always does.
INT_PTR ListKey(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) != VK_DELETE) return -1;
  DeleteEntry(dialog);
  return -2;
}

}  // namespace

INT_PTR CALLBACK DictionaryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return DictionaryDialogInit(dialog);
    case WM_DESTROY:
      delete reinterpret_cast<DictionaryDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
    case WM_VKEYTOITEM: return ListKey(dialog, wParam);
    case WM_COMMAND:
      // A dialog whose file could not be read is closing and has nothing to act on.
      if (!GetWindowLongPtrA(dialog, DWLP_USER)) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_DICTIONARY_LIST:
          if (HIWORD(wParam) == LBN_DBLCLK) EditEntry(dialog);
          return TRUE;
        // Enter reaches the dialog as IDOK only from the list: a focused button takes it itself.
        case IDOK:
        case IDC_DICTIONARY_EDIT: EditEntry(dialog); return TRUE;
        case IDC_DICTIONARY_ADD: AddEntry(dialog); return TRUE;
        case IDC_DICTIONARY_DELETE: DeleteEntry(dialog); return TRUE;
        case IDC_DICTIONARY_IMPORT: ImportFile(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
