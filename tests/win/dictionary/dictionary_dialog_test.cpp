// The pronunciation dictionary's dialog on the real main window: opened by its command,
// driven by keys and button messages, its entry dialog, refusals, the import through the
// real open dialog, and the file it leaves in the data folder, read back by the text core.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "feedback/spoken_feedback.h"
#include "lists_fixture.h"
#include "resources/resource.h"
#include "user_dictionary.h"

namespace {

using namespace liststest;

const std::string kData = "c:\\ProgramData\\Harrowfen\\Recitara";
const std::string kDictionaryFile = kData + "\\dictionary.txt";
const char kDialogCaption[] = "読み方辞書";
const char kAddCaption[] = "語の追加";
const char kEditCaption[] = "語の編集";
const char kImportCaption[] = "読み方辞書に取り込むファイル";
const char kBoxCaption[] = "Recitara";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring WideOf(const std::string& sjis) {
  const int n = MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), w.data(), n);
  return w;
}

// The bytes of a file that an editor saved as "Unicode": UTF-16LE after its mark.
std::string Utf16LeFileOf(const std::string& sjis) {
  const std::wstring w = WideOf(sjis);
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

// The test's texts are Shift_JIS; the dictionary file the program begins is UTF-8.
std::string Utf8Of(const std::string& sjis) {
  const std::wstring w = WideOf(sjis);
  const int n = static_cast<int>(w.size());
  const int m = WideCharToMultiByte(CP_UTF8, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), n, out.data(), m, nullptr, nullptr);
  return out;
}

text::DictionaryEntry Entry(const std::string& writtenSjis, const std::string& readingSjis) {
  return {Utf8Of(writtenSjis), Utf8Of(readingSjis)};
}

std::vector<text::DictionaryEntry> Entries(const text::UserDictionary& d) {
  std::vector<text::DictionaryEntry> out;
  for (std::size_t i = 0; i < d.size(); ++i) out.push_back(d.entry(i));
  return out;
}

// The steps run on a helper thread; the focus belongs to the program's thread.
HWND ProgramFocus() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(MainWindow, nullptr), &info);
  return info.hwndFocus;
}

void Key(HWND target, UINT virtualKey) {
  const UINT scan = MapVirtualKeyA(virtualKey, 0);
  PostMessageA(target, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}

void Click(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Type(HWND dialog, int id, const std::string& text) {
  SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string BoxText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_DICTIONARY_LIST); }

// Fills the entry dialog and confirms it with Enter in the box that has the focus.
DialogStep FillEntry(const char* caption, const std::string& written, const std::string& reading) {
  return {caption, [written, reading](HWND d) {
            Type(d, IDC_ENTRY_WRITTEN, written);
            Type(d, IDC_ENTRY_READING, reading);
            Key(ProgramFocus(), VK_RETURN);
          }};
}

DialogStep AnswerOk() {
  return {kBoxCaption, [](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); }};
}

DialogStep CloseWithEsc() {
  return {kDialogCaption, [](HWND d) { Key(List(d), VK_ESCAPE); }};
}

class DictionaryDialog : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureMainWindow(); }
  void SetUp() override {
    DeleteFileA(kDictionaryFile.c_str());
    ClearAnnouncements();
  }
  void TearDown() override { DeleteFileA(kDictionaryFile.c_str()); }
};

