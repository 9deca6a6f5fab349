// The translator program's work, without its window: one protocol text
// translated, built into a protocol library through the build folder's
// r.sh and filed under the data root as Alg/<library name>.so; the run over
// a folder of texts; what the program derives from a chosen text. Texts and
// paths are code page 1251; the build folder is relative to the current
// folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace volpra {

// Results of BuildOne.
enum BuildResult : int {
    kBuilt = 0,
    // The build reported an error, gave no verdict, or its library could not
    // be filed.
    kBuildFailed = -1,
    // r.sh left no report (also when it was stopped at its time limit).
    kNoBuildReport = -2,
    // Nothing was translated: the translation failed, its output would
    // have overwritten the protocol text, or the library name cannot name a
    // file in Alg/.
    kNotTranslated = -3,
    // The code file could not be copied into the build folder; no build ran.
    kNoBuildInput = -4,
};

// The build folder and its files.
extern const char kBuildScript[];   // ./Brevix/r.sh
extern const char kBuildInput[];    // ./Brevix/lib.cpp
extern const char kBuildReport[];   // ./Brevix/lib.out
extern const char kBuiltLibrary[];  // ./Brevix/rez/libNuvor.so

// The status line's texts.
extern const char kStatusNoSource[];
extern const char kStatusNotTranslated[];
extern const char kStatusTranslated[];
extern const char kStatusNoReport[];
extern const char kStatusBuildFailed[];
extern const char kStatusBuilt[];
extern const char kStatusOutputIsSource[];
extern const char kStatusNoBuildInput[];
// Followed by the path of the library that could not be filed.
extern const char kStatusNotFiled[];
extern const char kStatusBadLibraryName[];

// How long r.sh may run, counted on its own run whatever else the program
// does meanwhile; a build still running then is stopped.
constexpr int64_t kBuildTimeLimitMs = 10 * 60 * 1000;
// The clock that measures that time.
platform::ClockHook& BuildClock();

// Called again and again while r.sh runs, so that the caller's windows keep
// painting. It may hold the caller for as long as a window of its own asks
// (the time limit runs on meanwhile); it runs on the caller's thread.
using BuildWait = std::function<void()>;

// Where a built library is filed: <data root>Alg/<library name>.so.
std::string FiledLibraryPath(const std::string& library_name);
// False for a library name that would file the library anywhere but under
// its own name in Alg/, or under a name hard to see: an empty one, one with
// a blank, tab or no-break space at either end, one that holds '/', '\\' or a control
// character.
bool IsFileableLibraryName(const std::string& library_name);

// Translates `source` into `output`, copies the code file to
// ./Brevix/lib.cpp, runs "/bin/sh ./Brevix/r.sh" from the current folder,
// reads ./Brevix/lib.out into the translator's messages and, on success,
// files ./Brevix/rez/libNuvor.so under the library name. A library name
// that IsFileableLibraryName refuses stops it before anything is translated. `status` gets the
// status line's text. Returns one of the BuildResult values; a library
// filed by a report that ends in an error is removed again.
int BuildOne(const std::string& source, const std::string& output, const std::string& library_name,
             std::string& status, const BuildWait& wait = {});

// Hands every line of a build report to `line`: pieces of at most 1023
// characters, each cut at its line feed and without the blanks before it.
void ReadBuildReport(FILE* report, const std::function<void(const std::string&)>& line);

// n and the word "файл" in the form that n needs, one blank between them.
std::string FormatFileCount(int n);

// The path without blanks at both ends and without the double quotes that
// enclose it.
std::string UnquotedPath(std::string path);

// What a text chosen in the file dialog gives the other two fields: the
// output file (the text's name with the extension "cpp") and the library
// name (the text's name without folder and extension). `library_name`
// stays as it was when the path has no folder or no '.'.
void DeriveFromSource(const std::string& source, std::string& output, std::string& library_name);

// The protocol texts of a folder (its files named *.txt, in any case), in
// the order in which the file system lists them; names only.
std::vector<std::string> ListProtocolTexts(const std::string& folder);

// A file name up to its last '.'; the whole name when it has no '.' after
// its first character.
std::string BaseName(const std::string& file_name);

// The counts of a folder run and the summary line that shows them.
struct FolderRun {
    int total = 0;
    int built = 0;
    int failed = 0;
    std::string failed_names;  // ", " between them

    void Count(const std::string& file_name, int result);
    std::string Summary() const;
};

// Builds every protocol text of `folder` (which ends in a separator) with
// `build` (source, output, library name), each into <folder><base>.cpp and
// the library <base>, and hands the summary to `progress` after each file.
void RunFolder(const std::string& folder,
               const std::function<int(const std::string&, const std::string&, const std::string&)>& build,
               const std::function<void(const std::string&)>& progress);

}  // namespace volpra
