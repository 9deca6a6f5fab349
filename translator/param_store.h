// The parameter store: a named set of typed values that the translator's
// dialog keeps between runs in the text file <data root>pars/<name>.par.
//
// The file is a sequence of two-line records: a header line of the type
// letter, one separator character and the key, then the value line:
//   d, C  "%d"            an int (type e is read as d)
//   f     "%f"            a float
//   l     "%lg"           a double
//   F     "%lg %lg"       two doubles
//   V     "%lg %d"        a double and an int
//   P     "%d %d"         two ints
//   r     "%d %d %d %d"   four ints
//   s, T  the text        at most 255 characters
//   D, L  the text        a long text, at most 5119 characters
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct ParamEntry {
    static constexpr size_t kValueSize = 256;
    static constexpr size_t kMaxText = kValueSize - 1;  // of the types s and T
    static constexpr size_t kMaxLongText = 5119;        // of the types D and L

    std::string text;  // the value of the types D and L
    std::string key;
    char type = 0;
    // The value of every other type: the numbers, one after the other, or a
    // text of at most kMaxText characters ending in a zero.
    std::array<char, kValueSize> value{};
};

// Where a store's lines are read from (its file, or a text).
class ParamLineReader;

class ParamStore {
public:
    ParamStore() = default;
    // Saves the store when it holds unsaved changes.
    ~ParamStore();
    ParamStore(const ParamStore&) = delete;
    ParamStore& operator=(const ParamStore&) = delete;

    // Takes the store "CVolpraDlg" under the data root (making its pars
    // folder when missing) and reads its file into the entries; a missing
    // file changes no entry. Afterwards the store counts as changed.
    void Load();
    // Writes every entry, replacing the file as a whole. 0 when written or
    // unchanged; -1 without a name or when the file cannot be written; -2
    // (with a message box, the old file left as it was) for an entry of an
    // unknown type.
    int Save();

    // The same reading and writing without the file: LoadText reads a
    // file's contents into the entries (the store then counts as changed);
    // SaveText writes what Save would write into `contents`, 0, or -2 for
    // an entry of an unknown type (no message box).
    void LoadText(std::string_view contents);
    int SaveText(std::string& contents) const;

    // Stores a text of type s, at most 255 characters; carriage returns and
    // line feeds are kept as the bytes 3 and 2, so the text stays on one
    // line of the file. Returns 0.
    int SetString(std::string_view key, std::string_view value);
    // Copies the value of the entry `key` as text, line ends restored, at most
    // 255 characters and a zero, into `buffer` of 256 bytes. -1, the buffer
    // untouched, when no entry has the key.
    int GetString(std::string_view key, char* buffer) const;

    std::string name;
    std::vector<ParamEntry> entries;
    int dirty = 1;
    std::string folder;  // the folder under which pars/ lies

private:
    std::string FilePath() const;
    // The entry with this key, or a new one at the end.
    ParamEntry& EntryFor(std::string_view key);
    void ReadRecords(ParamLineReader& lines);
};