TEST_F(DictionaryDialog, LabelsStandBeforeTheirControlsAndTabGoesInReadingOrder) {
  std::vector<std::pair<std::string, std::string>> labels;  // label text, class of the control after it
  std::vector<int> tabOrder;
  std::vector<std::string> entryLabels;
  std::string title;
  HWND owner = nullptr;
  bool focusOnList = false, editAndDeleteEnabled = true;
  const auto seen = RunAnswering(
      [] { Command(CMD_DICTIONARY_DIALOG); },
      {{kDialogCaption,
        [&](HWND d) {
          char text[64] = {};
          GetWindowTextA(d, text, sizeof text);
          title = text;
          owner = GetWindow(d, GW_OWNER);
          focusOnList = ProgramFocus() == List(d);
          editAndDeleteEnabled =
              IsWindowEnabled(GetDlgItem(d, IDC_DICTIONARY_EDIT)) || IsWindowEnabled(GetDlgItem(d, IDC_DICTIONARY_DELETE));
          HWND label = GetWindow(List(d), GW_HWNDPREV);
          GetWindowTextA(label, text, sizeof text);
          labels.emplace_back(text, "list");
          HWND at = List(d);
          for (int i = 0; i < 6; ++i) {
            tabOrder.push_back(GetDlgCtrlID(at));
            at = GetNextDlgTabItem(d, at, FALSE);
          }
          Click(d, IDC_DICTIONARY_ADD);
        }},
       {kAddCaption,
        [&](HWND d) {
          char text[64] = {};
          for (int id : {IDC_ENTRY_WRITTEN, IDC_ENTRY_READING}) {
            GetWindowTextA(GetWindow(GetDlgItem(d, id), GW_HWNDPREV), text, sizeof text);
            entryLabels.emplace_back(text);
          }
          entryLabels.push_back(ProgramFocus() == GetDlgItem(d, IDC_ENTRY_WRITTEN) ? "focus on 表記" : "focus elsewhere");
          Key(ProgramFocus(), VK_ESCAPE);
        }},
       CloseWithEsc()});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(title, kDialogCaption);
  EXPECT_EQ(owner, MainWindow);
  EXPECT_TRUE(focusOnList);
  EXPECT_FALSE(editAndDeleteEnabled) << "an empty list has nothing to edit or delete";
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, std::string>>{{"登録した語 :", "list"}}));
  // Edit and delete are off in an empty list, so Tab passes them by.
  EXPECT_EQ(tabOrder, (std::vector<int>{IDC_DICTIONARY_LIST, IDC_DICTIONARY_ADD, IDC_DICTIONARY_IMPORT, IDCANCEL,
                                        IDC_DICTIONARY_LIST, IDC_DICTIONARY_ADD}));
  EXPECT_EQ(entryLabels, (std::vector<std::string>{"表記 :", "読み :", "focus on 表記"}));
  EXPECT_FALSE(Exists(kDictionaryFile)) << "opening and closing writes nothing";
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(DictionaryDialog, AddEditAndDeleteAreWrittenAtOnceAndConfirmedAloud) {
  std::vector<std::vector<std::string>> lists;  // the list after each action
  std::vector<std::string> fileAfterEach;
  std::string editShowed;
  bool editEnabledWithEntries = false;
  auto snapshot = [&](HWND d) {
    lists.push_back(ListItems(List(d)));
    fileAfterEach.push_back(ReadWholeFile(kDictionaryFile));
  };
  RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); },
               {{kDialogCaption, [](HWND d) { Click(d, IDC_DICTIONARY_ADD); }},
                FillEntry(kAddCaption, "東海林", "しょうじ"),
                {kDialogCaption,
                 [&](HWND d) {
                   snapshot(d);
                   Click(d, IDC_DICTIONARY_ADD);
                 }},
                FillEntry(kAddCaption, "本文", "ほんぶん"),
                {kDialogCaption,
                 [&](HWND d) {
                   snapshot(d);
                   editEnabledWithEntries = IsWindowEnabled(GetDlgItem(d, IDC_DICTIONARY_EDIT));
                   // Enter on the first entry edits it.
                   SendMessageA(List(d), LB_SETCURSEL, 0, 0);
                   Key(List(d), VK_RETURN);
                 }},
                {kEditCaption,
                 [&](HWND d) {
                   editShowed = BoxText(d, IDC_ENTRY_WRITTEN) + "|" + BoxText(d, IDC_ENTRY_READING);
                   Type(d, IDC_ENTRY_READING, "とうかいりん");
                   Key(ProgramFocus(), VK_RETURN);
                 }},
                {kDialogCaption,
                 [&](HWND d) {
                   snapshot(d);
                   // The same written form again replaces the reading.
                   Click(d, IDC_DICTIONARY_ADD);
                 }},
                FillEntry(kAddCaption, "本文", "ほんもん"),
                {kDialogCaption,
                 [&](HWND d) {
                   snapshot(d);
                   SendMessageA(List(d), LB_SETCURSEL, 0, 0);
                   Key(List(d), VK_DELETE);
                 }},
                {kDialogCaption,
                 [&](HWND d) {
                   snapshot(d);
                   Click(d, IDC_DICTIONARY_DELETE);
                 }},
                {kDialogCaption,
                 [&](HWND d) {
                   snapshot(d);
                   Key(List(d), VK_ESCAPE);
                 }}});
  const std::vector<std::vector<std::string>> expectedLists = {
      {"東海林　しょうじ"},
      {"東海林　しょうじ", "本文　ほんぶん"},
      {"東海林　とうかいりん", "本文　ほんぶん"},
      {"東海林　とうかいりん", "本文　ほんもん"},
      {"本文　ほんもん"},
      {},
  };
  EXPECT_EQ(lists, expectedLists);
  EXPECT_TRUE(editEnabledWithEntries);
  EXPECT_EQ(editShowed, "東海林|しょうじ") << "the edit dialog starts from the entry";
  const std::vector<std::string> expectedFiles = {
      Utf8Of("東海林\tしょうじ\r\n"),
      Utf8Of("東海林\tしょうじ\r\n本文\tほんぶん\r\n"),
      Utf8Of("東海林\tとうかいりん\r\n本文\tほんぶん\r\n"),
      Utf8Of("東海林\tとうかいりん\r\n本文\tほんもん\r\n"),
      Utf8Of("本文\tほんもん\r\n"),
      "",
  };
  EXPECT_EQ(fileAfterEach, expectedFiles);
  EXPECT_TRUE(Exists(kDictionaryFile)) << "an empty dictionary is an empty file";
  EXPECT_FALSE(Exists(kDictionaryFile + ".tmp"));
  EXPECT_EQ(Announcements(),
            (std::vector<std::string>{kAnnounceEntryAdded.text, kAnnounceEntryAdded.text, kAnnounceEntryChanged.text,
                                      kAnnounceEntryReplaced.text, kAnnounceDeleted.text, kAnnounceDeleted.text}));
}

