// The user's pronunciation dictionary on disk: "dictionary.txt" in the data folder, UTF-8 or
// UTF-16, as text::UserDictionary reads and writes it. The dialog edits it; every recording job
// and voice preview reads it once when it starts.
#pragma once
#include <string>

#include "dictionary_matcher.h"
#include "user_dictionary.h"

// "<data folder>\dictionary.txt"
std::string DictionaryFilePath();

enum class DictionaryLoad {
  kRead,             // or there is no file yet
  kCannotRead,       // the file is there but cannot be read
  kUnknownEncoding,  // the file is neither UTF-8 nor UTF-16 with a byte-order mark
};

// The dictionary as the file holds it; an empty one when there is no file. Unless it was
// read, the dictionary stays empty, and writing it back would lose the user's entries.
DictionaryLoad LoadUserDictionary(text::UserDictionary& dictionary);

// Writes a temporary file beside the dictionary and puts it in the dictionary's place, so
// that a crash or a full disk leaves the old file whole. False when it was not written.
bool SaveUserDictionary(const text::UserDictionary& dictionary);

// What a job applies: the file's entries, or none when there is no file or it was not read.
text::DictionaryMatcher LoadDictionaryMatcher();

// Any whole file's bytes (a word list to import); false when it cannot be read whole.
bool ReadWholeFile(const std::string& path, std::string& bytes);
