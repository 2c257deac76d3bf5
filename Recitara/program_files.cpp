#include "program_files.h"

#include "win_text.h"

std::string ExecutableFolder() {
  const std::string file = wintext::ModuleFileName(nullptr).value_or(std::string());
  const std::size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

HMODULE LoadProgramLibrary(const char* fileName) {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return nullptr;
  // Its own dependencies are looked for beside it too, not in the current directory.
  return LoadLibraryExA((folder + "\\" + fileName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void RemoveCurrentDirectoryFromLibrarySearch() {
  // A DLL directory takes the current directory's place in the search. The empty one would
  // say "none" on Windows, but Wine 8 takes it for no DLL directory at all and keeps the
  // current directory; the program's own folder, searched first anyway, serves on both.
  SetDllDirectoryA(ExecutableFolder().c_str());
}
