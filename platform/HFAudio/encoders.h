// The two ways the converter encodes: the system's Media Foundation MP3 encoder, and under
// Wine, where that encoder is missing, the host's LAME.
#pragma once
#include <string>

#include "hfaudio_core.h"

// True inside Wine: kernel32 then has wine_get_unix_file_name.
bool RunningUnderWine();

// Each writes the MP3 file (which exists, empty) and returns false with a reason on failure.
bool EncodeWithHostLame(const std::wstring& wavPath, const std::wstring& mp3Path, std::string& error);
bool EncodeWithMediaFoundation(const std::wstring& wavPath, const hfaudio::WavInfo& info,
                               const std::wstring& mp3Path, std::string& error);
