// HFFile.dll's exports under Wine: file handles and their modes, raw reads and writes,
// the dialogs' cancel path, and URLs served by a small HTTP server on 127.0.0.1.
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hffile.h"
#include "window_class.h"

namespace {

std::string TempPath(const char* name) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

struct FileCase : ::testing::Test {
  std::string path = TempPath("hffile_test.bin");
  void SetUp() override { DeleteFileA(path.c_str()); }
  void TearDown() override { DeleteFileA(path.c_str()); }
};

TEST_F(FileCase, ModesCreateOpenAndEmpty) {
  HANDLE h = nullptr;
  ASSERT_EQ(CreateFileHandle(&h, path.c_str(), 3), 0);  // mode 3: existing files only
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);

  ASSERT_EQ(CreateFileHandle(&h, path.c_str(), 1), 1);  // mode 1: a new file
  EXPECT_EQ(WriteFileData(h, "hello", 5), 1);
  CloseHandle(h);
  EXPECT_EQ(CreateFileHandle(&h, path.c_str(), 1), 0);  // ... fails when it exists

  ASSERT_EQ(CreateFileHandle(&h, path.c_str(), 3), 1);
  char buf[16] = "xxxxxxxxxxxxxxx";
  EXPECT_EQ(ReadFileData(h, buf, 5), 1);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(ReadFileData(h, buf, 5), 1);  // at the end: 1, buffer left as it was
  EXPECT_EQ(std::string(buf, 5), "hello");
  // Others may read the file but not write it while the handle is open.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  CloseHandle(h);

  ASSERT_EQ(CreateFileHandle(&h, path.c_str(), 2), 1);  // mode 2 empties an existing file
  LARGE_INTEGER size{};
  GetFileSizeEx(h, &size);
  EXPECT_EQ(size.QuadPart, 0);
  CloseHandle(h);
}

