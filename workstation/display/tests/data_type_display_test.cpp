/*
 * Tests of DataTypeDisplay: the colour picked for one or three readings against the bound pairs,
 * the start values that Init and InitWithBounds give, CopyFrom, and the settings file that Save
 * writes and Load reads. The byte helpers build files by hand, low byte first, so offsets and
 * versions are checked apart from Save itself. The DisplayFiles fixture runs each test in a fresh
 * temporary current directory, because records read and write their files by relative name. The
 * last tests go through InitDisplayRecords and the global records, checking their default bounds
 * and that a file present at start overrides them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>

#include "platform/testing/temp_folder.h"
#include "workstation/display/data_type_display.h"

namespace {

namespace fs = std::filesystem;

// Distinct colours show which of the four a record returned; kGrey is the colour of a negative
// reading, kWhite what the normal colours start as.
constexpr COLORREF kLabel = 0x000011, kValue = 0x000022, kAlarmLabel = 0x000033,
                   kAlarmValue = 0x000044, kGrey = 0x808080, kWhite = 0xFFFFFF;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Little-endian, low byte first: 1003 = 0x3EB gives EB 03 00 00, the first four bytes of a current
// file.
std::string Int(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

// Stores the float's bit pattern, so -1.25f (0xBFA00000) becomes 00 00 A0 BF.
std::string Float(float v) { return Int(std::bit_cast<int32_t>(v)); }

// The encoded form is the 60-byte block the file holds for each font.
std::string FontBytes(const LOGFONT& lf) {
    unsigned char b[platform::LOGFONT_SIZE];
    platform::EncodeLogFont(lf, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Every test face carries the Russian character set, so two faces differ only by name, height or
// weight.
LOGFONT Face(const char* face, int height, int weight = 400) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = platform::RUSSIAN_CHARSET;
    platform::SetFaceName(lf, face);
    return lf;
}

// InitWithBounds sets the normal colours to white, so they are overwritten afterwards to tell
// normal from alarm; fonts and texts stay empty because only colours are checked.
DataTypeDisplay Coloured(float low1, float high1, float low2 = 0, float high2 = 0, float low3 = 0,
                         float high3 = 0) {
    DataTypeDisplay d;
    d.InitWithBounds(LOGFONT{}, LOGFONT{}, kAlarmValue, kAlarmLabel, "", "", "", low1, high1, low2,
                     high2, low3, high3, nullptr);
    d.labelColour = kLabel;
    d.valueColour = kValue;
    return d;
}

// Every test works in a fresh current directory, where the records keep their files.
class DisplayFiles : public testing::Test {
protected:
    // The folder is entered so that relative names such as FontChSS.bin land in it.
    void SetUp() override {
        folder_ = std::make_unique<platform::test::TempFolder>("kavrel-display");
        ASSERT_TRUE(folder_->Ok());
        dir_ = folder_->Path();
        folder_->Enter();
    }
    void TearDown() override { folder_.reset(); }

    // A record as the main window's start-up leaves it, with no file yet.
    static DataTypeDisplay Started() {
        // Init with a null file name leaves fileName empty, so it is set afterwards and nothing is
        // loaded.
        DataTypeDisplay d;
        d.Init(Face("Roman", -12), Face("Roman", -24), 0x0000FF, 0x0000FE, "ЧСС:", "999", "60", 40,
               110, nullptr);
        d.fileName = "FontChSS.bin";
        return d;
    }

    // A settings file of the given version whose every field differs from Started().
    static std::string HandMade(int32_t version) {
        // By version: a 4-byte version, the value and label fonts, then the alarm value and alarm
        // label colours, 132 bytes in all; 1002 adds the two alarm fonts and the normal colours
        // (to 260); 1003 adds scaleMin and scaleMax (to 268); six float bounds follow, for 156,
        // 284 or 292 bytes.
        std::string f = Int(version) + FontBytes(Face("Courier", -31)) + FontBytes(Face("Times", 32)) +
                        Int(0x00ABCDEF) + Int(0x00123456);
        if (version >= 1002)
            f += FontBytes(Face("Arial", -33, 700)) + FontBytes(Face("Tahoma", -34)) + Int(0x00010203) +
                 Int(0x00040506);
        if (version >= 1003) f += Int(-7) + Int(250);
        for (float b : {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f}) f += Float(b);
        return f;
    }

    std::unique_ptr<platform::test::TempFolder> folder_;
    fs::path dir_;
};

}  // namespace

// A reading is normal only strictly between low and high; at either bound, outside them, or
// whenever low is not below high it takes the alarm colours, and any negative reading is grey.
// Pairs 2 and 3 are set far off to show that only the first pair counts.
TEST(DisplayColours, OneValueAgainstTheFirstPair) {
    struct Case {
        float low, high, v;
        COLORREF label, value;
    };
    const Case cases[] = {
        {40, 110, 40, kAlarmLabel, kAlarmValue},  // a bound is out of bounds
        {40, 110, 41, kLabel, kValue},
        {40, 110, 109, kLabel, kValue},
        {40, 110, 110, kAlarmLabel, kAlarmValue},
        {40, 110, 500, kAlarmLabel, kAlarmValue},
        {40, 110, 0, kAlarmLabel, kAlarmValue},  // 0 is a value, not grey
        {0, 110, 0, kAlarmLabel, kAlarmValue},
        {-5, 110, 0, kLabel, kValue},
        {40, 110, -1, kGrey, kGrey},
        {40, 110, -0.01f, kGrey, kGrey},
        {50, 50, 0, kAlarmLabel, kAlarmValue},  // low not below high: every value out
        {50, 50, 49, kAlarmLabel, kAlarmValue},
        {50, 50, 51, kAlarmLabel, kAlarmValue},
        {60, 20, 30, kAlarmLabel, kAlarmValue},
        {0, 0, 0, kAlarmLabel, kAlarmValue},
    };
    for (const Case& c : cases) {
        DataTypeDisplay d = Coloured(c.low, c.high, 1000, 2000, 1000, 2000);
        EXPECT_EQ(d.LabelColour(c.v), c.label) << c.low << " " << c.high << " " << c.v;
        EXPECT_EQ(d.ValueColour(c.v), c.value) << c.low << " " << c.high << " " << c.v;
    }
}

TEST(DisplayColours, ThreeValuesEachAgainstItsOwnPair) {
    // Diastolic, systolic and mean with the pressure's start bounds.
    DataTypeDisplay d = Coloured(50, 70, 140, 160, 60, 150);
    struct Case {
        float a, b, c;
        COLORREF label, value;
    };
    const Case cases[] = {
        {60, 150, 100, kLabel, kValue},
        {60, 150, -1, kGrey, kGrey},  // one missing value greys the box
        {-1, 150, 100, kGrey, kGrey},
        {60, -1, 100, kGrey, kGrey},
        {50, 150, 100, kAlarmLabel, kAlarmValue},
        {70, 150, 100, kAlarmLabel, kAlarmValue},
        {60, 140, 100, kAlarmLabel, kAlarmValue},
        {60, 160, 100, kAlarmLabel, kAlarmValue},
        {60, 150, 60, kAlarmLabel, kAlarmValue},
        {60, 150, 150, kAlarmLabel, kAlarmValue},
        {150, 60, 100, kAlarmLabel, kAlarmValue},  // the pairs are not interchangeable
        {60, 150, 0, kAlarmLabel, kAlarmValue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.LabelColour3(c.a, c.b, c.c), c.label) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(d.ValueColour3(c.a, c.b, c.c), c.value) << c.a << " " << c.b << " " << c.c;
    }
    // A systolic pair with equal bounds alarms for every systolic reading, at the bound or below
    // it.
    DataTypeDisplay flat = Coloured(50, 70, 100, 100, 60, 150);
    EXPECT_EQ(flat.ValueColour3(60, 100, 100), kAlarmValue);
    EXPECT_EQ(flat.ValueColour3(60, 99, 100), kAlarmValue);
}

// A fresh record has the scale -100..100, a 60-second manual period and an empty box rectangle.
TEST(DisplayRecord, StartsAndInitialisesAsItsOwnersExpect) {
    DataTypeDisplay d;
    EXPECT_EQ(d.scaleMin, -100);
    EXPECT_EQ(d.scaleMax, 100);
    EXPECT_EQ(d.manualPeriod, 60);
    EXPECT_EQ(d.boxRect, platform::Rect{});
    std::tm when{};
    time_t alarm = d.alarmTime;
    localtime_r(&alarm, &when);
    EXPECT_EQ(when.tm_year, 200);
    EXPECT_EQ(when.tm_hour, 1);
    EXPECT_EQ(when.tm_sec, 1);

    // Changed before InitWithBounds to show that it resets them rather than keeping them.
    d.scaleMin = 5;
    d.valueColour = 0x1;
    EXPECT_EQ(d.InitWithBounds(Face("Roman", -10), Face("Courier", -20), 0x0000FF, 0x0000FE, "Давл.:",
                               "999/999 (999)", "80/110 (100)", 50, 70, 140, 160, 60, 150, nullptr),
              0);
    EXPECT_EQ(d.scaleMin, -100);
    // The first font goes to both label fields and the second to both value fields; the normal
    // colours become white and fileName stays empty for a null name.
    EXPECT_EQ(d.labelFont, Face("Roman", -10));
    EXPECT_EQ(d.alarmLabelFont, Face("Roman", -10));
    EXPECT_EQ(d.valueFont, Face("Courier", -20));
    EXPECT_EQ(d.alarmValueFont, Face("Courier", -20));
    EXPECT_EQ(d.valueColour, kWhite);
    EXPECT_EQ(d.labelColour, kWhite);
    EXPECT_EQ(d.alarmValueColour, 0x0000FFu);
    EXPECT_EQ(d.alarmLabelColour, 0x0000FEu);
    EXPECT_EQ(d.label, "Давл.:");
    const float expected[6] = {50, 70, 140, 160, 60, 150};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.bounds[i], expected[i]) << i;
    EXPECT_TRUE(d.fileName.empty());
}

TEST(DisplayRecord, CopyFromLeavesTheBoxRectangle) {
    DataTypeDisplay source = Coloured(1, 2, 3, 4, 5, 6);
    source.label = "ЧДД:";
    source.widthSample = "999";
    source.previewSample = "30";
    source.fileName = "FontChDD.bin";
    source.valueFont = Face("Times", -40);
    source.alarmLabelFont = Face("Courier", -41);
    source.scaleMax = 777;
    source.manualPeriod = 3600;
    source.alarmTime = 12345;
    source.boxRect = {1, 2, 3, 4};
    DataTypeDisplay target;
    target.boxRect = {10, 20, 30, 40};
    // CopyFrom copies every setting, the texts, file name, period and alarm time, keeps the
    // target's box rectangle and returns the target.
    EXPECT_EQ(&target.CopyFrom(source), &target);
    EXPECT_EQ(target.boxRect, (platform::Rect{10, 20, 30, 40}));
    EXPECT_EQ(target.SettingsBytes(), source.SettingsBytes());
    EXPECT_EQ(target.label, source.label);
    EXPECT_EQ(target.widthSample, source.widthSample);
    EXPECT_EQ(target.previewSample, source.previewSample);
    EXPECT_EQ(target.fileName, source.fileName);
    EXPECT_EQ(target.manualPeriod, 3600);
    EXPECT_EQ(target.alarmTime, 12345);
}

// Each field gets its own byte pattern, so a field written at the wrong offset shows up; a colour
// 0x00A1A2A3 is stored as A3 A2 A1 00.
TEST_F(DisplayFiles, SaveWritesEveryFieldAtItsOffset) {
    DataTypeDisplay d;
    d.valueFont = Face("Courier", -11);
    d.labelFont = Face("Times", 12);
    d.alarmValueFont = Face("Roman", -13, 700);
    d.alarmLabelFont = Face("Arial", -14);
    d.alarmValueColour = 0x00A1A2A3;
    d.alarmLabelColour = 0x00B1B2B3;
    d.valueColour = 0x00C1C2C3;
    d.labelColour = 0x00D1D2D3;
    d.scaleMin = -123456;
    d.scaleMax = 654321;
    const float bounds[6] = {-1.25f, 2.5f, 3.75f, 1e9f, -0.0f, 36.6f};
    std::memcpy(d.bounds, bounds, sizeof bounds);
    d.fileName = "FontTemp.bin";
    ASSERT_EQ(d.Save(), 0);

    std::string file = Slurp("FontTemp.bin");
    ASSERT_EQ(file.size(), 292u);
    EXPECT_EQ(file.substr(0, 4), std::string("\xEB\x03\x00\x00", 4));  // 1003
    EXPECT_EQ(file.substr(4, 60), FontBytes(d.valueFont));
    EXPECT_EQ(file.substr(64, 60), FontBytes(d.labelFont));
    EXPECT_EQ(file.substr(124, 4), std::string("\xA3\xA2\xA1\x00", 4));
    EXPECT_EQ(file.substr(128, 4), std::string("\xB3\xB2\xB1\x00", 4));
    EXPECT_EQ(file.substr(132, 60), FontBytes(d.alarmValueFont));
    EXPECT_EQ(file.substr(192, 60), FontBytes(d.alarmLabelFont));
    EXPECT_EQ(file.substr(252, 4), std::string("\xC3\xC2\xC1\x00", 4));
    EXPECT_EQ(file.substr(256, 4), std::string("\xD3\xD2\xD1\x00", 4));
    EXPECT_EQ(file.substr(260, 4), Int(-123456));
    EXPECT_EQ(file.substr(264, 4), Int(654321));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(file.substr(268 + 4 * i, 4), Float(bounds[i])) << i;
    EXPECT_EQ(file.substr(268, 4), std::string("\x00\x00\xA0\xBF", 4));  // -1.25f

    // Loading the written file and encoding it again yields the same bytes, so Load and Save agree
    // on every offset.
    DataTypeDisplay again;
    EXPECT_EQ(again.Load("FontTemp.bin"), 0);
    EXPECT_EQ(again.SettingsBytes(), file);
}

TEST_F(DisplayFiles, EachVersionReadsOnlyItsOwnFields) {
    for (int32_t version : {1001, 1002, 1003}) {
        std::string file = HandMade(version);
        EXPECT_EQ(file.size(), version == 1001 ? 156u : version == 1002 ? 284u : 292u);
        Spit("FontChSS.bin", file);
        // Started() differs from HandMade in every field, so a field a version lacks must keep its
        // start value: 1001 leaves the alarm fonts and the white normal colours, and versions
        // before 1003 leave the scale at -100..100.
        DataTypeDisplay d = Started();
        const DataTypeDisplay start = Started();
        // Load(nullptr) reads the record's own fileName.
        ASSERT_EQ(d.Load(nullptr), 0) << version;

        EXPECT_EQ(d.valueFont, Face("Courier", -31));
        EXPECT_EQ(d.labelFont, Face("Times", 32));
        EXPECT_EQ(d.alarmValueColour, 0x00ABCDEFu);
        EXPECT_EQ(d.alarmLabelColour, 0x00123456u);
        const float bounds[6] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.bounds[i], bounds[i]) << version << " bound " << i;
        if (version >= 1002) {
            EXPECT_EQ(d.alarmValueFont, Face("Arial", -33, 700));
            EXPECT_EQ(d.alarmLabelFont, Face("Tahoma", -34));
            EXPECT_EQ(d.valueColour, 0x00010203u);
            EXPECT_EQ(d.labelColour, 0x00040506u);
        } else {
            EXPECT_EQ(d.alarmValueFont, start.alarmValueFont);
            EXPECT_EQ(d.alarmLabelFont, start.alarmLabelFont);
            EXPECT_EQ(d.valueColour, kWhite);
            EXPECT_EQ(d.labelColour, kWhite);
        }
        if (version >= 1003) {
            EXPECT_EQ(d.scaleMin, -7);
            EXPECT_EQ(d.scaleMax, 250);
        } else {
            EXPECT_EQ(d.scaleMin, -100);
            EXPECT_EQ(d.scaleMax, 100);
        }
        // The label is not in the file and stays as Init set it.
        EXPECT_EQ(d.label, "ЧСС:");
    }
}

TEST_F(DisplayFiles, OtherVersionsChangeNothing) {
    // Only 1001 to 1003 are read; 1003 + 65536 is stored as EB 03 01 00, with the same first two
    // bytes as 1003, and is still refused, so all four bytes of the version are compared.
    for (int32_t version : {1000, 1004, 0, -1, 1003 + 65536}) {
        std::string file = HandMade(1003);
        file.replace(0, 4, Int(version));
        Spit("FontChSS.bin", file);
        DataTypeDisplay d = Started();
        // -2 reports the unknown version, and nothing of the record changes, not even fileName.
        EXPECT_EQ(d.Load("FontChSS.bin"), -2) << version;
        EXPECT_EQ(d.SettingsBytes(), Started().SettingsBytes()) << version;
        EXPECT_EQ(d.fileName, "FontChSS.bin");
    }
    // Init does not pass the failure on, and the next save replaces the file.
    DataTypeDisplay d;
    // Init loads the named file yet returns 0 and keeps its own fonts, and the next Save
    // overwrites the refused file with version 1003.
    EXPECT_EQ(d.Init(Face("Roman", -12), Face("Roman", -24), 0x0000FF, 0x0000FF, "ЧСС:", "999", "60",
                     40, 110, "FontChSS.bin"),
              0);
    EXPECT_EQ(d.valueFont, Face("Roman", -24));
    d.Save();
    EXPECT_EQ(Slurp("FontChSS.bin").substr(0, 4), Int(1003));
}

// A file cut at each length gives only the fields it holds whole; a partly read field keeps its
// start value, and Load still returns 0.
TEST_F(DisplayFiles, ShortFilesKeepTheFieldsTheyLack) {
    const std::string full = HandMade(1003);
    const DataTypeDisplay start = Started();
    struct Case {
        size_t length;
        bool value_font, label_font, alarm_colours, scale;
        int bounds_read;
    };
    // Offsets: value font 4..64, label font 64..124, alarm colours at 124 and 128, scale 260..268,
    // bounds from 268 in steps of 4, so 276 holds two whole bounds and 291 holds five.
    const Case cases[] = {
        {0, false, false, false, false, 0},
        {3, false, false, false, false, 0},    // inside the version
        {4, false, false, false, false, 0},
        {40, false, false, false, false, 0},   // inside the value font
        {64, true, false, false, false, 0},
        {130, true, true, false, false, 0},    // the second colour is cut
        {263, true, true, true, false, 0},     // scaleMin is cut
        {271, true, true, true, true, 0},      // inside the first bound
        {276, true, true, true, true, 2},
        {291, true, true, true, true, 5},
    };
    for (const Case& c : cases) {
        Spit("FontChSS.bin", full.substr(0, c.length));
        DataTypeDisplay d = Started();
        EXPECT_EQ(d.Load(nullptr), 0) << c.length;
        EXPECT_EQ(d.valueFont == start.valueFont, !c.value_font) << c.length;
        EXPECT_EQ(d.labelFont == start.labelFont, !c.label_font) << c.length;
        // The first colour ends at 128, so a 130-byte file has it but not the second colour.
        EXPECT_EQ(d.alarmValueColour == 0x00ABCDEFu, c.alarm_colours || c.length >= 128) << c.length;
        EXPECT_EQ(d.alarmLabelColour == 0x00123456u, c.alarm_colours) << c.length;
        EXPECT_EQ(d.scaleMin == -7 && d.scaleMax == 250, c.scale) << c.length;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d.bounds[i] == start.bounds[i], i >= c.bounds_read) << c.length << " bound " << i;
    }
}

TEST_F(DisplayFiles, FaceNameWithoutTerminatorIsCutInsideTheRecord) {
    std::string file = HandMade(1001);
    // The face name lies 28 bytes into the encoded font, which starts at 4; 32 Z's leave no
    // terminator, and Load keeps 31 of them and the rest of the font, height -31 included.
    file.replace(4 + 28, 32, std::string(32, 'Z'));
    Spit("FontChSS.bin", file);
    DataTypeDisplay d = Started();
    ASSERT_EQ(d.Load(nullptr), 0);
    EXPECT_EQ(std::string(d.valueFont.lfFaceName), std::string(31, 'Z'));
    EXPECT_EQ(d.valueFont.lfHeight, -31);
}

TEST_F(DisplayFiles, MissingOrUnwritableFilesAreSilent) {
    DataTypeDisplay d = Started();
    // Load of a missing file returns 0, keeps the settings and still takes the new file name.
    EXPECT_EQ(d.Load("NoSuchFile.bin"), 0);
    EXPECT_EQ(d.fileName, "NoSuchFile.bin");
    EXPECT_EQ(d.SettingsBytes(), Started().SettingsBytes());

    // Save into a folder that does not exist returns 0, creates nothing and leaves the record as
    // it was.
    d.fileName = "no-such-folder/FontP.bin";
    d.valueColour = 0x42;
    EXPECT_EQ(d.Save(), 0);
    EXPECT_FALSE(fs::exists("no-such-folder"));
    EXPECT_EQ(d.valueColour, 0x42u);

    // With an empty file name Save returns 0 and writes nothing into the current folder.
    d.fileName.clear();
    EXPECT_EQ(d.Save(), 0);
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(DisplayFiles, DialogChangesAreWrittenAtOnce) {
    DataTypeDisplay d = Started();
    // Each dialog setter saves at once, so a second record loading the file sees the change;
    // SetFonts takes the fonts in the order value, label, alarm value, alarm label.
    EXPECT_EQ(d.SaveWithAlarmColours(0x00112233, 0x00445566), 0);
    DataTypeDisplay read;
    read.Load("FontChSS.bin");
    EXPECT_EQ(read.alarmValueColour, 0x00112233u);
    EXPECT_EQ(read.alarmLabelColour, 0x00445566u);

    const LOGFONT fonts[4] = {Face("A", -1), Face("B", -2), Face("C", -3), Face("D", -4)};
    EXPECT_EQ(d.SetFonts(fonts), 0);
    read.Load("FontChSS.bin");
    EXPECT_EQ(read.valueFont, fonts[0]);
    EXPECT_EQ(read.labelFont, fonts[1]);
    EXPECT_EQ(read.alarmValueFont, fonts[2]);
    EXPECT_EQ(read.alarmLabelFont, fonts[3]);
}

// Without settings files, normal readings are drawn in the normal colours
// and only readings outside the usual ranges in the alarm colours.
TEST_F(DisplayFiles, DefaultBoundsShowNormalReadingsAsNormal) {
    // InitDisplayRecords fills the global records, and with no files in the fresh folder they keep
    // their default bounds.
    InitDisplayRecords(Face("DejaVu Sans", -13));
    struct Case {
        float spo2;
        bool alarm;
    } spo2[] = {{97, false}, {91, false}, {99, false}, {90, true}, {85, true}, {0, true}};
    // The SpO2 bounds are 90 and 101, so 91 to 100 is normal and 90 alarms; 0x0000FF is the alarm
    // colour.
    for (const Case& c : spo2)
        EXPECT_EQ(SpO2Display.ValueColour(c.spo2), c.alarm ? 0x0000FFu : kWhite) << c.spo2;
    struct Pressure {
        float diastolic, systolic, mean;
        bool alarm;
    } pressures[] = {
        {80, 120, 93, false}, {60, 100, 73, false}, {89, 159, 112, false},
        {90, 120, 100, true}, {50, 120, 73, true},  {80, 160, 106, true}, {80, 90, 83, true},
    };
    for (const Pressure& p : pressures)
        EXPECT_EQ(PressureDisplay.ValueColour3(p.diastolic, p.systolic, p.mean), p.alarm ? 0x0000FFu : kWhite)
            << p.diastolic << "/" << p.systolic;
    // Diastolic 50..90, systolic 90..160, mean 60..150; the case 80/90 (83) alarms because the
    // systolic 90 sits on its low bound.
    const float pressureBounds[6] = {50, 90, 90, 160, 60, 150};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PressureDisplay.bounds[i], pressureBounds[i]) << i;
}

// Every default bound, with the readings at it and on either side of it:
// each normal reading is drawn normal, each alarm reading in the alarm
// colours. The temperatures are made as the monitor link makes them from
// its byte (byte / 10 + 20).
TEST_F(DisplayFiles, ReadingsAtAndAroundEveryDefaultBound) {
    InitDisplayRecords(Face("DejaVu Sans", -13));
    // monitorTemperature(150) is 35.0, the low bound itself, and 175 gives 37.5, the high one, so
    // both alarm; 151 and 174 give 35.1 and 37.4 and stay normal, checked beside the literals
    // 36.6f, 37.0f and 37.4f.
    auto monitorTemperature = [](int byte) { return static_cast<float>(byte) / 10 + 20; };
    struct Case {
        const char* name;
        DataTypeDisplay* record;
        float value;
        bool alarm;
    } cases[] = {
        {"heart rate", &HeartRateDisplay, 39, true},      {"heart rate", &HeartRateDisplay, 40, true},
        {"heart rate", &HeartRateDisplay, 41, false},     {"heart rate", &HeartRateDisplay, 72, false},
        {"heart rate", &HeartRateDisplay, 109, false},    {"heart rate", &HeartRateDisplay, 110, true},
        {"SpO2", &SpO2Display, 89, true},                 {"SpO2", &SpO2Display, 90, true},
        {"SpO2", &SpO2Display, 91, false},                {"SpO2", &SpO2Display, 99, false},
        {"SpO2", &SpO2Display, 100, false},               {"SpO2", &SpO2Display, 101, true},
        {"T", &TemperatureDisplay, monitorTemperature(149), true},
        {"T", &TemperatureDisplay, monitorTemperature(150), true},
        {"T", &TemperatureDisplay, monitorTemperature(151), false},
        {"T", &TemperatureDisplay, 36.6f, false},
        {"T", &TemperatureDisplay, monitorTemperature(170), false},
        {"T", &TemperatureDisplay, 37.0f, false},
        {"T", &TemperatureDisplay, monitorTemperature(174), false},
        {"T", &TemperatureDisplay, 37.4f, false},
        {"T", &TemperatureDisplay, monitorTemperature(175), true},
        {"T", &TemperatureDisplay, 37.5f, true},
        {"T", &TemperatureDisplay, monitorTemperature(180), true},
        {"respiration", &RespirationDisplay, 5, true},    {"respiration", &RespirationDisplay, 6, false},
        {"respiration", &RespirationDisplay, 59, false},  {"respiration", &RespirationDisplay, 60, true},
    };
    // For each single-value record the label and value colours must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(c.record->ValueColour(c.value), c.alarm ? 0x0000FFu : kWhite) << c.name << " " << c.value;
        EXPECT_EQ(c.record->LabelColour(c.value), c.alarm ? 0x0000FFu : kWhite) << c.name << " " << c.value;
    }
    // The pressure: diastolic 50 to 90, systolic 90 to 160, mean 60 to 150,
    // each pair against a normal reading of the other two.
    struct Pressure {
        float diastolic, systolic, mean;
        bool alarm;
    } pressures[] = {
        {50, 120, 93, true},  {51, 120, 93, false},  {89, 120, 93, false}, {90, 120, 93, true},
        {80, 90, 93, true},   {80, 91, 93, false},   {80, 159, 93, false}, {80, 160, 93, true},
        {80, 120, 60, true},  {80, 120, 61, false},  {80, 120, 149, false}, {80, 120, 150, true},
    };
    // Each row moves one reading across its bound while the other two stay normal.
    for (const Pressure& p : pressures)
        EXPECT_EQ(PressureDisplay.ValueColour3(p.diastolic, p.systolic, p.mean), p.alarm ? 0x0000FFu : kWhite)
            << p.diastolic << "/" << p.systolic << " (" << p.mean << ")";
}

TEST_F(DisplayFiles, StartValuesOfTheEightRecordsThenTheirFiles) {
    // Written before InitDisplayRecords, so only the pressure record finds a file; its
    // version-1001 content replaces the value font and bounds, but not the alarm fonts or the
    // normal colours.
    Spit("FontP.bin", HandMade(1001));
    const LOGFONT message = Face("DejaVu Sans", -13);
    InitDisplayRecords(message);

    struct Expected {
        DataTypeDisplay* record;
        const char* file;
        const char* label;
        const char* width;
        const char* preview;
        float low, high;
        bool vital;
    };
    // The other seven records, each with one pair repeated three times; those that are not vital
    // signs carry 0/0 bounds and empty previews.
    const Expected table[] = {
        {&HeartRateDisplay, "FontChSS.bin", "ЧСС:", "999", "60", 40, 110, true},
        {&SpO2Display, "FontSpO2.bin", "SpO2:", "999", "10", 90, 101, true},
        {&TemperatureDisplay, "FontTemp.bin", "T:", "99", "36.6", 35, 37.5f, true},
        {&RespirationDisplay, "FontChDD.bin", "ЧДД:", "999", "30", 5, 60, true},
        {&ButtonTextDisplay, "FontButtons.bin", "Управление", "999", "", 0, 0, false},
        {&PumpHeaderDisplay, "FontInfusHeader.bin", "Управление", "999", "", 0, 0, false},
        {&PumpTextDisplay, "FontInfusText.bin", "Управление", "999", "", 0, 0, false},
    };
    for (const Expected& e : table) {
        const DataTypeDisplay& d = *e.record;
        EXPECT_EQ(d.fileName, e.file);
        EXPECT_EQ(d.label, e.label) << e.file;
        EXPECT_EQ(d.widthSample, e.width) << e.file;
        EXPECT_EQ(d.previewSample, e.preview) << e.file;
        for (int pair = 0; pair < 3; ++pair) {
            EXPECT_EQ(d.bounds[2 * pair], e.low) << e.file;
            EXPECT_EQ(d.bounds[2 * pair + 1], e.high) << e.file;
        }
        EXPECT_EQ(d.labelFont, message) << e.file;
        // Vital records get a value font of height -26 against the message font's -13; the others
        // take -13.
        EXPECT_EQ(d.valueFont.lfHeight, e.vital ? -26 : -13) << e.file;
        EXPECT_EQ(d.alarmValueFont, d.valueFont) << e.file;
        EXPECT_EQ(d.valueColour, kWhite);
        EXPECT_EQ(d.labelColour, kWhite);
        EXPECT_EQ(d.alarmValueColour, 0x0000FFu);
        EXPECT_EQ(d.alarmLabelColour, 0x0000FFu);
    }
    // The pressure's own pairs, then its version-1001 file on top.
    EXPECT_EQ(PressureDisplay.label, "Давл.:");
    EXPECT_EQ(PressureDisplay.widthSample, "999/999 (999)");
    EXPECT_EQ(PressureDisplay.previewSample, "80/110 (100)");
    EXPECT_EQ(PressureDisplay.valueFont, Face("Courier", -31));
    // The 1001 file holds no alarm fonts, so the alarm value font keeps the start height -26 while
    // the value font becomes Courier -31.
    EXPECT_EQ(PressureDisplay.alarmValueFont.lfHeight, -26);
    EXPECT_EQ(PressureDisplay.bounds[5], 6.5f);
    EXPECT_EQ(PressureDisplay.valueColour, kWhite);
}
