#include "recording/dictionary_store.h"

#include <windows.h>

#include <new>
#include <optional>
#include <utility>

#include "app_state.h"
#include "scoped_win.h"

std::string DictionaryFilePath() { return DataFolder + "\\dictionary.txt"; }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  scoped::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  // One read moves at most 4 GB - 1 bytes; no word list comes near it.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart >= 0xFFFFFFFFLL) return false;
  try {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD got = 0;
  if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                         got != bytes.size())) {
    bytes.clear();
    return false;
  }
  return true;
}

DictionaryLoad LoadUserDictionary(text::UserDictionary& dictionary) {
  dictionary = text::UserDictionary();
  const std::string path = DictionaryFilePath();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    const DWORD error = GetLastError();
    const bool none = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
                      (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
    return none ? DictionaryLoad::kRead : DictionaryLoad::kCannotRead;
  }
  std::optional<text::UserDictionary> read = text::UserDictionary::FromFileBytes(bytes);
  if (!read) return DictionaryLoad::kUnknownEncoding;
  dictionary = std::move(*read);
  return DictionaryLoad::kRead;
}

bool SaveUserDictionary(const text::UserDictionary& dictionary) {
  const std::string path = DictionaryFilePath();
  const std::string temporary = path + ".tmp";
  const std::string bytes = dictionary.ToFileBytes();
  {
    scoped::FileHandle file(
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool whole = bytes.empty() || (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                   &written, nullptr) &&
                                         written == bytes.size());
    // On disk before the rename, so the name never points at a file still in the cache.
    if (!whole || !FlushFileBuffers(file.get())) {
      file.reset();
      DeleteFileA(temporary.c_str());
      return false;
    }
  }
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

text::DictionaryMatcher LoadDictionaryMatcher() {
  try {
    text::UserDictionary dictionary;
    LoadUserDictionary(dictionary);
    if (dictionary.empty()) return text::DictionaryMatcher();
    return text::DictionaryMatcher(dictionary);
  } catch (const std::bad_alloc&) {
    // The recording goes on as the text stands rather than not at all.
    return text::DictionaryMatcher();
  }
}
