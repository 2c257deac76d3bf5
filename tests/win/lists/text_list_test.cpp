// The text file list through the real main window and the real open dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/text_list.h"
#include "lists_fixture.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "shell/settings.h"

namespace {

using namespace liststest;

const char kOpenCaption[] = "テキストファイルを開く";
const char kCapMessage[] = "リストに登録できるテキストファイルは最大100件までです。";

struct Entry {
  std::string fullPath;
  std::string fileName;
  bool operator==(const Entry& o) const { return fullPath == o.fullPath && fileName == o.fileName; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.fullPath << " | " << e.fileName; }

std::vector<Entry> Entries() {
  std::vector<Entry> out;
  for (int i = 0; i < TextListEntryCount(); ++i) out.push_back({TextListFullPath(i), TextListFileName(i)});
  return out;
}

// A folder of text files, made once per name.
std::string FolderWith(const std::string& name, const std::vector<std::string>& files) {
  const std::string folder = TempRoot() + "\\" + name;
  MakeFolder(folder);
  for (const std::string& f : files) WriteFile(folder + "\\" + f, "text");
  return folder;
}

// Opens the dialog with 501 and types the given names: a folder first (the dialog goes into
// it), then the names as the dialog's file-name box takes them.
std::vector<SeenDialog> Register(const std::vector<std::string>& typed, std::vector<DialogStep> after = {}) {
  std::vector<DialogStep> steps;
  for (const std::string& t : typed) {
    steps.push_back({kOpenCaption, [t](HWND d) { TypeFileNameAndConfirm(d, t); }});
  }
  for (DialogStep& s : after) steps.push_back(s);
  return RunAnswering([] { Command(CMD_REGISTER_TEXT_FILES); }, steps);
}

// Registers every file of a folder by selecting all of them in the dialog's view.
std::vector<SeenDialog> RegisterAllIn(const std::string& folder, std::vector<DialogStep> after = {}) {
  std::vector<DialogStep> steps = {
      {kOpenCaption, [folder](HWND d) { TypeFileNameAndConfirm(d, folder); }},
      {kOpenCaption, [](HWND d) { SelectAllFilesAndConfirm(d); }},
  };
  for (DialogStep& s : after) steps.push_back(s);
  return RunAnswering([] { Command(CMD_REGISTER_TEXT_FILES); }, steps);
}

std::string Quoted(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += "\"" + n + "\" ";
  return text;
}

class TextListTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureMainWindow();
    EmptyTextList();
    ShowFullPath = 1;
    FocusByKeyboard(TextList);
    ClearAnnouncements();
  }
};

TEST_F(TextListTest, OneChosenFileIsRegisteredWithItsPathAndName) {
  const std::string folder = FolderWith("one", {"a.txt"});
  const auto seen = Register({folder + "\\a.txt"});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Entries(), (std::vector<Entry>{{folder + "\\a.txt", "a.txt"}}));
  EXPECT_EQ(ListItems(TextList), (std::vector<std::string>{folder + "\\a.txt"}));
  EXPECT_EQ(ListSelection(TextList), 0);
  EXPECT_TRUE(Announcements().empty());

  // In file-name mode the list shows the name.
  ShowFullPath = 0;
  Register({folder + "\\a.txt"});
  EXPECT_EQ(ListItems(TextList), (std::vector<std::string>{folder + "\\a.txt", "a.txt"}));
  EXPECT_EQ(ListSelection(TextList), 1);
}

TEST_F(TextListTest, SeveralChosenFilesAreRegisteredInTheDialogsOrder) {
  const std::string folder = FolderWith("several", {"a.txt", "b.txt", "c.rtf"});
  Register({folder, Quoted({"b.txt", "a.txt", "c.rtf"})});
  const std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const Entry& e : entries) EXPECT_EQ(e.fullPath, folder + "\\" + e.fileName);
  std::vector<std::string> names;
  for (const Entry& e : entries) names.push_back(e.fileName);
  EXPECT_EQ(ListItems(TextList), (std::vector<std::string>{entries[0].fullPath, entries[1].fullPath, entries[2].fullPath}));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.rtf"}));
  EXPECT_EQ(ListSelection(TextList), 2);
}

