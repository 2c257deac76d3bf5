// Which audio files a talking book plays from its start, read from its SMIL files. Nothing
// here opens a file: the caller hands over each SMIL file's text, so every decision is tested
// with texts alone.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recitara {

// The name of a book's SMIL file by its place, the first being 1: "s0001.smil"; the number
// grows past four digits as the book's writer lets it.
std::string SmilFileName(std::size_t place);

// Whether a name that a book gives may be opened as a file of the book's own folder: ASCII
// letters, digits, "_", "-" and ".", neither beginning nor ending with "." and no device name
// (CON, NUL, COM1, ...) that Windows would open in place of a file. So absolute paths, drives,
// "..", separators of either kind and quotes that would end the MCI command string are all
// refused, and no trail byte of a double-byte character can pass for a separator.
bool IsPlainBookFileName(std::string_view name);

// The src of every audio element of a SMIL text, in the order they stand. Comments, CDATA
// sections, processing instructions and declarations are passed over. Nothing when the text
// is malformed where it matters: a markup construct or a quoted value left open, or an audio
// element without a src.
std::optional<std::vector<std::string>> SmilAudioSources(std::string_view smil);

// The audio files a book plays from its start: each once, in the order its SMIL files first
// name them. smilText(place) gives the text of SmilFileName(place), or nothing when the book
// has no such file, which ends the book. Empty when the first SMIL file is missing or
// malformed, names no audio or begins with a name that is not plain: such a book plays
// nothing. A later SMIL file that is malformed or names a file that is not plain ends the
// order where it stands: the files before it still play.
std::vector<std::string> BookAudioOrder(const std::function<std::optional<std::string>(std::size_t)>& smilText);

}  // namespace recitara
