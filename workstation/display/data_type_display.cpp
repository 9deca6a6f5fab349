/*
 * Keeps, for each value box on the screen, its fonts, colours, scale and three pairs of alarm
 * bounds, and stores them in a binary settings file. InitWithBounds sets defaults, then Load lets
 * the file overwrite them through ReadSettings. ReadSettings reads little-endian 32-bit fields and
 * encoded LOGFONTs with FieldReader, and SettingsBytes writes the same layout back for Save. The
 * colour functions choose normal or alarm colours by comparing values with the bounds.
 * InitDisplayRecords sets up the eight global records, each tied to its own file.
 */
#include "workstation/display/data_type_display.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "workstation/settings_files.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;

// mktime reads the fields as local time, and tm_isdst = -1 lets it decide whether daylight saving
// applies. The result is every record's starting alarmTime.
std::time_t StartAlarmTime() {
    std::tm when{};
    when.tm_year = 2100 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 1;
    when.tm_hour = 1;
    when.tm_min = 1;
    when.tm_sec = 1;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// Takes the settings file field by field; a field that the bytes do not
// hold whole is left as it was, and so is everything after it.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    bool Take(unsigned char* out, size_t size) {
        // Once one field falls short, ok_ stays false and every later Take fails too, so a chain
        // of reads stops at the first short field. The subtraction cannot wrap, because pos_ never
        // passes bytes_.size().
        if (!ok_ || bytes_.size() - pos_ < size) return ok_ = false;
        std::memcpy(out, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    bool Int32(std::int32_t& value) {
        unsigned char b[4];
        if (!Take(b, 4)) return false;
        // Little-endian: bytes 01 00 00 80 give 0x80000001. The top byte is widened to uint32
        // before the shift so it is not shifted into an int's sign bit.
        value = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                          (static_cast<std::uint32_t>(b[3]) << 24));
        return true;
    }
    bool Int(int& value) {
        std::int32_t v;
        if (!Int32(v)) return false;
        value = v;
        return true;
    }
    bool Colour(COLORREF& value) {
        std::int32_t v;
        if (!Int32(v)) return false;
        value = static_cast<COLORREF>(v);
        return true;
    }
    bool Float(float& value) {
        std::int32_t v;
        if (!Int32(v)) return false;
        // The four bytes are the float's bit pattern, as SettingsBytes writes it, not a number to
        // convert.
        value = std::bit_cast<float>(v);
        return true;
    }
    bool Font(LOGFONT& font) {
        unsigned char b[platform::LOGFONT_SIZE];
        if (!Take(b, sizeof b)) return false;
        font = platform::DecodeLogFont(b);
        return true;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

void PutInt32(std::string& out, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void PutFont(std::string& out, const LOGFONT& font) {
    unsigned char b[platform::LOGFONT_SIZE];
    platform::EncodeLogFont(font, b);
    out.append(reinterpret_cast<const char*>(b), sizeof b);
}

}  // namespace

DataTypeDisplay::DataTypeDisplay() : alarmTime(StartAlarmTime()) {}

int DataTypeDisplay::Init(const LOGFONT& labelFontArg, const LOGFONT& valueFontArg,
                          COLORREF alarmValueColourArg, COLORREF alarmLabelColourArg,
                          std::string labelArg, std::string widthSampleArg,
                          std::string previewSampleArg, float low, float high,
                          const char* fileNameArg) {
    return InitWithBounds(labelFontArg, valueFontArg, alarmValueColourArg, alarmLabelColourArg,
                          std::move(labelArg), std::move(widthSampleArg),
                          std::move(previewSampleArg), low, high, low, high, low, high,
                          fileNameArg);
}

int DataTypeDisplay::InitWithBounds(const LOGFONT& labelFontArg, const LOGFONT& valueFontArg,
                                    COLORREF alarmValueColourArg, COLORREF alarmLabelColourArg,
                                    std::string labelArg, std::string widthSampleArg,
                                    std::string previewSampleArg, float low1, float high1,
                                    float low2, float high2, float low3, float high3,
                                    const char* fileNameArg) {
    // Every field gets its default before Load, so a missing or short file, or one of another
    // version, leaves these values for whatever it does not hold.
    scaleMin = -100;
    scaleMax = 100;
    labelFont = alarmLabelFont = labelFontArg;
    valueFont = alarmValueFont = valueFontArg;
    valueColour = labelColour = kWhite;
    alarmValueColour = alarmValueColourArg;
    alarmLabelColour = alarmLabelColourArg;
    label = std::move(labelArg);
    widthSample = std::move(widthSampleArg);
    previewSample = std::move(previewSampleArg);
    const float pairs[6] = {low1, high1, low2, high2, low3, high3};
    // Pair n is stored low then high, at bounds[2n] and bounds[2n+1], as OutOfBounds reads them.
    std::memcpy(bounds, pairs, sizeof bounds);
    if (fileNameArg && fileNameArg[0] != '\0') {
        fileName = fileNameArg;
        Load();
    }
    return 0;
}

int DataTypeDisplay::Load(const char* name) {
    if (name) fileName = name;
    FILE* f = platform::OpenForReading(fileName, fileProblem);
    // A file that cannot be opened leaves the current values and still returns 0.
    if (!f) return 0;
    char buffer[kFileSize];
    size_t got = std::fread(buffer, 1, sizeof buffer, f);
    fileProblem = platform::ReadProblem(f);
    std::fclose(f);
    // After a read problem nothing is decoded, and fileProblem stays set, so Save will not
    // overwrite that file.
    if (!fileProblem.empty()) return 0;
    return ReadSettings(std::string_view(buffer, got));
}

int DataTypeDisplay::ReadSettings(std::string_view bytes) {
    FieldReader in(bytes);
    std::int32_t version = 0;
    // An empty file returns 0 with nothing changed. A version outside 1001 to 1003 returns -2,
    // also without changing anything.
    if (!in.Int32(version)) return 0;
    if (version < 1001 || version > 1003) return -2;
    // Each chain stops at the first field the bytes do not hold whole; FieldReader's failure
    // sticks, so the bounds loop then changes nothing. Version 1001 goes from the alarm colours
    // straight to the bounds. Version 1002 adds the alarm fonts and normal colours, and 1003 also
    // the scale.
    in.Font(valueFont) && in.Font(labelFont) && in.Colour(alarmValueColour) &&
        in.Colour(alarmLabelColour);
    if (version > 1001)
        in.Font(alarmValueFont) && in.Font(alarmLabelFont) && in.Colour(valueColour) &&
            in.Colour(labelColour);
    if (version > 1002) in.Int(scaleMin) && in.Int(scaleMax);
    for (float& bound : bounds)
        if (!in.Float(bound)) break;
    return 0;
}

std::string DataTypeDisplay::SettingsBytes() const {
    std::string out;
    out.reserve(kFileSize);
    // Writes every field, with kFileVersion in front, in the order ReadSettings reads for version
    // 1003.
    PutInt32(out, kFileVersion);
    PutFont(out, valueFont);
    PutFont(out, labelFont);
    PutInt32(out, static_cast<std::int32_t>(alarmValueColour));
    PutInt32(out, static_cast<std::int32_t>(alarmLabelColour));
    PutFont(out, alarmValueFont);
    PutFont(out, alarmLabelFont);
    PutInt32(out, static_cast<std::int32_t>(valueColour));
    PutInt32(out, static_cast<std::int32_t>(labelColour));
    PutInt32(out, scaleMin);
    PutInt32(out, scaleMax);
    for (float bound : bounds) PutInt32(out, std::bit_cast<std::int32_t>(bound));
    return out;
}

int DataTypeDisplay::Save() {
    // Writes only when a file name is set and the last load hit no problem. A failed replace is
    // reported, yet the return is still 0.
    if (!fileName.empty() && fileProblem.empty() && !platform::ReplaceFile(fileName, SettingsBytes()))
        ReportSettingsFileNotSaved(fileName);
    return 0;
}

int DataTypeDisplay::SaveWithAlarmColours(COLORREF alarmValueColourArg,
                                          COLORREF alarmLabelColourArg) {
    alarmValueColour = alarmValueColourArg;
    alarmLabelColour = alarmLabelColourArg;
    return Save();
}

int DataTypeDisplay::SetFonts(const LOGFONT fonts[4]) {
    valueFont = fonts[0];
    labelFont = fonts[1];
    alarmValueFont = fonts[2];
    alarmLabelFont = fonts[3];
    return Save();
}

DataTypeDisplay& DataTypeDisplay::CopyFrom(const DataTypeDisplay& other) {
    // Copying onto itself returns at once, since memcpy must not get the same array as source and
    // destination.
    if (&other == this) return *this;
    scaleMin = other.scaleMin;
    scaleMax = other.scaleMax;
    valueFont = other.valueFont;
    labelFont = other.labelFont;
    alarmValueFont = other.alarmValueFont;
    alarmLabelFont = other.alarmLabelFont;
    valueColour = other.valueColour;
    labelColour = other.labelColour;
    alarmValueColour = other.alarmValueColour;
    alarmLabelColour = other.alarmLabelColour;
    label = other.label;
    widthSample = other.widthSample;
    previewSample = other.previewSample;
    // fileName comes across too, so a later Save of this record writes the other record's file.
    fileName = other.fileName;
    fileProblem = other.fileProblem;
    manualPeriod = other.manualPeriod;
    alarmTime = other.alarmTime;
    std::memcpy(bounds, other.bounds, sizeof bounds);
    return *this;
}

bool DataTypeDisplay::OutOfBounds(int pair, float v) const {
    // Every comparison with a NaN is false, so a NaN value counts as within bounds.
    return v <= bounds[2 * pair] || v >= bounds[2 * pair + 1];
}

bool DataTypeDisplay::OutOfBounds3(float a, float b, float c) const {
    return OutOfBounds(0, a) || OutOfBounds(1, b) || OutOfBounds(2, c);
}

COLORREF DataTypeDisplay::LabelColour(float v) const {
    // A negative value gets kNoValueColour whatever the bounds.
    if (v < 0) return kNoValueColour;
    return OutOfBounds(0, v) ? alarmLabelColour : labelColour;
}

COLORREF DataTypeDisplay::ValueColour(float v) const {
    if (v < 0) return kNoValueColour;
    return OutOfBounds(0, v) ? alarmValueColour : valueColour;
}

COLORREF DataTypeDisplay::LabelColour3(float a, float b, float c) const {
    // One negative value of the three is enough for kNoValueColour. Otherwise a, b and c are
    // checked against pairs 0, 1 and 2, and any one out of bounds gives the alarm colour.
    if (a < 0 || b < 0 || c < 0) return kNoValueColour;
    return OutOfBounds3(a, b, c) ? alarmLabelColour : labelColour;
}

COLORREF DataTypeDisplay::ValueColour3(float a, float b, float c) const {
    if (a < 0 || b < 0 || c < 0) return kNoValueColour;
    return OutOfBounds3(a, b, c) ? alarmValueColour : valueColour;
}

DataTypeDisplay HeartRateDisplay;
DataTypeDisplay SpO2Display;
DataTypeDisplay TemperatureDisplay;
DataTypeDisplay PressureDisplay;
DataTypeDisplay RespirationDisplay;
DataTypeDisplay ButtonTextDisplay;
DataTypeDisplay PumpHeaderDisplay;
DataTypeDisplay PumpTextDisplay;

// Kept in the same order as kDisplaySettingsFiles: entry i of one goes with entry i of the other,
// as InitDisplayRecords pairs them.
DataTypeDisplay* const kDisplayRecords[8] = {&HeartRateDisplay, &SpO2Display, &TemperatureDisplay,
                                             &PressureDisplay, &RespirationDisplay, &ButtonTextDisplay,
                                             &PumpHeaderDisplay, &PumpTextDisplay};
const char* const kDisplaySettingsFiles[8] = {"FontChSS.bin", "FontSpO2.bin", "FontTemp.bin",
                                              "FontP.bin", "FontChDD.bin", "FontButtons.bin",
                                              "FontInfusHeader.bin", "FontInfusText.bin"};

void InitDisplayRecords(const LOGFONT& messageFont) {
    LOGFONT doubled = messageFont;
    // The value font is the message font at twice its height; doubling lfHeight keeps its sign.
    doubled.lfHeight = messageFont.lfHeight * 2;
    // The width samples hold the widest value a box can be given: the
    // monitor's whole numbers up to 254 and temperatures such as 45.4, and
    // typed values up to 300 stored to one decimal place.
    HeartRateDisplay.Init(messageFont, doubled, kRed, kRed, "ЧСС:", kValueWidthSample, "60", 40, 110,
                          kDisplaySettingsFiles[0]);
    RespirationDisplay.Init(messageFont, doubled, kRed, kRed, "ЧДД:", kValueWidthSample, "30", 5, 60,
                            kDisplaySettingsFiles[4]);
    // Without a settings file the bounds put normal readings in the normal
    // colours: SpO2 from 91 up to 100 and temperatures from 35.1 up to 37.4
    // are normal (a value at a bound is out of bounds); diastolic 50 to 90
    // and systolic 90 to 160 are normal.
    SpO2Display.Init(messageFont, doubled, kRed, kRed, "SpO2:", kValueWidthSample, "10", 90, 101,
                     kDisplaySettingsFiles[1]);
    TemperatureDisplay.Init(messageFont, doubled, kRed, kRed, "T:", kValueWidthSample, "36.6", 35, 37.5f,
                            kDisplaySettingsFiles[2]);
    PressureDisplay.InitWithBounds(messageFont, doubled, kRed, kRed, "Давл.:", kPressureWidthSample,
                                   "80/110 (100)", 50, 90, 90, 160, 60, 150, kDisplaySettingsFiles[3]);
    // With bounds 0 and 0, every value from 0 up falls outside them, so these records give the
    // alarm colours for any non-negative value.
    ButtonTextDisplay.Init(messageFont, messageFont, kRed, kRed, "Управление", "999", "", 0, 0,
                           kDisplaySettingsFiles[5]);
    PumpTextDisplay.Init(messageFont, messageFont, kRed, kRed, "Управление", "999", "", 0, 0,
                         kDisplaySettingsFiles[7]);
    PumpHeaderDisplay.Init(messageFont, messageFont, kRed, kRed, "Управление", "999", "", 0, 0,
                           kDisplaySettingsFiles[6]);
}
