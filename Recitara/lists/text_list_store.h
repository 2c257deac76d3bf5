// The entries behind TextList and the rules that keep the list and its entries in step.
// Portable: no window is needed to decide what an addition keeps or what a removal selects.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace recitara {

struct TextEntry {
  std::string fullPath;  // Shift_JIS, as the open dialog returned it
  std::string fileName;  // the name with its extension, without folder
};

// What the open dialog's multi-select result holds. The dialog itself says whether one file
// or several were chosen: for several, the folder's terminating zero stands just before the
// first name (fileOffset), for one, the name's own folder separator does. Looking for a "."
// in the first string would take a folder with a dot for a file, and a file without one for
// a folder.
// buffer/size: the whole file-name buffer; fileOffset: the dialog's offset of the first name;
// title: the dialog's file title of a single choice. Nothing is read beyond size.
std::vector<TextEntry> ParseChosenFiles(const char* buffer, std::size_t size, std::size_t fileOffset,
                                        const char* title);

// Joins a folder and a name with one backslash, always: a drive's root folder already ends in
// one, so its entries hold two in a row ("C:\\a.txt"), which the system accepts unchanged.
std::string JoinFolderAndName(const std::string& folder, const std::string& name);

class TextListStore {
public:
  static constexpr int kMaxEntries = 100;

  struct AddResult {
    int added = 0;         // entries appended
    bool overflow = false; // more were chosen than fit: the cap message is due
  };

  int count() const { return static_cast<int>(entries_.size()); }
  const TextEntry& at(int position) const { return entries_.at(static_cast<std::size_t>(position)); }
  const std::string& DisplayText(int position, bool showFullPath) const;

  // Appends in the given order and keeps the first 100 of old and new together: the names
  // dropped are the last ones chosen.
  AddResult Add(const std::vector<TextEntry>& chosen);

  // Removes one entry; returns the position to select afterwards, -1 for none. The entry that
  // followed moves into the place; removing the last selects the one before it. A position
  // outside the entries removes nothing and answers -1.
  int Remove(int position);

  void Clear() { entries_.clear(); }
  // The list box is the record of how many entries there are; anything beyond it is stale.
  void Truncate(int newCount);

private:
  std::vector<TextEntry> entries_;
};

}  // namespace recitara
