// The audio clips of a talking book's SMIL file, read as a player reads them, for the tests
// that check a book against its audio.
#pragma once
#include <regex>
#include <string>
#include <vector>

namespace testfiles {

struct BookClip {
  std::string audio;
  double begin = 0, end = 0;  // seconds
};

// In the file's order.
inline std::vector<BookClip> BookClipsOf(const std::string& smil) {
  std::vector<BookClip> out;
  const std::regex clip("<audio src=\"([^\"]+)\" clip-begin=\"npt=([0-9.]+)s\" clip-end=\"npt=([0-9.]+)s\"");
  for (auto it = std::sregex_iterator(smil.begin(), smil.end(), clip); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[1], std::stod((*it)[2]), std::stod((*it)[3])});
  return out;
}

}  // namespace testfiles
