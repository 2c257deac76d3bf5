// Writes a talking book through the program's own writer, with real audio behind it, so that a
// player can be pointed at it: `daisy_sample_book FOLDER < TABLE`.
//
// TABLE has one line a section, the book's title first:
//   LEVEL <tab> HEADING <tab> AUDIO-FILE <tab> SECONDS [SECONDS...]
// Each length is one sentence's clip, the first being the heading as read aloud; a file's clips
// follow each other in table order from its start, and the file is exactly as long as they are
// together. The audio is a quiet tone, 16-bit PCM mono at 22050 Hz; lengths are taken to the
// nearest sample.
#include "audio.h"
#include "daisy_book.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace daisy = recording::daisy;

constexpr std::uint32_t kRate = 22050;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// Samples of a tone at a level that a listener checking a player by ear would not mind.
std::vector<float> Tone(std::int64_t samples) {
  std::vector<float> out(static_cast<std::size_t>(samples));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate));
  return out;
}

bool Fail(const std::string& why) {
  std::cerr << "daisy_sample_book: " << why << "\n";
  return false;
}

bool Run(const std::filesystem::path& folder, std::istream& table) {
  std::vector<daisy::Section> sections;
  std::vector<std::string> fileOrder;
  std::map<std::string, std::int64_t> samplesOf;  // per file, so far
  std::string line;
  for (int number = 1; std::getline(table, line); ++number) {
    if (line.empty()) continue;
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 4) return Fail("line " + std::to_string(number) + " has " + std::to_string(f.size()) + " fields, not 4");
    daisy::Section section;
    section.level = std::atoi(f[0].c_str());
    section.heading = f[1];
    const std::string& file = f[2];
    if (!samplesOf.count(file)) fileOrder.push_back(file);
    std::int64_t& at = samplesOf[file];
    std::istringstream lengths(f[3]);
    double seconds = 0;
    for (int k = 0; lengths >> seconds; ++k) {
      const std::int64_t begin = at;
      at += std::llround(seconds * kRate);
      const std::string text = k == 0 ? f[1] : u8"本文、その" + std::to_string(k) + u8"。";
      section.sentences.push_back({text, {file, static_cast<double>(begin) / kRate, static_cast<double>(at) / kRate}});
    }
    if (section.sentences.empty()) return Fail("line " + std::to_string(number) + " gives no sentence length");
    sections.push_back(std::move(section));
  }
  if (sections.empty()) return Fail("the table is empty");

  std::vector<daisy::AudioFile> audio;
  for (const std::string& name : fileOrder) audio.push_back({name, static_cast<double>(samplesOf[name]) / kRate});
  daisy::BookInfo info;
  info.title = sections[0].heading;
  info.identifier = "recitara-sample-0001";
  info.date = "2027-01-03";
  info.publisher = "Harrowfen";
  info.generator = "Recitara sample book";
  info.narrator = "tone";
  std::string error;
  const std::vector<daisy::BookFile> files = daisy::WriteBook(info, sections, audio, &error);
  if (files.empty()) return Fail("the writer refused the book: " + error);

  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return Fail("cannot make " + folder.string() + ": " + made.message());
  const auto save = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush()) || Fail("cannot write " + (folder / name).string());
  };
  for (const daisy::BookFile& file : files)
    if (!save(file.name, file.bytes)) return false;
  const sapi::PcmFormat format{kRate, 16, 1};
  for (const std::string& name : fileOrder) {
    const std::vector<std::uint8_t> samples = sapi::EncodePcm(Tone(samplesOf[name]), format);
    std::vector<std::uint8_t> wav = sapi::WavHeader(format, static_cast<std::uint32_t>(samples.size()));
    wav.insert(wav.end(), samples.begin(), samples.end());
    if (!save(name, std::string(wav.begin(), wav.end()))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: daisy_sample_book FOLDER < TABLE\n";
    return 2;
  }
  return Run(argv[1], std::cin) ? 0 : 1;
}