TEST_F(TextListTest, AFolderWithADotAndAFileWithoutOneRegisterCorrectly) {
  const std::string folder = FolderWith("v1.2", {"a.txt", "b.txt", "README"});
  Register({folder, Quoted({"a.txt", "b.txt"})});
  Register({folder + "\\README"});
  const std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const Entry& e : entries) EXPECT_EQ(e.fullPath, folder + "\\" + e.fileName);
  EXPECT_EQ(entries[2], (Entry{folder + "\\README", "README"}));
  EXPECT_EQ(ListSelection(TextList), 2);
}

TEST_F(TextListTest, SeveralFilesInADrivesRootKeepTwoBackslashes) {
  WriteFile("C:\\rcta-root-a.txt", "a");
  WriteFile("C:\\rcta-root-b.txt", "b");
  Register({"C:\\", Quoted({"rcta-root-a.txt", "rcta-root-b.txt"})});
  std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const Entry& e : entries) {
    EXPECT_EQ(e.fullPath, "C:\\\\" + e.fileName);
    // The doubled backslash is accepted by the system as it stands.
    EXPECT_NE(GetFileAttributesA(e.fullPath.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  DeleteFileA("C:\\rcta-root-a.txt");
  DeleteFileA("C:\\rcta-root-b.txt");
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(1000 + i) + ".txt");
  return names;
}

TEST_F(TextListTest, OneHundredLongNamesChosenAtOnceFitWithoutAMessage) {
  // Long names: 100 of them far exceed a one-path buffer.
  const std::string longPart(120, 'n');
  const std::string folder = FolderWith("hundred-" + std::string(60, 'd'), Numbered(longPart, 100));
  const auto seen = RegisterAllIn(folder);
  for (const SeenDialog& s : seen) EXPECT_EQ(s.caption, kOpenCaption);
  ASSERT_EQ(TextListEntryCount(), 100);
  EXPECT_EQ(ListItems(TextList).size(), 100u);
  for (const Entry& e : Entries()) EXPECT_EQ(e.fullPath, folder + "\\" + e.fileName);
  EXPECT_EQ(ListSelection(TextList), 99);
}

TEST_F(TextListTest, NinetyNineAndThreeChosenKeepOneHundredAndSayItOnce) {
  const std::string folder99 = FolderWith("ninety-nine", Numbered("n", 99));
  RegisterAllIn(folder99);
  ASSERT_EQ(TextListEntryCount(), 99);
  const std::string folder3 = FolderWith("three", {"x.txt", "y.txt", "z.txt"});
  const auto seen = Register({folder3, Quoted({"x.txt", "y.txt", "z.txt"})},
                             {{"Recitara", [](HWND d) { PressButton(d, IDOK); }}});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].caption, "Recitara");
  EXPECT_EQ(seen[2].text, kCapMessage);
  ASSERT_EQ(TextListEntryCount(), 100);
  EXPECT_EQ(ListItems(TextList).size(), 100u);
  // The first chosen name is kept, the two after it are dropped.
  const Entry last{TextListFullPath(99), TextListFileName(99)};
  EXPECT_EQ(last.fullPath, folder3 + "\\" + last.fileName);
  EXPECT_EQ(ListSelection(TextList), 99);

  // A full list takes nothing more and says so again.
  const auto again = Register({folder3 + "\\x.txt"}, {{"Recitara", [](HWND d) { PressButton(d, IDOK); }}});
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].text, kCapMessage);
  EXPECT_EQ(TextListEntryCount(), 100);
}

TEST_F(TextListTest, ACancelledDialogChangesNothing) {
  const std::string folder = FolderWith("cancel", {"a.txt"});
  Register({folder + "\\a.txt"});
  const auto seen = RunAnswering([] { Command(CMD_REGISTER_TEXT_FILES); },
                                 {{kOpenCaption, [](HWND d) { PressButton(d, IDCANCEL); }}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Entries(), (std::vector<Entry>{{folder + "\\a.txt", "a.txt"}}));
}

void Fill(int count) {
  const std::string folder = FolderWith("fill", {"a.txt", "b.txt", "c.txt"});
  std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
  names.resize(static_cast<size_t>(count));
  Register({folder, count == 1 ? folder + "\\a.txt" : Quoted(names)});
}

struct RemoveCase {
  const char* label;
  int count;
  int selected;
  int expectSelected;
};

TEST_F(TextListTest, DeleteRemovesTheSelectedEntryAndSelectsANeighbour) {
  const RemoveCase cases[] = {
      {"the last", 3, 2, 1},
      {"a middle one", 3, 1, 1},
      {"the only one", 1, 0, -1},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.label);
    EmptyTextList();
    Fill(c.count);
    ASSERT_EQ(TextListEntryCount(), c.count);
    std::vector<Entry> expected = Entries();
    expected.erase(expected.begin() + c.selected);
    SendMessageA(TextList, LB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
    FocusByKeyboard(TextList);
    ClearAnnouncements();
    Command(CMD_DELETE_SELECTED);
    EXPECT_EQ(Entries(), expected);
    std::vector<std::string> shown;
    for (const Entry& e : expected) shown.push_back(e.fullPath);
    EXPECT_EQ(ListItems(TextList), shown);
    EXPECT_EQ(ListSelection(TextList), c.expectSelected);
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"削除しました"}));
  }
}

