// The Aozora Bunko works the text benchmarks run on: the longest real work, and the works
// one after another to 10 MB, each with its explanation block and without its colophon (as
// the figures before were measured). Empty when the works are not there.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace benchtexts {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const std::filesystem::path kWorks = std::filesystem::path(RECITARA_AOZORA_DIR) / "works";

inline const std::string& LongestWork() {
  static const std::string text = ReadFile(kWorks / "08-kyoka-koya-hijiri.txt");
  return text;
}

inline const std::string& TenMegabytesOfWorks() {
  static const std::string text = [] {
    std::string all, out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kWorks, error)) {
      const std::string work = ReadFile(entry.path());
      all.append(work, 0, work.find("\r\n\x92\xEA\x96\x7B\x81\x46"));  // 底本：
    }
    if (all.empty()) return out;
    while (out.size() < 10u * 1024 * 1024) out += all;
    return out;
  }();
  return text;
}

}  // namespace benchtexts
