// What the converter decides without the platform: reading a PCM wave file's header, and
// building the host command that encodes under Wine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hfaudio {

inline constexpr int kBitRateKbps = 192;

struct WavInfo {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t blockAlign = 0;
  std::uint64_t dataOffset = 0;  // where the samples start in the file
  std::uint64_t dataSize = 0;    // bytes of samples, cut to what the file holds
};

// Reads the RIFF header of a PCM wave file from its first bytes (`head`, at least up to
// the data chunk's header) and the file's size. An explanation in `error` when it is not one.
std::optional<WavInfo> ParseWavHeader(std::string_view head, std::uint64_t fileSize, std::string& error);

// One argument as the Windows command-line rules read it back.
std::string QuoteArgument(std::string_view argument);

// The command that encodes under Wine: a shell that runs LAME at 192 kbit/s from the wave
// file into the output file (Unix paths), never into the MP3 file itself: only the converter
// puts the result in place, so a converter that was ended can have nothing written there
// afterwards. The shell ends LAME as soon as the lease file is gone, the file that exists
// exactly as long as the converter holds it open: the converter may be ended without running
// any code of its own (TerminateProcess), and Wine hands back no handle of a host program.
// When LAME ends the shell writes its exit code, then a line break, into the status file
// (Wine hands back no exit code of a host program either), waits for the lease to go, and
// removes the output and status files. The shell reads the program's name from HFAUDIO_LAME,
// "lame" when that is unset.
std::string HostLameCommand(std::string_view wavUnixPath, std::string_view outputUnixPath,
                            std::string_view statusUnixPath, std::string_view leaseUnixPath);

// The status file's content: the exit code once its line is complete.
std::optional<int> ParseStatus(std::string_view content);

}  // namespace hfaudio