TEST_F(TextListTest, RemoveTextListEntryKeepsPathsAndNamesPaired) {
  Fill(3);
  const std::vector<Entry> before = Entries();
  RemoveTextListEntry(0);
  EXPECT_EQ(Entries(), (std::vector<Entry>{before[1], before[2]}));
  EXPECT_EQ(ListSelection(TextList), 0);
  RemoveTextListEntry(5);  // outside the list: nothing happens
  RemoveTextListEntry(-1);
  EXPECT_EQ(Entries(), (std::vector<Entry>{before[1], before[2]}));
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(TextListTest, TheDisplaySwitchOnAnEmptyListOnlyAnnouncesAndSwitches) {
  Command(CMD_SWITCH_TEXT_LIST_DISPLAY);
  EXPECT_EQ(ShowFullPath, 0);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"ファイル名"}));
  EXPECT_TRUE(ListItems(TextList).empty());
  // A later addition follows the new mode.
  Fill(1);
  EXPECT_EQ(ListItems(TextList), (std::vector<std::string>{"a.txt"}));
}

TEST_F(TextListTest, TheDisplaySwitchRebuildsTheListAndKeepsTheSelection) {
  Fill(3);
  SendMessageA(TextList, LB_SETCURSEL, 1, 0);
  const std::vector<Entry> entries = Entries();
  Command(CMD_SWITCH_TEXT_LIST_DISPLAY);
  EXPECT_EQ(ListItems(TextList), (std::vector<std::string>{entries[0].fileName, entries[1].fileName, entries[2].fileName}));
  EXPECT_EQ(ListSelection(TextList), 1);
  Command(CMD_SWITCH_TEXT_LIST_DISPLAY);
  EXPECT_EQ(ShowFullPath, 1);
  EXPECT_EQ(ListItems(TextList), (std::vector<std::string>{entries[0].fullPath, entries[1].fullPath, entries[2].fullPath}));
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"ファイル名", "フルパス"}));
}

TEST_F(TextListTest, CountAndPositionAreSpokenForTheFocusedList) {
  Command(CMD_SPEAK_LIST_POSITION);
  Fill(3);
  SendMessageA(TextList, LB_SETCURSEL, 1, 0);
  Command(CMD_SPEAK_LIST_POSITION);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"0項目中0項目目", "3項目中2項目目"}));
}

TEST_F(TextListTest, DeleteAllAnsweredNoChangesNothingAndYesEmptiesTheList) {
  Fill(2);
  const std::vector<Entry> before = Entries();
  const auto no = RunAnswering([] { Command(CMD_DELETE_ALL); },
                               {{"削除確認", [](HWND d) { PressButton(d, IDNO); }}});
  ASSERT_EQ(no.size(), 1u);
  EXPECT_EQ(no[0].text, "リスト項目を全て削除します。\nよろしいですか？");
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(ListSelection(TextList), 1);
  EXPECT_TRUE(Announcements().empty());

  const auto yes = RunAnswering([] { Command(CMD_DELETE_ALL); },
                                {{"削除確認", [](HWND d) { PressButton(d, IDYES); }}});
  ASSERT_EQ(yes.size(), 1u);
  EXPECT_EQ(TextListEntryCount(), 0);
  EXPECT_TRUE(ListItems(TextList).empty());
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"削除しました"}));
}

TEST_F(TextListTest, TheHandlersAreSafeOnAnEmptyListWithoutTheDispatch) {
  DeleteSelectedTextEntry(MainWindow);
  DeleteAllTextEntries(MainWindow);  // would show a question if it acted
  OpenSelectedTextFile(MainWindow);
  EXPECT_EQ(TextListEntryCount(), 0);
  EXPECT_TRUE(Announcements().empty());
  EXPECT_EQ(TextListFullPath(0), "");
}

}  // namespace