struct Refusal {
  const char* written;
  const char* reading;
  const char* message;
  int boxAtFault;
};

TEST_F(DictionaryDialog, AnEntryThatCannotBeStoredIsRefusedWithTheFocusOnTheBoxAtFault) {
  const Refusal cases[] = {
      {"", "よみ", "表記が空です。表記を入力してください。", IDC_ENTRY_WRITTEN},
      {"「本文」", "ほんぶん", "表記と読みには、かぎかっこ（「」）を使えません。", IDC_ENTRY_WRITTEN},
      {"本文", "ほん」ぶん", "表記と読みには、かぎかっこ（「」）を使えません。", IDC_ENTRY_READING},
      {"本文", "ほん\tぶん", "表記と読みには、タブや改行を使えません。", IDC_ENTRY_READING},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.message);
    ClearAnnouncements();
    bool focusOnFault = false, stillOpen = false;
    const auto seen = RunAnswering(
        [] { Command(CMD_DICTIONARY_DIALOG); },
        {{kDialogCaption, [](HWND d) { Click(d, IDC_DICTIONARY_ADD); }},
         FillEntry(kAddCaption, c.written, c.reading),
         AnswerOk(),
         {kAddCaption,
          [&](HWND d) {
            stillOpen = true;
            focusOnFault = ProgramFocus() == GetDlgItem(d, c.boxAtFault);
            Key(ProgramFocus(), VK_ESCAPE);
          }},
         CloseWithEsc()});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].text, c.message);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focusOnFault);
    EXPECT_FALSE(Exists(kDictionaryFile));
    EXPECT_TRUE(Announcements().empty());
  }
}