TEST_F(FileCase, UnknownModeOpensNothing) {
  HANDLE h = INVALID_HANDLE_VALUE;
  EXPECT_EQ(CreateFileHandle(&h, path.c_str(), 4), 0);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Cancels the first dialog with the given title that appears.
void CancelDialogWhenShown(const wchar_t* title, std::atomic<bool>& done) {
  for (int i = 0; i < 200 && !done; ++i) {
    if (HWND w = FindWindowW(nullptr, title)) { PostMessageW(w, WM_COMMAND, IDCANCEL, 0); return; }
    Sleep(50);
  }
}

TEST(Dialogs, CancelReturnsZeroAndLeavesBuffers) {
  std::vector<char> file(HFFILE_OPEN_BUFFER_SIZE, 'f'), title(HFFILE_PATH_BUFFER_SIZE, 't');
  std::atomic<bool> done{false};
  std::thread canceller(CancelDialogWhenShown, L"\u30D5\u30A1\u30A4\u30EB\u3092\u958B\u304F", std::ref(done));
  EXPECT_EQ(OpenFileDialog(nullptr, file.data(), title.data(), 1), 0);
  done = true;
  canceller.join();
  EXPECT_EQ(file[0], 'f');
  EXPECT_EQ(title[0], 't');

  std::vector<char> save(HFFILE_PATH_BUFFER_SIZE, 's');
  done = false;
  std::thread canceller2(CancelDialogWhenShown, L"\u540D\u524D\u3092\u4ED8\u3051\u3066\u4FDD\u5B58", std::ref(done));
  EXPECT_EQ(SaveFileDialog(nullptr, save.data(), 2), 0);
  done = true;
  canceller2.join();
  EXPECT_EQ(save[0], 's');
}

// The file-name box of a dialog: an edit control with the box's identifier (inside a
// combo box in explorer-style dialogs).
BOOL CALLBACK FindFileNameEdit(HWND child, LPARAM lParam) {
  const int id = GetDlgCtrlID(child);
  if (lstrcmpiA(testwindows::ClassOf(child).c_str(), "Edit") == 0 && (id == 0x47C || id == 0x480)) {
    *reinterpret_cast<HWND*>(lParam) = child;
    return FALSE;
  }
  return TRUE;
}

HWND FileNameEdit(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(dialog, FindFileNameEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Types a name into the first dialog with the given title and presses its OK button;
// remembers the name the dialog started with. A dialog that stays open is cancelled, so a
// failing case cannot hang the run.
void TypeNameWhenShown(const wchar_t* title, const char* name, std::string& startedWith, std::atomic<bool>& done) {
  for (int i = 0; i < 200 && !done; ++i) {
    if (HWND w = FindWindowW(nullptr, title)) {
      Sleep(300);  // let the dialog fill its controls
      char text[MAX_PATH] = {};
      if (HWND edit = FileNameEdit(w)) {
        GetWindowTextA(edit, text, MAX_PATH);
        SetWindowTextA(edit, name);
      }
      startedWith = text;
      PostMessageW(w, WM_COMMAND, IDOK, 0);
      for (int k = 0; k < 60 && !done; ++k) Sleep(50);
      if (!done && IsWindow(w)) {
        if (HWND box = GetLastActivePopup(w); box && box != w) PostMessageW(box, WM_CLOSE, 0, 0);
        Sleep(200);
        PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
      }
      return;
    }
    Sleep(50);
  }
}

struct DialogCase : ::testing::Test {
  std::string dir, previous;
  void SetUp() override {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    previous = cwd;
    dir = TempPath("");
    SetCurrentDirectoryA(dir.c_str());  // the dialogs open in the current folder
    std::ofstream(dir + "hffile_pick.txt") << "x";
    std::ofstream(dir + "hffile_pick.wav") << "x";
  }
  void TearDown() override {
    SetCurrentDirectoryA(previous.c_str());
    DeleteFileA((dir + "hffile_pick.txt").c_str());
    DeleteFileA((dir + "hffile_pick.wav").c_str());
  }
  static std::string Name(const char* path) {
    const std::string p = path;
    return p.substr(p.find_last_of("\\/") + 1);
  }
};

const wchar_t kOpenTitle[] = L"\u30D5\u30A1\u30A4\u30EB\u3092\u958B\u304F";
const wchar_t kSaveTitle[] = L"\u540D\u524D\u3092\u4ED8\u3051\u3066\u4FDD\u5B58";

// The open dialog under Wine checks that a typed name exists before it adds the default
// extension (Windows adds it first), so the open cases type whole names; the save dialog
// shows the default extension being added.
TEST_F(DialogCase, TypedNamesAreTakenRememberedAndGetTheDefaultExtension) {
  std::vector<char> file(HFFILE_OPEN_BUFFER_SIZE), title(HFFILE_PATH_BUFFER_SIZE);
  std::string startedWith;
  std::atomic<bool> done{false};
  std::thread typist(TypeNameWhenShown, kOpenTitle, "hffile_pick.txt", std::ref(startedWith), std::ref(done));
  EXPECT_EQ(OpenFileDialog(nullptr, file.data(), title.data(), 1), 1);
  done = true;
  typist.join();
  EXPECT_EQ(Name(file.data()), "hffile_pick.txt");
  EXPECT_STREQ(title.data(), "hffile_pick.txt");

  // The next open dialog starts with the name the last one left.
  done = false;
  std::thread typist2(TypeNameWhenShown, kOpenTitle, "hffile_pick.wav", std::ref(startedWith), std::ref(done));
  EXPECT_EQ(OpenFileDialog(nullptr, file.data(), title.data(), 2), 1);
  done = true;
  typist2.join();
  EXPECT_NE(startedWith.find("hffile_pick.txt"), std::string::npos) << startedWith;
  EXPECT_EQ(Name(file.data()), "hffile_pick.wav");

  std::vector<char> save(HFFILE_PATH_BUFFER_SIZE);
  done = false;
  std::thread typist3(TypeNameWhenShown, kSaveTitle, "hffile_pick", std::ref(startedWith), std::ref(done));
  EXPECT_EQ(SaveFileDialog(nullptr, save.data(), 2), 1);
  done = true;
  typist3.join();
  EXPECT_EQ(Name(save.data()), "hffile_pick.wav");
}

// A one-connection-at-a-time HTTP server on 127.0.0.1 with three resources.
class HttpServer {
public:
  HttpServer() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listener_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpServer() {
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }
  std::wstring Url(const wchar_t* path) const { return L"http://127.0.0.1:" + std::to_wstring(port_) + path; }

private:
  void Serve() {
    for (;;) {
      SOCKET c = accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) return;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      std::string body, status = "200 OK";
      if (request.rfind("GET /hello ", 0) == 0) body = "Hello, version 1.2";
      else if (request.rfind("GET /zero ", 0) == 0) body = std::string("ab\0cd", 5);
      else if (request.rfind("GET /empty ", 0) == 0) body = "";
      else status = "404 Not Found", body = "missing";
      const std::string response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                   "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + body;
      send(c, response.data(), static_cast<int>(response.size()), 0);
      shutdown(c, SD_SEND);
      closesocket(c);
    }
  }
  SOCKET listener_;
  unsigned short port_ = 0;
  std::thread thread_;
};

TEST(Internet, FileAndSizeFromALocalServer) {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    HttpServer server;
    EXPECT_EQ(GetInternetFileSize(server.Url(L"/hello").c_str()), 18);
    std::vector<char> dest(64, 'x');
    ASSERT_EQ(GetInternetFile(server.Url(L"/hello").c_str(), dest.data()), 1);
    EXPECT_STREQ(dest.data(), "Hello, version 1.2");
    std::fill(dest.begin(), dest.end(), 'x');
    ASSERT_EQ(GetInternetFile(server.Url(L"/zero").c_str(), dest.data()), 1);
    EXPECT_STREQ(dest.data(), "ab");  // the content ends at its zero byte
    std::fill(dest.begin(), dest.end(), 'x');
    ASSERT_EQ(GetInternetFile(server.Url(L"/empty").c_str(), dest.data()), 1);
    EXPECT_STREQ(dest.data(), "");
    EXPECT_EQ(GetInternetFileSize(L"not a url at all"), -1);
    EXPECT_EQ(GetInternetFile(L"not a url at all", dest.data()), 0);
  }
  if (SUCCEEDED(hr)) CoUninitialize();
}

}  // namespace
