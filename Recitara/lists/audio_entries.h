// What an entry of the audio list stands for: a recording file or a talking book (a folder of
// the data folder), how each is shown, and where each goes in the list. Texts are Shift_JIS, as
// the list shows them and the system names them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace recitara {

// "［DAISY図書］", put after a book's folder name. A screen reader reads it as a word of its own,
// and no recording's name can end with it: a file entry always ends with its extension.
inline constexpr char kBookMarking[] = "\x81\x6D" "DAISY" "\x90\x7D\x8F\x91\x81\x6E";

// The file a folder must hold to be a book.
inline constexpr char kBookNavigationFile[] = "ncc.html";

// The entry of the book in the folder of that name.
std::string BookEntryText(std::string_view folder);
// The folder of a book's entry; nothing when the entry is a file's. Exactly the inverse of
// BookEntryText: one marking comes off, so a folder whose own name ends with the marking gets
// its name back whole.
std::optional<std::string> BookFolderOfEntry(std::string_view entry);

// Whether a name that a file pattern found is listed as a file. A name that would read as a
// book's entry is not: only a match on its short name (such as X~1.WAV) can bring one.
bool ListsAsRecordingFile(std::string_view name);
// Whether a folder of the data folder is listed as a book. One whose name ends with ".tmp"
// (in any case) is a book still being made; "." and ".." are not the data folder's own; a
// reparse point leads elsewhere, and nothing the list deletes or plays may lie outside the
// data folder.
bool ListsAsBook(std::string_view folder, bool isReparsePoint, bool holdsNavigationFile);

// The audio list's order. A book stands where its folder name would, compared with the
// recordings' names in the recordings' order (RecordingNameBefore): as if it were a recording
// of that name without an extension. So a book stands just before a recording of the same
// name and, among names stamped with the time of making, in the order they were made, exactly
// as the job names the two. Comparing the shown text instead would put "memo［DAISY図書］"
// after every "memo（…）.wav", since "［" sorts after "（", away from the recordings it was
// made with. A file and a book of the same name (a folder named like a file) stand file first.
bool AudioEntryBefore(std::string_view a, std::string_view b);

}  // namespace recitara
