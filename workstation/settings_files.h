// The workstation's settings files: ./params.bin (curve visibility and the
// patient-information lines), pars/GlobalParams.txt (pump kind and speed
// factor K) and pars/LocalPar.txt (emptied at every close).
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/panels/panel_counts.h"

// ./params.bin: 32-bit little-endian integers: version, SpO2 wave visible,
// ECG leads 1 to 10 visible, the number of lines n, then n records of a
// length and that many bytes of code page 1251 text.
constexpr int kParamsBinVersion = 10001;
// The patient lines: the file's, the main window's and the patient dialog's.
constexpr int kPatientLineCount = 10;
// The longest patient line the reader accepts; longer ones end the load.
constexpr int kMaxParamsBinLineLength = 30000;
constexpr const char* kDefaultParamsBinFile = "./params.bin";

struct ParamsBinContent {
    int spo2_visible = 0;
    std::array<int, kEcgPanelCount> ecg_visible{};
    std::array<std::string, kPatientLineCount> patient_lines;
};

// Replaces the file as a whole (a temporary file renamed over it). A line
// longer than the reader accepts is written as an empty line, so that the
// lines after it still load. False when the file could not be written.
bool WriteParamsBin(std::string_view path, const ParamsBinContent& content);

// Reads into `content` field by field: a file of another version changes
// nothing; a file that ends early, or a line length outside 0 to 30000, ends
// the load, and what was not read keeps its value. A file that cannot be
// opened changes nothing. Returns why a file that exists could not be read
// (code page 1251), or empty.
std::string ReadParamsBin(std::string_view path, ParamsBinContent& content);
void ReadParamsBin(FILE* file, ParamsBinContent& content);

// pars/GlobalParams.txt: the version (101 or 102), for version 102 the pump
// kind, then K ("%lg"). The writer always writes version 102.
constexpr int kGlobalParamsVersion = 102;

// Results of reading GlobalParams.txt.
enum : int {
    kGlobalParamsRead = 0,          // read, or the file cannot be opened
    kGlobalParamsLineMissing = -1,  // the file ends before a line the version needs
    kGlobalParamsNotANumber = -2,   // a line holds no acceptable number
    kGlobalParamsBadVersion = -4,   // the version is not 101 or 102
};

// The longest line of GlobalParams.txt that is read; a longer one holds no
// number and ends the reading.
constexpr size_t kMaxGlobalParamsLineLength = 256;

// Parses the file's lines into `pump_kind` and `k`. A pump kind outside 0 to 2
// is not taken, but K after it still is (the result is then -2); a K that is
// not a positive finite number counts as no number. Values are stored in
// order, so those before a bad or missing line stay stored; a file of another
// version changes nothing. Lines may end in "\n" or "\r\n".
int ParseGlobalParams(FILE* file, int& pump_kind, double& k);

// ReadGlobalParams and WriteGlobalParams work on DataRoot + "pars/GlobalParams.txt"
// and PumpKind / SpeedFactorK. Writing returns 0 also when the file cannot be
// written (for example when the pars folder is missing); that is told to the
// staff (ReportSettingsFileNotSaved).
// A file that exists but could not be read is never replaced: the reader
// leaves why in GlobalParamsProblem, and the writer then writes nothing.
// A file that was read but is damaged (a line missing or not a number, an
// unknown version) is kept until the staff save the parameters: the reader
// leaves why, with the pump kind and K the program runs on, in
// GlobalParamsDamage.
int ReadGlobalParams();
int WriteGlobalParams();
extern std::string GlobalParamsProblem;
extern std::string GlobalParamsDamage;

// The one report at start of the settings files that exist but could not be
// read, each as {path, why}: a box that holds nothing back and the console
// line, telling the staff that the program runs on its defaults and leaves
// those files as they are (a damaged file until the staff save its
// settings). Nothing is shown when the list is empty.
struct SettingsFileProblem {
    std::string path;
    std::string problem;
    // A damaged file that the staff's next save of its settings replaces.
    bool replacedOnSave = false;
};
void ReportUnreadableSettingsFiles(const std::vector<SettingsFileProblem>& files);

// Tells the staff (a box and the console) that ./params.bin could not be
// written, so the patient lines of this run are not kept.
void ReportParamsBinNotSaved(std::string_view path);
// The same for GlobalParams.txt and the display settings (Font*.bin): the
// settings just changed hold for this run only.
void ReportSettingsFileNotSaved(std::string_view path);

// Empties (or creates) pars/LocalPar.txt under `data_root`. When it cannot be
// opened, the box "Can't open file" shows the path. Returns 0.
int ClearLocalParFileAt(const std::string& data_root);

// The patient-information text as the patient dialog edits it: the lines up
// to the last non-empty one, each followed by "\r\n", so that an empty line
// between two others keeps its place.
std::string JoinPatientLines(const std::string* lines, int count);

// Takes the edited text back into all `count` lines: the pieces between
// "\r\n" fill the lines from the first, an empty piece makes an empty line,
// lines past the text's end become empty and pieces beyond `count` are
// dropped.
void SplitPatientText(const std::string& text, std::string* lines, int count);
