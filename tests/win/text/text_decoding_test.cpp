// DecodeTextFile and DecodeClipboardText on the real main window: every position of the
// character-code box, the RichEdit pass, the voice-2 markup, large sources and failures.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "recording/recording_jobs.h"
#include "recording/text_decoding.h"
#include "shell/main_window.h"
#include "text_pipeline.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void FillIfEmpty(HWND combo, int rows, const char* const* names = nullptr) {
  if (SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) return;
  for (int i = 0; i < rows; ++i) {
    const std::string row = names ? names[i] : std::to_string(i);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

std::string TempFile(const char* name, const std::string& bytes) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class Decoding : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterMainWindowClass(instance);
    if (!MainWindow) CreateMainWindow(instance);
    Pump();
    ASSERT_NE(MainWindow, nullptr);
    FillIfEmpty(CharCodeCombo, 5);
    FillIfEmpty(Voice2UseCombo, 2);
    FillIfEmpty(Voice2VolumeCombo, 21);
    FillIfEmpty(Voice2RateCombo, 21);
    FillIfEmpty(Voice2PitchCombo, 21);
  }
  void SetUp() override {
    Select(CharCodeCombo, 0);
    Select(Voice2UseCombo, 0);
  }
  static void Select(HWND combo, int index) { SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  static void Voice2(const char* name, int volume, int rate, int pitch) {
    SendMessageA(Voice2NameCombo, CB_RESETCONTENT, 0, 0);
    if (name) {
      SendMessageA(Voice2NameCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      Select(Voice2NameCombo, 0);
    }
    Select(Voice2UseCombo, 1);
    Select(Voice2VolumeCombo, volume);
    Select(Voice2RateCombo, rate);
    Select(Voice2PitchCombo, pitch);
  }
};

// 「はい」と言った。 in each encoding, and what the box's positions make of it.
const std::wstring kSpoken = L"\u300C\u306F\u3044\u300D\u3068\u8A00\u3063\u305F\u3002";
const std::string kSjis = "\x81\x75\x82\xCD\x82\xA2\x81\x76\x82\xC6\x8C\xBE\x82\xC1\x82\xBD\x81\x42";
const std::string kEuc = "\xA1\xD6\xA4\xCF\xA4\xA4\xA1\xD7\xA4\xC8\xB8\xC0\xA4\xC3\xA4\xBF\xA1\xA3";
const std::string kUtf8 = "\xE3\x80\x8C\xE3\x81\xAF\xE3\x81\x84\xE3\x80\x8D\xE3\x81\xA8\xE8\xA8\x80\xE3\x81\xA3\xE3\x81\x9F\xE3\x80\x82";
const std::string kUtf16(reinterpret_cast<const char*>(L"\u300C\u306F\u3044\u300D\u3068\u8A00\u3063\u305F\u3002"), 18);

TEST_F(Decoding, EveryPositionOfTheCharacterCodeBox) {
  const struct { const std::string* bytes; int position; } cases[] = {
      {&kSjis, 0}, {&kEuc, 0}, {&kUtf8, 0}, {&kUtf16, 0},
      {&kSjis, 1}, {&kEuc, 2}, {&kUtf8, 3}, {&kUtf16, 4}, {&kSjis, -1},
  };
  for (const auto& c : cases) {
    Select(CharCodeCombo, c.position);
    const DecodedText d = DecodeTextFile(MainWindow, TempFile("decode.txt", *c.bytes));
    EXPECT_EQ(d.status, DecodeStatus::Ok);
    EXPECT_EQ(d.text, kSpoken) << "position " << c.position;
    EXPECT_FALSE(d.xml);
  }
  Select(CharCodeCombo, 1);  // an explicit choice is trusted: UTF-16 as Shift_JIS stops at a zero
  EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("decode.txt", std::string("A\0B\0", 4))).text, L"A");
  Select(CharCodeCombo, 0);
  const DecodedText empty = DecodeTextFile(MainWindow, TempFile("empty.txt", ""));
  EXPECT_EQ(empty.status, DecodeStatus::Ok);
  EXPECT_EQ(empty.text, L"");
}

TEST_F(Decoding, RichTextThroughTheControl) {
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par x\\tab y\\par}";
  for (int position = 0; position <= 3; ++position) {
    Select(CharCodeCombo, position);
    EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("rich.rtf", rtf)).text, L"\u3042\r\nx\ty") << position;
  }
}