TEST_F(DictionaryDialog, ImportOfAnImeExportCountsAddedReplacedAndSkippedAndKeepsForeignLines) {
  // A user's file: an entry the import replaces, and a line that is no entry.
  const std::string before = Utf8Of("請地\tせいち\r\nメモ書き\r\n");
  WriteFile(kDictionaryFile, before);
  std::string sample = std::string("Z:") + RECITARA_TEXT_DATA + "/ime_export.txt";
  for (char& ch : sample) if (ch == '/') ch = '\\';
  std::vector<std::string> listAfter;
  const auto seen = RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); },
                                 {{kDialogCaption, [](HWND d) { Click(d, IDC_DICTIONARY_IMPORT); }},
                                  {kImportCaption, [sample](HWND d) { TypeFileNameAndConfirm(d, sample); }},
                                  AnswerOk(),
                                  {kDialogCaption,
                                   [&](HWND d) {
                                     listAfter = ListItems(List(d));
                                     Key(List(d), VK_ESCAPE);
                                   }}});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].text, "読み方辞書に取り込みました。\n追加 3件、置き換え 2件、読み込めなかった行 3件");
  EXPECT_EQ(listAfter, (std::vector<std::string>{"請地　うけち", "東海林　とうかいりん", "春風亭　しゅんぷうてい",
                                                 "髙橋　たかはし"}));
  const text::UserDictionary stored = *text::UserDictionary::FromFileBytes(ReadWholeFile(kDictionaryFile));
  EXPECT_EQ(Entries(stored), (std::vector<text::DictionaryEntry>{Entry("請地", "うけち"), Entry("東海林", "とうかいりん"),
                                                                 Entry("春風亭", "しゅんぷうてい"), Entry("髙橋", "たかはし")}));
  EXPECT_EQ(stored.skippedLines(), 1u);
  EXPECT_NE(ReadWholeFile(kDictionaryFile).find(Utf8Of("メモ書き\r\n")), std::string::npos) << "the foreign line stays";
  EXPECT_TRUE(Announcements().empty()) << "the box of counts is the one confirmation";
}

// A dictionary an editor saved as "Unicode" (or the input method's own export copied in):
// its entries are listed, and an added one is written in UTF-16 too, the lines that are no
// entry kept.
TEST_F(DictionaryDialog, AUnicodeFileIsListedAndStaysUnicodeWhenAnEntryIsAdded) {
  WriteFile(kDictionaryFile, Utf16LeFileOf("東海林\tしょうじ\r\nメモ書き\r\n本文\tほんぶん\r\n"));
  std::vector<std::string> shown, listAfter;
  RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); },
               {{kDialogCaption,
                 [&](HWND d) {
                   shown = ListItems(List(d));
                   Click(d, IDC_DICTIONARY_ADD);
                 }},
                FillEntry(kAddCaption, "請地", "うけち"),
                {kDialogCaption,
                 [&](HWND d) {
                   listAfter = ListItems(List(d));
                   Key(List(d), VK_ESCAPE);
                 }}});
  EXPECT_EQ(shown, (std::vector<std::string>{"東海林　しょうじ", "本文　ほんぶん"}));
  EXPECT_EQ(listAfter, (std::vector<std::string>{"東海林　しょうじ", "本文　ほんぶん", "請地　うけち"}));
  EXPECT_EQ(ReadWholeFile(kDictionaryFile),
            Utf16LeFileOf("東海林\tしょうじ\r\nメモ書き\r\n本文\tほんぶん\r\n請地\tうけち\r\n"));
  EXPECT_EQ(Announcements(), std::vector<std::string>{kAnnounceEntryAdded.text});
}

// A file in another code (Shift_JIS, as Notepad's ANSI saves it) is told, and the dialog
// does not open: nothing can be written over it.
TEST_F(DictionaryDialog, AFileInNeitherUtf8NorUnicodeIsToldAndNeverOverwritten) {
  const std::string bytes = "東海林\tしょうじ\r\n本文\tほんぶん\r\n";  // this file's texts are Shift_JIS
  WriteFile(kDictionaryFile, bytes);
  const auto seen = RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); }, {AnswerOk()});
  ASSERT_EQ(seen.size(), 1u) << "no dialog after the message";
  EXPECT_EQ(seen[0].text,
            "読み方辞書のファイル（dictionary.txt）の文字コードが分かりません。"
            "UTF-8かUnicodeで保存してから、もう一度開いてください。");
  EXPECT_EQ(FindWindowA("#32770", kDialogCaption), nullptr);
  EXPECT_EQ(ReadWholeFile(kDictionaryFile), bytes);
  EXPECT_TRUE(Announcements().empty());
}

