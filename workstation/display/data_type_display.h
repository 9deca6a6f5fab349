// Display settings of one kind of shown data: fonts and colours of its label
// and value (normal and out of bounds), its texts, the scale of its curves,
// its boundary values and manual-entry period. Fonts, colours, curve scale
// and bounds persist in a Font*.bin file in the current directory.
//
// Only the user-interface thread reads and changes the records.
#pragma once
#include <ctime>
#include <string>
#include <string_view>

#include "platform/colour.h"
#include "platform/geometry.h"
#include "platform/logfont.h"

using platform::COLORREF;
using platform::LOGFONT;

class DataTypeDisplay {
public:
    // Version of the settings files written; 1001 to 1003 are read.
    static constexpr int kFileVersion = 1003;
    static constexpr size_t kFileSize = 292;
    // The colour of a value that has not arrived.
    static constexpr COLORREF kNoValueColour = 0x808080;

    LOGFONT valueFont{};
    LOGFONT labelFont{};
    LOGFONT alarmValueFont{};
    LOGFONT alarmLabelFont{};
    COLORREF valueColour = 0;
    COLORREF labelColour = 0;
    COLORREF alarmValueColour = 0;
    COLORREF alarmLabelColour = 0;
    std::string label;          // drawn before the value
    std::string widthSample;    // its extent in the value font sizes a box's value field
    std::string previewSample;  // the value the font dialog's previews show
    std::string fileName;       // settings file, relative to the current directory; empty: none
    // Why the settings file exists but could not be read, or empty. Such a
    // file is never replaced: Save then writes nothing.
    std::string fileProblem;
    int scaleMin = -100;        // vertical scale of this data type's curves
    int scaleMax = 100;
    // low 1, high 1, low 2, high 2, low 3, high 3
    float bounds[6] = {};
    int manualPeriod = 60;  // seconds
    std::time_t alarmTime;  // copied with the record, read by nothing
    platform::Rect boxRect;  // the value box at the last paint

    DataTypeDisplay();

    // Start values, then the settings file when a name is given (its result
    // is not passed on). Every bound pair becomes (low, high). Returns 0.
    int Init(const LOGFONT& labelFont, const LOGFONT& valueFont, COLORREF alarmValueColour,
             COLORREF alarmLabelColour, std::string label, std::string widthSample,
             std::string previewSample, float low, float high, const char* fileName);
    int InitWithBounds(const LOGFONT& labelFont, const LOGFONT& valueFont,
                       COLORREF alarmValueColour, COLORREF alarmLabelColour, std::string label,
                       std::string widthSample, std::string previewSample, float low1,
                       float high1, float low2, float high2, float low3, float high3,
                       const char* fileName);

    // Reads the settings file; a non-null name first replaces fileName.
    // 0 when read, and when the file cannot be opened; -2 for a version
    // outside 1001..1003, which changes nothing.
    int Load(const char* name = nullptr);
    // Writes fileName anew in the version-1003 layout. 0, also when the file
    // cannot be written (the change then stays in memory only).
    int Save();
    int SaveWithAlarmColours(COLORREF alarmValueColour, COLORREF alarmLabelColour);
    // Value, label, out-of-bounds value, out-of-bounds label; then saves.
    int SetFonts(const LOGFONT fonts[4]);
    // Everything but boxRect.
    DataTypeDisplay& CopyFrom(const DataTypeDisplay& other);

    // Settings file contents. Reading takes the fields in file order; a file
    // that ends early, or inside a field, leaves the rest as it was.
    int ReadSettings(std::string_view bytes);
    std::string SettingsBytes() const;

    // Grey below 0, the out-of-bounds colour at or beyond a bound of pair 1,
    // else the normal colour.
    COLORREF LabelColour(float v) const;
    COLORREF ValueColour(float v) const;
    // Three values against the three pairs; grey when any is below 0.
    COLORREF LabelColour3(float a, float b, float c) const;
    COLORREF ValueColour3(float a, float b, float c) const;

private:
    bool OutOfBounds(int pair, float v) const;
    bool OutOfBounds3(float a, float b, float c) const;
};

// One record per kind of shown data, in the order they are built.
extern DataTypeDisplay HeartRateDisplay;
extern DataTypeDisplay SpO2Display;
extern DataTypeDisplay TemperatureDisplay;
extern DataTypeDisplay PressureDisplay;
extern DataTypeDisplay RespirationDisplay;
extern DataTypeDisplay ButtonTextDisplay;
extern DataTypeDisplay PumpHeaderDisplay;
extern DataTypeDisplay PumpTextDisplay;
// The eight, in that order, and their settings files.
extern DataTypeDisplay* const kDisplayRecords[8];
extern const char* const kDisplaySettingsFiles[8];

// The main window's start values for the eight records, then their files:
// vital signs get the message font as label font and it at double height as
// value font, the text records the message font for both; alarm colours red.
void InitDisplayRecords(const LOGFONT& messageFont);
// The width samples of the vital signs' value boxes: one value, and the
// pressure's "diastolic/systolic (mean)".
constexpr const char* kValueWidthSample = "999.9";
constexpr const char* kPressureWidthSample = "999.9/999.9 (999.9)";