// Writers escape only the bytes of 0x80 and above: シフト comes as \'83V\'83t\'83g, and 表
// with its trail an escaped backslash. The control and the portable converter agree.
TEST_F(Decoding, RichTextWithLiteralTrailBytes) {
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}"
                          "\\f0 \\'83V\\'83t\\'83g\\'95\\\\\\par}";
  const std::wstring expected = L"\u30B7\u30D5\u30C8\u8868";
  EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("split.rtf", rtf)).text, expected);
  const std::u16string portable = text::DecodeFileBytes(rtf, text::kCharCodeAuto, std::nullopt);
  EXPECT_EQ(std::wstring(portable.begin(), portable.end()), expected);
}

// A character code page 932 lacks is never a spoken "?": spaces are spaces, a best fit is
// taken, the rest (an emoji) is carried to the voice; alike through the control, the
// portable converter and the plain-text code pages.
TEST_F(Decoding, CharactersOutside932AreNeverAQuestionMark) {
  const std::wstring expected = L"a b cafe\xD83D\xDE00!";
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg932 a\\~b\\u8195?cafe\\u-10179?\\u-8704?!}";
  EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("outside.rtf", rtf)).text, expected);
  const std::u16string portable = text::DecodeFileBytes(rtf, text::kCharCodeAuto, std::nullopt);
  EXPECT_EQ(std::wstring(portable.begin(), portable.end()), expected);
  const std::wstring wide = L"a\u00A0b\u2003caf\u00E9\xD83D\xDE00!";
  const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  const std::string utf8 = "a\xC2\xA0" "b\xE2\x80\x83" "caf\xC3\xA9\xF0\x9F\x98\x80!";
  const struct { const std::string* bytes; int position; } cases[] = {{&utf16, 4}, {&utf8, 3}, {&utf8, 0}};
  for (const auto& c : cases) {
    Select(CharCodeCombo, c.position);
    EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("outside.txt", *c.bytes)).text, expected) << c.position;
  }
}

// 𠮷田農園 (U+20BB7, beyond code page 932) reaches the voice as the text says it, from UTF-8
// by detection or by choice, from UTF-16 and from rich text through the control.
TEST_F(Decoding, CharactersBeyond932ReachTheVoice) {
  const std::wstring name = L"\xD842\xDFB7\u7530\u8FB2\u5712";
  const std::string utf8 = "\xF0\xA0\xAE\xB7\xE7\x94\xB0\xE8\xBE\xB2\xE5\x9C\x92";
  const std::string utf16(reinterpret_cast<const char*>(name.data()), name.size() * 2);
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg932 \\u-10174?\\u-8265?\\'93\\'63\\'94\\'5f\\'89\\'80}";
  const struct { const std::string* bytes; int position; } cases[] = {{&utf8, 0}, {&utf8, 3}, {&utf16, 4}, {&rtf, 0}};
  for (const auto& c : cases) {
    Select(CharCodeCombo, c.position);
    const DecodedText d = DecodeTextFile(MainWindow, TempFile("beyond.txt", *c.bytes));
    EXPECT_EQ(d.status, DecodeStatus::Ok);
    EXPECT_EQ(d.text, name) << c.position;
  }
}

// Far beyond the control's default limit of 32,767 characters.
TEST_F(Decoding, LongRichTextIsWhole) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg932 ";
  for (int i = 0; i < 100000; ++i) rtf += "\\'82\\'a0";
  rtf += "\\par x}";
  const DecodedText d = DecodeTextFile(MainWindow, TempFile("long.rtf", rtf));
  ASSERT_EQ(d.text.size(), 100003u);
  EXPECT_EQ(d.text.substr(99998), L"\u3042\u3042\r\nx");
}

TEST_F(Decoding, Voice2MarkupWhenOn) {
  Voice2("Microsoft Haruka Desktop - Japanese", 10, 10, 12);
  const DecodedText d = DecodeTextFile(MainWindow, TempFile("decode.txt", kSjis + "<&>"));
  EXPECT_TRUE(d.xml);
  EXPECT_EQ(d.text, L"<voice required=\"Name=Microsoft Haruka Desktop\"><volume level=\"50\"><rate absspeed=\"0\">"
                    L"<pitch absmiddle=\"2\">\u306F\u3044</pitch></rate></volume></voice>"
                    L"\u3068\u8A00\u3063\u305F\u3002&lt;&amp;&gt;");
  // Without a selected voice the first listed one is named.
  Select(Voice2NameCombo, -1);
  EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("decode.txt", kSjis)).text.substr(0, 48),
            L"<voice required=\"Name=Microsoft Haruka Desktop\">");
  // With no voice listed at all, the name is empty: the engine keeps the current voice.
  Voice2(nullptr, 10, 10, 10);
  EXPECT_EQ(DecodeTextFile(MainWindow, TempFile("decode.txt", kSjis)).text.substr(0, 25),
            L"<voice required=\"Name=\"><");
}

