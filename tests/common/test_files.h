// Reading a file whole, as the tests compare what the program wrote or read their data.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <iterator>
#endif

namespace testfiles {

#ifdef _WIN32
// Shares every access, so that a file the program or a stand-in still holds open (a log, a
// recording) can be read.
template <typename Open>
std::string ReadWholeFileWith(Open open) {
  std::string bytes;
  const HANDLE file = open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  return ReadWholeFileWith([&](DWORD access, DWORD share) {
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  });
}
inline std::string ReadWholeFile(const std::wstring& path) {
  return ReadWholeFileWith([&](DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  });
}
#else
// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
#endif

// The .txt files of a folder in name order; none when there is no such folder.
inline std::vector<std::filesystem::path> TextFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace testfiles
