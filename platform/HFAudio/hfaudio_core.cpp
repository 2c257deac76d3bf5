#include "hfaudio_core.h"

namespace hfaudio {
namespace {

std::uint32_t Le32(std::string_view s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
std::uint16_t Le16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

}  // namespace

std::optional<WavInfo> ParseWavHeader(std::string_view head, std::uint64_t fileSize, std::string& error) {
  if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  WavInfo info;
  bool haveFormat = false;
  // Positions are 64-bit: a chunk size near 4 GiB added to a 32-bit position wraps around
  // and sends the walk back to where it was, for ever.
  std::uint64_t at = 12;
  while (at + 8 <= head.size()) {
    const std::string_view id = head.substr(static_cast<std::size_t>(at), 4);
    const std::uint32_t size = Le32(head, static_cast<std::size_t>(at) + 4);
    const std::uint64_t body = at + 8;
    if (id == "data") {
      if (!haveFormat) break;
      info.dataOffset = body;
      // An unfinished recording's data chunk may claim more than the file holds.
      const std::uint64_t available = fileSize > body ? fileSize - body : 0;
      info.dataSize = size < available ? size : available;
      info.dataSize -= info.dataSize % info.blockAlign;
      return info;
    }
    const std::uint64_t next = body + size + (size & 1);
    if (next > fileSize) {
      // Any other chunk that claims more than the file holds is broken, and nothing can follow it.
      error = "chunk \"" + std::string(id) + "\" runs past the end of the file";
      return std::nullopt;
    }
    if (id == "fmt ") {
      if (size < 16 || body + 16 > head.size()) break;
      const std::size_t b = static_cast<std::size_t>(body);
      const std::uint16_t tag = Le16(head, b);
      info.channels = Le16(head, b + 2);
      info.sampleRate = Le32(head, b + 4);
      info.blockAlign = Le16(head, b + 12);
      info.bitsPerSample = Le16(head, b + 14);
      // WAVE_FORMAT_EXTENSIBLE carries PCM too; its sub-format is not looked into.
      if (tag != 1 && tag != 0xFFFE) {
        error = "not PCM samples (format tag " + std::to_string(tag) + ")";
        return std::nullopt;
      }
      if ((info.bitsPerSample != 8 && info.bitsPerSample != 16) || info.channels < 1 || info.channels > 2 ||
          info.sampleRate == 0 || info.blockAlign != info.channels * (info.bitsPerSample / 8)) {
        error = "unsupported PCM format";
        return std::nullopt;
      }
      haveFormat = true;
    }
    at = next;
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return std::nullopt;
}

std::string QuoteArgument(std::string_view argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string HostLameCommand(std::string_view wavUnixPath, std::string_view outputUnixPath,
                            std::string_view statusUnixPath, std::string_view leaseUnixPath) {
  // The watcher polls: a host shell has no way to wait for a file to go. Once LAME has ended
  // the watcher is ended first, lest it signal a process id that was handed on. The shell's
  // word on an encoder it ended would only reach the program's console.
  const std::string script =
      "\"${HFAUDIO_LAME:-lame}\" --quiet -b " + std::to_string(kBitRateKbps) +
      " \"$1\" \"$2\" & encoder=$!; "
      "(while [ -e \"$4\" ]; do sleep 0.2; done; kill $encoder 2>/dev/null) & watcher=$!; "
      "{ wait $encoder; } 2>/dev/null; code=$?; kill $watcher 2>/dev/null; "
      "printf '%s\\n' $code > \"$3\"; "
      "while [ -e \"$4\" ]; do sleep 0.2; done; rm -f \"$2\" \"$3\"";
  return "/bin/sh -c " + QuoteArgument(script) + " hfaudio " + QuoteArgument(wavUnixPath) + " " +
         QuoteArgument(outputUnixPath) + " " + QuoteArgument(statusUnixPath) + " " + QuoteArgument(leaseUnixPath);
}

std::optional<int> ParseStatus(std::string_view content) {
  const std::size_t end = content.find('\n');
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (content[i] < '0' || content[i] > '9') return std::nullopt;
    value = value * 10 + (content[i] - '0');
    if (value > 100000) return std::nullopt;
  }
  return value;
}

}  // namespace hfaudio
