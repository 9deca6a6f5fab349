/*
 * Reads and writes the parameter store's two-line records. Lines come through a ParamLineReader,
 * either from the file with a cap on line length or from text in memory, and ReadRecords turns
 * each header and value pair into an entry through EntryFor and ParseValue. SaveText formats every
 * entry back with FormatRecord, and Save hands that text to ReplaceFile only while the store is
 * dirty. Numeric values are packed with memcpy at fixed offsets into the entry's 256-byte array,
 * short texts sit there ending in a zero, and long texts go to the entry's string.
 */
#include "translator/param_store.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"

// Where the lines of a store come from: its file, or a text.
class ParamLineReader {
public:
    virtual ~ParamLineReader() = default;
    // One line without its line end ("\n" or "\r\n"); `had_end` tells
    // whether a line end was there. False at the end.
    virtual bool Next(std::string& line, bool& had_end) = 0;
};

namespace {

constexpr std::string_view kKnownTypes = "deCflFVPrsTDL";

bool IsKnownType(char type) {
    return type != '\0' && kKnownTypes.find(type) != std::string_view::npos;
}

// The longest line of a store file: a long text and its "\r", with room.
constexpr size_t kMaxFileLine = 8191;

class FileLineReader : public ParamLineReader {
public:
    explicit FileLineReader(FILE* f) : f_(f) {}
    // A line longer than kMaxFileLine ends the reading there.
    bool Next(std::string& line, bool& had_end) override {
        // Once too_long_ is set, every later call returns false, so reading stops for good at the
        // long line.
        line.clear();
        had_end = false;
        if (too_long_) return false;
        int c;
        bool any = false;
        while ((c = std::fgetc(f_)) != EOF) {
            any = true;
            if (c == '\n') {
                had_end = true;
                break;
            }
            // The check runs before appending: 8191 characters followed by "\n" still pass, and
            // one more character, a "\r" included, ends the reading.
            if (line.size() == kMaxFileLine) {
                too_long_ = true;
                return false;
            }
            line += static_cast<char>(c);
        }
        // A "\r" is dropped only before a "\n"; a last line ending in "\r" without "\n" keeps it.
        if (had_end && !line.empty() && line.back() == '\r') line.pop_back();
        // False only when EOF comes first; a last line without "\n" is still returned, with
        // had_end false.
        return any;
    }
    bool TooLong() const { return too_long_; }

private:
    FILE* f_;
    bool too_long_ = false;
};

class TextLineReader : public ParamLineReader {
public:
    explicit TextLineReader(std::string_view text) : text_(text) {}
    bool Next(std::string& line, bool& had_end) override {
        // An empty text gives no line, and a text ending in "\n" gives no extra empty line.
        if (at_ >= text_.size()) return false;
        size_t end = text_.find('\n', at_);
        had_end = end != std::string_view::npos;
        if (!had_end) end = text_.size();
        line.assign(text_.substr(at_, end - at_));
        // Without a "\n", end is the text's size, so at_ moves past the size and the next call
        // returns false.
        at_ = end + 1;
        if (had_end && !line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

template <class T>
void Put(ParamEntry& e, size_t offset, T v) {
    // memcpy writes the bytes into the char array whatever its alignment; for 'V', the double sits
    // at offset 0 and the int at sizeof(double).
    std::memcpy(e.value.data() + offset, &v, sizeof v);
}

template <class T>
T Take(const ParamEntry& e, size_t offset) {
    T v;
    std::memcpy(&v, e.value.data() + offset, sizeof v);
    return v;
}

void PutText(ParamEntry& e, std::string_view text) {
    // Zeroing first and copying at most kMaxText bytes leaves the last byte zero, so the text
    // always ends in a zero.
    e.value.fill('\0');
    std::memcpy(e.value.data(), text.data(), std::min(text.size(), ParamEntry::kMaxText));
}

std::string_view TextOf(const ParamEntry& e) {
    // strnlen stops at the first zero byte, so a text holding a zero ends there.
    return std::string_view(e.value.data(), strnlen(e.value.data(), ParamEntry::kMaxText));
}

// Parses a value line into the entry by the type letter.
void ParseValue(ParamEntry& e, char type, const std::string& line) {
    const char* s = line.c_str();
    // sscanf leaves a variable untouched when its field fails to match, so the zeroed defaults are
    // stored: "abc" for 'd' gives 0, "5 x" for 'P' gives 5 and 0.
    e.value.fill('\0');
    int i[4] = {0, 0, 0, 0};
    float f = 0;
    double d[2] = {0, 0};
    switch (type) {
        case 'd':
        case 'e':
        case 'C':
            std::sscanf(s, "%d", &i[0]);
            Put(e, 0, i[0]);
            break;
        case 'f':
            std::sscanf(s, "%f", &f);
            Put(e, 0, f);
            break;
        case 'l':
            std::sscanf(s, "%lf", &d[0]);
            Put(e, 0, d[0]);
            break;
        case 'F':
            std::sscanf(s, "%lf %lf", &d[0], &d[1]);
            Put(e, 0, d[0]);
            Put(e, sizeof(double), d[1]);
            break;
        case 'V':
            std::sscanf(s, "%lf %d", &d[0], &i[0]);
            Put(e, 0, d[0]);
            Put(e, sizeof(double), i[0]);
            break;
        case 'P':
            std::sscanf(s, "%d %d", &i[0], &i[1]);
            Put(e, 0, i[0]);
            Put(e, sizeof(int), i[1]);
            break;
        case 'r':
            std::sscanf(s, "%d %d %d %d", &i[0], &i[1], &i[2], &i[3]);
            for (int k = 0; k < 4; ++k) Put(e, k * sizeof(int), i[k]);
            break;
        case 's':
        case 'T':
            PutText(e, line);
            break;
        case 'D':
        case 'L':
            e.text = line.substr(0, ParamEntry::kMaxLongText);
            break;
    }
    // Type 'e' is kept as 'd', so saving writes it as 'd'.
    e.type = type == 'e' ? 'd' : type;
}

// printf into a string.
template <class... Args>
void AppendFormatted(std::string& out, const char* format, Args... args) {
    // The first snprintf only measures; a size of 0 or an error appends nothing. The buffer grows
    // by one byte for the zero that snprintf writes, and is then trimmed back.
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(size) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(size) + 1, format, args...);
    out.resize(at + static_cast<size_t>(size));
}

// Appends one record; false for an unknown type letter.
bool FormatRecord(std::string& out, const ParamEntry& e) {
    const char* key = e.key.c_str();
    switch (e.type) {
        case 'd':
        case 'e':
            AppendFormatted(out, "d %s\n%d\n", key, Take<int>(e, 0));
            return true;
        case 'C':
            AppendFormatted(out, "C %s\n%d\n", key, Take<int>(e, 0));
            return true;
        case 'f':
            // %f writes six decimals, so 1.5 is saved as "1.500000".
            AppendFormatted(out, "f %s\n%f\n", key, static_cast<double>(Take<float>(e, 0)));
            return true;
        case 'l':
            AppendFormatted(out, "l %s\n%lg\n", key, Take<double>(e, 0));
            return true;
        case 'F':
            AppendFormatted(out, "F %s\n%lg %lg\n", key, Take<double>(e, 0), Take<double>(e, sizeof(double)));
            return true;
        case 'V':
            AppendFormatted(out, "V %s\n%lg %d\n", key, Take<double>(e, 0), Take<int>(e, sizeof(double)));
            return true;
        case 'P':
            AppendFormatted(out, "P %s\n%d %d\n", key, Take<int>(e, 0), Take<int>(e, sizeof(int)));
            return true;
        case 'r':
            AppendFormatted(out, "r %s\n%d %d %d %d\n", key, Take<int>(e, 0), Take<int>(e, sizeof(int)),
                            Take<int>(e, 2 * sizeof(int)), Take<int>(e, 3 * sizeof(int)));
            return true;
        case 's':
        case 'T':
            out += e.type;
            out += ' ';
            out += key;
            out += '\n';
            out += TextOf(e);
            out += '\n';
            return true;
        case 'D':
        case 'L':
            out += e.type;
            out += ' ';
            out += key;  // keys and long texts end at a zero byte, as printf writes them
            out += '\n';
            out.append(e.text.c_str());
            out += '\n';
            return true;
    }
    // Any other letter, the 0 of an entry that never got a type included, makes SaveText return
    // -2.
    return false;
}

}  // namespace

ParamStore::~ParamStore() {
    // An unnamed store writes nothing here, since Save returns -1 for an empty name.
    if (dirty) Save();
}

// The parts are joined without a separator, so folder must end in one.
std::string ParamStore::FilePath() const { return folder + "pars/" + name + ".par"; }

ParamEntry& ParamStore::EntryFor(std::string_view key) {
    // The first entry with the key is returned, so a key that appears twice in a file updates one
    // entry and its later value wins.
    for (ParamEntry& e : entries)
        if (e.key == key) return e;
    ParamEntry& added = entries.emplace_back();
    added.key = key;
    return added;
}

void ParamStore::Load() {
    folder = platform::DataRoot();
    name = "CVolpraDlg";
    platform::MakeFolders(folder + "pars");
    // Left behind by a run that was killed while it saved the store.
    platform::RemoveStaleTemporaries(FilePath());
    // Set before reading, so the store is saved on destruction even when no file exists.
    dirty = 1;
    FILE* f = platform::OpenFile(FilePath(), "r");
    if (!f) return;
    FileLineReader lines(f);
    ReadRecords(lines);
    std::fclose(f);
    // Records read before the long line stay in the entries.
    if (lines.TooLong()) {
        platform::ShowMessageBox("Строка файла " + FilePath() + " длиннее " + std::to_string(kMaxFileLine) +
                                     " знаков: записи начиная с нее не прочитаны",
                                 "", platform::MB_OK);
    }
}

void ParamStore::LoadText(std::string_view contents) {
    dirty = 1;
    TextLineReader lines(contents);
    ReadRecords(lines);
}

void ParamStore::ReadRecords(ParamLineReader& lines) {
    std::string header, value;
    bool had_end;
    while (lines.Next(header, had_end)) {
        // A header of at most two characters, its line end counted, ends the
        // records; so does an empty line.
        if (header.size() + (had_end ? 1 : 0) <= 2) return;
        const char type = header[0];
        // The character at index 1 is taken as the separator whatever it is: "d x" gives the key
        // "x"; "d " with a line end is 3 long, so it passes the check above with an empty key.
        const std::string key = header.size() > 2 ? header.substr(2) : std::string();
        if (key.empty()) continue;  // the next line is a header again
        // A header without a value line ends the reading.
        if (!lines.Next(value, had_end)) return;
        // The type is checked only after its value line is read; an unknown type stops all
        // reading, and entries read before it stay.
        if (!IsKnownType(type)) {
            platform::ShowMessageBox("(96350923)Can't restore data (no type)", "", platform::MB_OK);
            return;
        }
        ParseValue(EntryFor(key), type, value);
    }
}

// On -2, contents holds the records of the entries before the one that failed.
int ParamStore::SaveText(std::string& contents) const {
    contents.clear();
    for (const ParamEntry& e : entries) {
        if (!FormatRecord(contents, e)) return -2;
    }
    return 0;
}

int ParamStore::Save() {
    if (name.empty()) return -1;
    if (!dirty) return 0;
    std::string contents;
    // The file is not touched on -2, and dirty stays set.
    if (SaveText(contents) != 0) {
        platform::ShowMessageBox("(56350923)Can't save data (no type)", "", platform::MB_OK);
        return -2;
    }
    platform::MakeFolders(folder + "pars");
    // When writing fails, dirty stays set, so a later Save or the destructor tries again.
    if (!platform::ReplaceFile(FilePath(), contents)) return -1;
    dirty = 0;
    return 0;
}

int ParamStore::SetString(std::string_view key, std::string_view value) {
    ParamEntry& e = EntryFor(key);
    dirty = 1;
    e.type = 's';
    // Example: "a\r\nb" is stored as 'a', 3, 2, 'b' on one line of the file.
    std::string kept(value.substr(0, ParamEntry::kMaxText));
    for (char& c : kept) {
        if (c == '\r') c = 3;
        else if (c == '\n') c = 2;
    }
    PutText(e, kept);
    return 0;
}

// The entry's type is not checked, so for any entry the value bytes up to the first zero come back
// as text; only the first entry with the key is read.
int ParamStore::GetString(std::string_view key, char* buffer) const {
    for (const ParamEntry& e : entries) {
        if (e.key != key) continue;
        std::string_view text = TextOf(e);
        size_t n = 0;
        // At most kMaxText bytes are copied and then a zero, so the 256-byte buffer is enough.
        for (char c : text) buffer[n++] = c == 3 ? '\r' : c == 2 ? '\n' : c;
        buffer[n] = '\0';
        return 0;
    }
    return -1;
}
