// The decisions of the speech library that need no Windows: speak-flag tables, the
// recording format codes and the wave format of a SAPI stream-format number.
// Portable, unit-tested natively and compiled into HFSpeech.dll.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace hfspeech {

// SAPI speak flags, with their published values.
constexpr uint32_t kSpeakAsync = 1;
constexpr uint32_t kSpeakPurgeBeforeSpeak = 2;
constexpr uint32_t kSpeakIsFilename = 4;
constexpr uint32_t kSpeakIsXml = 8;
constexpr uint32_t kSpeakIsNotXml = 16;
constexpr uint32_t kSpeakPersistXml = 32;

// Text that is not given as markup is said as it stands. Without an explicit "not markup"
// SAPI takes any text that begins with "<" as markup, so a source file or clipboard text
// beginning with a tag could mute, speed up or replace the voice of the whole recording.
inline uint32_t MarkupFlag(int xml_flag) { return xml_flag == 1 ? kSpeakIsXml : kSpeakIsNotXml; }

// PlaySAPI: the file flag is a truth value; the wait and XML flags act only for the value 1.
// Speaking a file always waits.
inline uint32_t PlayFlags(int file_flag, int wait_flag, int xml_flag) {
  uint32_t xml = MarkupFlag(xml_flag);
  if (file_flag != 0) return kSpeakIsFilename | xml;
  return xml | (wait_flag == 1 ? 0u : kSpeakAsync);
}

// RecSAPI returns only when the whole text is in the file; it speaks asynchronously and
// waits, so that it can note how far the voice has got meanwhile.
inline uint32_t RecordFlags(int file_flag, int xml_flag) {
  return (file_flag != 0 ? kSpeakIsFilename : 0u) | MarkupFlag(xml_flag);
}

// What RecExSAPI returns: the whole text is in the file; it could not all be written (no
// voice, no file, or the stream refused to grow: the file holds what was spoken); the stop
// event ended the speaking (the file holds what was spoken up to then).
constexpr int kRecIncomplete = 0;
constexpr int kRecComplete = 1;
constexpr int kRecStopped = 2;

// The flags of the persistent pitch markup.
constexpr uint32_t kPitchMarkupFlags = kSpeakIsXml | kSpeakPersistXml;

// Recording format code 1..24 to SAPI's stream-format number (codes 1-8: 4-11, 9-16: 16-23,
// 17-24: 32-39); 0 for a code that names no format.
inline int StreamFormatOfCode(int code) {
  if (code >= 1 && code <= 8) return code + 3;
  if (code >= 9 && code <= 16) return code + 7;
  if (code >= 17 && code <= 24) return code + 15;
  return 0;
}

// The fields of an 18-byte WAVEFORMATEX.
struct WaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
};

// The standard conversion of SAPI's PCM stream-format numbers 4..39: bit 0 of (number - 4)
// is stereo, bit 1 is 16-bit, bits 2.. index the rate table. False for any other number.
inline bool PcmFormatOfStreamFormat(int number, WaveFormat& out) {
  static const uint32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  if (number < 4 || number > 39) return false;
  const int n = number - 4;
  const bool stereo = n & 1;
  const bool sixteen = n & 2;
  const int index = n >> 2;
  out = WaveFormat{};
  out.format_tag = 1;
  out.channels = stereo ? 2 : 1;
  out.block_align = out.channels;
  out.bits_per_sample = 8;
  if (sixteen) {
    out.bits_per_sample = 16;
    out.block_align = static_cast<uint16_t>(out.block_align * 2);
  }
  out.samples_per_sec = index < 9 ? kRates[index] : 8000;
  out.avg_bytes_per_sec = out.samples_per_sec * out.block_align;
  out.extra_size = 0;
  return true;
}

// Name of the token value that holds the description in a language: the language id in
// lower-case hexadecimal without leading zeros (0x0411 -> "411", 0x040C -> "40c").
inline std::u16string LanguageValueName(uint16_t language) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[language & 0xF]);
    language = static_cast<uint16_t>(language >> 4);
  } while (language);
  return out;
}

// The index that a bookmark's name gives it among the caller's `capacity` places: the name
// must be exactly the decimal form of a number in 0..capacity-1 (no sign, no white space, no
// leading zero); -1 for any other name, whatever SAPI's own number for it would be.
inline int MarkIndex(std::u16string_view name, int capacity) {
  if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == u'0')) return -1;
  int64_t v = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v < capacity ? static_cast<int>(v) : -1;
}

// The persistent pitch markup for a pitch value: every int fits.
inline std::u16string PitchMarkup(int pitch) {
  std::string digits = std::to_string(pitch);
  std::u16string out = u"<pitch middle=\"";
  out.append(digits.begin(), digits.end());
  out += u"\"/>";
  return out;
}

}  // namespace hfspeech