// An empty reading silences the word in every recording: the list says so, and adding one
// asks first. "No" goes back to the reading; "Yes" stores it, empty as ever.
TEST_F(DictionaryDialog, AnEmptyReadingIsListedAsNotReadAndAskedFor) {
  WriteFile(kDictionaryFile, Utf8Of("※\t\r\n"));
  const std::string question = "読みが空です。「あ」は、どの録音でも読み上げられなくなります。このまま登録しますか？";
  std::vector<std::string> shown, listAfter;
  bool backOnReading = false;
  const auto seen = RunAnswering(
      [] { Command(CMD_DICTIONARY_DIALOG); },
      {{kDialogCaption,
        [&](HWND d) {
          shown = ListItems(List(d));
          Click(d, IDC_DICTIONARY_ADD);
        }},
       FillEntry(kAddCaption, "あ", ""),
       {kBoxCaption, [](HWND d) { PressButton(d, IDNO); }},
       {kAddCaption,
        [&](HWND d) {
          backOnReading = ProgramFocus() == GetDlgItem(d, IDC_ENTRY_READING);
          Key(ProgramFocus(), VK_RETURN);
        }},
       {kBoxCaption, [](HWND d) { PressButton(d, IDYES); }},
       {kDialogCaption,
        [&](HWND d) {
          listAfter = ListItems(List(d));
          Key(List(d), VK_ESCAPE);
        }}});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[2].text, question);
  EXPECT_EQ(seen[4].text, question);
  EXPECT_TRUE(backOnReading);
  EXPECT_EQ(shown, std::vector<std::string>{"※　（読まない）"});
  EXPECT_EQ(listAfter, (std::vector<std::string>{"※　（読まない）", "あ　（読まない）"}));
  EXPECT_EQ(ReadWholeFile(kDictionaryFile), Utf8Of("※\t\r\nあ\t\r\n"));
  EXPECT_EQ(Announcements(), std::vector<std::string>{kAnnounceEntryAdded.text}) << "once, after Yes";
}

TEST_F(DictionaryDialog, TheDialogOpensOnTheFileAsLeftAndEscapeChangesNothing) {
  const std::string bytes = Utf8Of("東海林\tしょうじ\r\n本文\tほんぶん\r\n");
  WriteFile(kDictionaryFile, bytes);
  std::vector<std::string> shown;
  int selected = -2;
  RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); },
               {{kDialogCaption,
                 [&](HWND d) {
                   shown = ListItems(List(d));
                   selected = static_cast<int>(SendMessageA(List(d), LB_GETCURSEL, 0, 0));
                   Key(List(d), VK_DOWN);
                 }},
                {kDialogCaption, [](HWND d) { Key(List(d), VK_ESCAPE); }}});
  EXPECT_EQ(shown, (std::vector<std::string>{"東海林　しょうじ", "本文　ほんぶん"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(ReadWholeFile(kDictionaryFile), bytes);
  EXPECT_TRUE(Announcements().empty());
  EXPECT_EQ(FindWindowA("#32770", kDialogCaption), nullptr) << "Esc closed it";
}

// Another program holds the file: one that cannot be read keeps the dialog shut (writing
// would replace the user's entries), one that cannot be replaced stays as it was.
TEST_F(DictionaryDialog, AFileHeldByAnotherProgramIsNeverOverwritten) {
  const std::string bytes = Utf8Of("東海林\tしょうじ\r\n");
  WriteFile(kDictionaryFile, bytes);
  {
    HANDLE locked = CreateFileA(kDictionaryFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    const auto seen = RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); }, {AnswerOk()});
    CloseHandle(locked);
    ASSERT_EQ(seen.size(), 1u) << "no dialog after the message";
    EXPECT_EQ(seen[0].text, "読み方辞書のファイル（dictionary.txt）を読み込めませんでした。");
  }
  {
    // Readable, but not to be deleted or replaced while this handle is open.
    HANDLE held = CreateFileA(kDictionaryFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<std::string> listAfter;
    const auto seen = RunAnswering([] { Command(CMD_DICTIONARY_DIALOG); },
                                   {{kDialogCaption, [](HWND d) { Click(d, IDC_DICTIONARY_ADD); }},
                                    FillEntry(kAddCaption, "本文", "ほんぶん"),
                                    AnswerOk(),
                                    {kDialogCaption,
                                     [&](HWND d) {
                                       listAfter = ListItems(List(d));
                                       Key(List(d), VK_ESCAPE);
                                     }}});
    CloseHandle(held);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].text, "読み方辞書を保存できませんでした。");
    EXPECT_EQ(listAfter, (std::vector<std::string>{"東海林　しょうじ", "本文　ほんぶん"})) << "kept for the next write";
  }
  EXPECT_EQ(ReadWholeFile(kDictionaryFile), bytes);
  EXPECT_FALSE(Exists(kDictionaryFile + ".tmp"));
  EXPECT_TRUE(Announcements().empty());
}

}  // namespace
