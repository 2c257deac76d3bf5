// The portable RTF converter against the RichEdit 1.0 control on RTF files written by
// LibreOffice (and one with code page 932 hex escapes as Japanese word processors write).
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rtf_to_text.h"
#include "text_encoding.h"
#include "test_files.h"

namespace {

std::string ReadData(const std::string& name) {
  return testfiles::ReadWholeFile(std::string(RECITARA_TEXT_DATA) + "/" + name);
}

class RichEditCompare : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    LoadLibraryA("RICHED32.DLL");
    parent_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    rich_ = CreateWindowExA(0, "RICHEDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, 0, 0, parent_, nullptr, nullptr, nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(parent_); }

  // The control's characters, read as UTF-16 and written as Shift_JIS by the same rule as
  // the converter's (the control's own ANSI text has "?" for what code page 932 lacks).
  static std::string ThroughControl(const std::string& rtf) {
    SetWindowTextA(rich_, rtf.c_str());
    const int length = GetWindowTextLengthA(rich_);
    std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(wide.size() * sizeof(char16_t));
    get.codepage = 1200;
    wide.resize(static_cast<size_t>(SendMessageA(rich_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(wide.data()))));
    return text::Utf16ToSjis(wide);
  }

  static HWND parent_, rich_;
};
HWND RichEditCompare::parent_ = nullptr;
HWND RichEditCompare::rich_ = nullptr;

TEST_F(RichEditCompare, SameTextAsTheControl) {
  ASSERT_NE(rich_, nullptr) << "RichEdit 1.0 missing";
  // Wine's control drops a field's result (the text of a hyperlink); the converter keeps
  // it, as the document shows it. That text is taken out before comparing.
  const struct { const char* name; std::string fieldResult; } files[] = {
      {"plain.rtf", ""}, {"story.rtf", ""}, {"cp932.rtf", ""},
      {"lists.rtf", "\x83\x8A\x83\x93\x83\x4E"},  // リンク
  };
  for (const auto& f : files) {
    const std::string rtf = ReadData(f.name);
    ASSERT_FALSE(rtf.empty()) << f.name;
    std::string mine = text::RtfToText(rtf);
    if (!f.fieldResult.empty()) {
      const std::size_t at = mine.find(f.fieldResult);
      ASSERT_NE(at, std::string::npos) << f.name;
      mine.erase(at, f.fieldResult.size());
    }
    EXPECT_EQ(mine, ThroughControl(rtf)) << f.name;
  }
}

// Tables: the control under Wine puts the cell separators after the row's text
// ("一二\t\t\r"); the converter writes each cell's text followed by its tab and ends the
// row with a line end. The characters agree.
TEST_F(RichEditCompare, TablesHoldTheSameCharacters) {
  const std::string rtf = ReadData("table.rtf");
  auto strip = [](std::string s) {
    std::string out;
    for (const char c : s)
      if (c != '\t' && c != '\r' && c != '\n') out.push_back(c);
    return out;
  };
  EXPECT_EQ(strip(text::RtfToText(rtf)), strip(ThroughControl(rtf)));
}

}  // namespace
