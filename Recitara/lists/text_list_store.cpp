#include "lists/text_list_store.h"

#include <cstring>

namespace recitara {

namespace {

// The zero-ended string at offset, cut at the end of the buffer if it has no zero there.
std::string StringAt(const char* buffer, std::size_t size, std::size_t offset) {
  if (offset >= size) return {};
  const char* start = buffer + offset;
  const void* end = std::memchr(start, '\0', size - offset);
  std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - start) : size - offset;
  return std::string(start, length);
}

}  // namespace

std::string JoinFolderAndName(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

std::vector<TextEntry> ParseChosenFiles(const char* buffer, std::size_t size, std::size_t fileOffset,
                                        const char* title) {
  std::vector<TextEntry> chosen;
  if (!buffer || size == 0 || fileOffset == 0 || fileOffset >= size) return chosen;
  const std::string first = StringAt(buffer, size, 0);
  if (first.empty()) return chosen;

  if (buffer[fileOffset - 1] != '\0') {
    std::string name = title && *title ? std::string(title) : StringAt(buffer, size, fileOffset);
    chosen.push_back({first, name});
    return chosen;
  }
  // Several names follow the folder, each ended by its zero, the list by an empty string.
  std::size_t offset = fileOffset;
  while (offset < size) {
    std::string name = StringAt(buffer, size, offset);
    if (name.empty()) break;
    offset += name.size() + 1;
    chosen.push_back({JoinFolderAndName(first, name), name});
  }
  return chosen;
}

const std::string& TextListStore::DisplayText(int position, bool showFullPath) const {
  const TextEntry& e = at(position);
  return showFullPath ? e.fullPath : e.fileName;
}

TextListStore::AddResult TextListStore::Add(const std::vector<TextEntry>& chosen) {
  AddResult result;
  for (const TextEntry& e : chosen) {
    if (count() >= kMaxEntries) {
      result.overflow = true;
      break;
    }
    entries_.push_back(e);
    ++result.added;
  }
  return result;
}

int TextListStore::Remove(int position) {
  if (position < 0 || position >= count()) return -1;
  entries_.erase(entries_.begin() + position);
  if (position < count()) return position;
  return position - 1;
}

void TextListStore::Truncate(int newCount) {
  if (newCount < 0) newCount = 0;
  if (newCount < count()) entries_.resize(static_cast<std::size_t>(newCount));
}

}  // namespace recitara