TEST_F(Decoding, LargeFileDenseInBracketsIsWhole) {
  std::string big;
  const std::string pair = "\x81\x75\x82\xA0\x81\x76";  // 「あ」
  while (big.size() < 10u * 1024 * 1024) big += pair;
  Voice2("V", 20, 10, 10);
  const DecodedText d = DecodeTextFile(MainWindow, TempFile("big.txt", big));
  ASSERT_EQ(d.status, DecodeStatus::Ok);
  const std::wstring unit = L"<voice required=\"Name=V\"><volume level=\"100\"><rate absspeed=\"0\"><pitch absmiddle=\"0\">"
                            L"\u3042</pitch></rate></volume></voice>";
  EXPECT_EQ(d.text.size(), unit.size() * (big.size() / pair.size()));
  EXPECT_EQ(d.text.substr(d.text.size() - unit.size()), unit);
}

TEST_F(Decoding, UnreadableSourcesSayWhy) {
  const DecodedText missing = DecodeTextFile(MainWindow, "Z:\\no\\such\\file.txt");
  EXPECT_EQ(missing.status, DecodeStatus::CannotOpen);
  EXPECT_TRUE(missing.text.empty());
  EXPECT_NE(missing.error, 0u);
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  EXPECT_NE(DecodeTextFile(MainWindow, dir).status, DecodeStatus::Ok);  // a folder
}

TEST_F(Decoding, ClipboardTextIsDetectedAndNeverRich) {
  Select(CharCodeCombo, 4);  // not consulted
  SetWindowTextA(ClipboardEdit, kSjis.c_str());
  EXPECT_EQ(DecodeClipboardText(MainWindow).text, kSpoken);
  SetWindowTextA(ClipboardEdit, "{\\rtf1 x}");
  EXPECT_EQ(DecodeClipboardText(MainWindow).text, L"{\\rtf1 x}");
  SetWindowTextA(ClipboardEdit, kEuc.c_str());
  EXPECT_EQ(DecodeClipboardText(MainWindow).text, kSpoken);
}

// Puts blocks on the clipboard in the given order, as an owner does.
void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& blocks) {
  ASSERT_TRUE(OpenClipboard(MainWindow));
  EmptyClipboard();
  for (const auto& [format, bytes] : blocks) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 2);
    char* p = static_cast<char*>(GlobalLock(block));
    memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = p[bytes.size() + 1] = 0;
    GlobalUnlock(block);
    SetClipboardData(format, block);
  }
  CloseClipboard();
}

std::string Utf16Block(const std::wstring& w) { return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2); }

// Unicode text on the clipboard meets the same rule as a file's (no "?" where the system's
// ANSI copy has one, 𠮷 and an emoji carried to the voice); text put there as ANSI keeps
// its bytes for the detection.
TEST_F(Decoding, ClipboardUnicodeTextByTheSameRule) {
  const struct { const char* what; std::vector<std::pair<UINT, std::string>> blocks; std::wstring spoken; } cases[] = {
      {"Unicode only", {{CF_UNICODETEXT, Utf16Block(L"a\u00A0b\xD83D\xDE00\xD842\xDFB7\u300Cx\u300D")}},
       L"a b\xD83D\xDE00\xD842\xDFB7\u300Cx\u300D"},
      // EUC-JP: Wine's edit control keeps its text as UTF-16, so UTF-8 bytes, which are no
      // code page 932 text, do not survive ClipboardEdit there.
      {"ANSI only, EUC-JP bytes", {{CF_TEXT, kEuc}}, kSpoken},
      {"ANSI put first, then Unicode", {{CF_TEXT, kEuc}, {CF_UNICODETEXT, Utf16Block(L"x")}}, kSpoken},
      {"Unicode put first, then ANSI", {{CF_UNICODETEXT, Utf16Block(kSpoken)}, {CF_TEXT, "x"}}, kSpoken},
  };
  for (const auto& c : cases) {
    PutOnClipboard(c.blocks);
    ASSERT_EQ(LoadClipboardText(ClipboardEdit), 1) << c.what;
    EXPECT_EQ(DecodeClipboardText(MainWindow).text, c.spoken) << c.what;
  }
}

// As the recording job does it: a worker decodes while this thread serves its messages.
TEST_F(Decoding, FromAWorkerThread) {
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par}";
  const std::string path = TempFile("worker.rtf", rtf);
  DecodedText result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = DecodeTextFile(MainWindow, path);
    done = true;
  });
  while (!done) {
    Pump();
    Sleep(1);
  }
  worker.join();
  EXPECT_EQ(result.text, L"\u3042");
}

}  // namespace
