// Feeds every file of the given folders (and files) once to a fuzz target, without libFuzzer:
// for builds that have none, such as the 32-bit one. The target aborts on what it finds, and
// the sanitizers report before that; the exit code is that of the first failure.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// LeakSanitizer stops the process's threads through ptrace at exit, which qemu-user does not
// offer: the 32-bit replay hung there for minutes. Leaks are the 64-bit fuzzing's to find.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

void Feed(const std::filesystem::path& file) {
  // Exactly the file's size on the heap, so that AddressSanitizer sees a read past it; read in
  // one piece, since a buffer grown byte by byte leaves large holes in a 32-bit address space.
  std::error_code error;
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(file, error));
  std::vector<std::uint8_t> exact(error ? 0 : size);
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(exact.data()), static_cast<std::streamsize>(exact.size()));
  exact.resize(static_cast<std::size_t>(in.gcount()));
  LLVMFuzzerTestOneInput(exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // The name first, so that a crash report says which input it was.
    std::fprintf(stderr, "%s\n", file.c_str());
    Feed(file);
  }
  std::printf("%zu inputs replayed\n", files.size());
  return 0;
}
