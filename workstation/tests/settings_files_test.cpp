/*
 * Checks the settings files against golden copies and hand-built bytes. params.bin is binary, made
 * of little-endian 4-byte fields: version, SpO2 flag, ten ECG flags, then the line count at offset
 * 48 and length-prefixed patient lines from offset 52. The tests also cover GlobalParams.txt with
 * its result codes, the clearing of LocalPar.txt, and the joining and splitting of patient text.
 * The fixture gives each test a fresh data root with a pars folder and resets PumpKind and
 * SpeedFactorK, which the readers change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/temp_folder.h"
#include "workstation/globals.h"
#include "workstation/settings_files.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
    // Writes the bytes as given, replacing any earlier content; binary mode leaves line ends
    // untouched.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Golden(const std::string& name) {
    // KAVREL_SOURCE_DIR is a macro; the golden files are read from the source tree's
    // workstation/tests/data folder.
    return Slurp(std::string(KAVREL_SOURCE_DIR) + "/workstation/tests/data/" + name);
}

std::string Int(int32_t v) {
    std::string out;
    // Little-endian whatever the host: through the unsigned cast, Int(1) gives the bytes 1,0,0,0
    // and Int(-1) gives four 0xFF bytes.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

// A fresh data root with its pars folder, and the settings globals back at
// their values at load.
class SettingsFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        dir_ = folder_.Path();
        fs::create_directory(dir_ + "/pars");
        // DataRoot ends in a slash because the code under test appends "pars/..." to it directly.
        DataRoot = dir_ + "/";
        PumpKind = 0;
        SpeedFactorK = 3600.0;
    }
    void TearDown() override {
        // Clears any message-box hook a test set, so the hook's captured locals are never called
        // after that test ends.
        platform::SetMessageBoxTestHook({});
    }
    std::string GlobalParamsPath() const { return dir_ + "/pars/GlobalParams.txt"; }
    platform::test::TempFolder folder_{"kavrel-settings"};
    std::string dir_;
};

ParamsBinContent PatientContent() {
    ParamsBinContent content;
    content.spo2_visible = 0;
    content.ecg_visible = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    content.patient_lines[0] = "Иванов Иван Иванович";
    content.patient_lines[1] = "Палата 3";
    content.patient_lines[9] = "Вес 80 кг";
    return content;
}

TEST_F(SettingsFiles, ParamsBinMatchesGoldenFiles) {
    ParamsBinContent fresh;
    fresh.spo2_visible = 1;
    fresh.ecg_visible[0] = fresh.ecg_visible[1] = 1;
    ASSERT_TRUE(WriteParamsBin(dir_ + "/params.bin", fresh));
    EXPECT_EQ(Slurp(dir_ + "/params.bin"), Golden("params_fresh.bin"));
    // Version, SpO2 flag and count take 12 bytes and the ECG flags 40, which makes 52; each of the
    // ten empty lines adds only its 4-byte length.
    EXPECT_EQ(Slurp(dir_ + "/params.bin").size(), 52u + 4 * 10);

    ASSERT_TRUE(WriteParamsBin(dir_ + "/params.bin", PatientContent()));
    EXPECT_EQ(Slurp(dir_ + "/params.bin"), Golden("params_patient.bin"));
}

TEST_F(SettingsFiles, ParamsBinGoldenFileReadsBack) {
    ParamsBinContent read;
    // Set to 1 first, so the check shows that the reader wrote the stored 0.
    read.spo2_visible = 1;
    ReadParamsBin(std::string(KAVREL_SOURCE_DIR) + "/workstation/tests/data/params_patient.bin", read);
    ParamsBinContent expected = PatientContent();
    EXPECT_EQ(read.spo2_visible, expected.spo2_visible);
    EXPECT_EQ(read.ecg_visible, expected.ecg_visible);
    EXPECT_EQ(read.patient_lines, expected.patient_lines);
}

TEST_F(SettingsFiles, ParamsBinOfAnotherVersionOrMissingChangesNothing) {
    std::string body = Int(0);
    // The body holds the SpO2 flag, ten ECG flags, a count of 1 and the three-byte line "abc";
    // with any of these versions, none of it may reach the content.
    for (int i = 0; i < 10; ++i) body += Int(0);
    body += Int(1) + Int(3) + "abc";
    for (int version : {10000, 10002, 0, -1}) {
        Spit(dir_ + "/params.bin", Int(version) + body);
        ParamsBinContent content = PatientContent();
        ReadParamsBin(dir_ + "/params.bin", content);
        EXPECT_EQ(content.patient_lines, PatientContent().patient_lines) << version;
        EXPECT_EQ(content.ecg_visible, PatientContent().ecg_visible) << version;
    }
    ParamsBinContent content = PatientContent();
    ReadParamsBin(dir_ + "/no-such-file.bin", content);
    EXPECT_EQ(content.patient_lines, PatientContent().patient_lines);
}

TEST_F(SettingsFiles, ParamsBinCutShortKeepsWhatWasNotRead) {
    // The cut file keeps 22 bytes: 8 of version and SpO2 flag, 12 of three ECG flags, then 2 bytes
    // of the fourth flag.
    std::string full = Golden("params_patient.bin");
    // Cut inside the ECG flags: the SpO2 flag and leads 1 to 3 are taken.
    Spit(dir_ + "/params.bin", full.substr(0, 8 + 12 + 2));
    ParamsBinContent content;
    content.spo2_visible = 5;
    content.ecg_visible.fill(7);
    content.patient_lines.fill("old");
    ReadParamsBin(dir_ + "/params.bin", content);
    EXPECT_EQ(content.spo2_visible, 0);
    EXPECT_EQ(content.ecg_visible[0], 1);
    EXPECT_EQ(content.ecg_visible[2], 1);
    EXPECT_EQ(content.ecg_visible[3], 7);
    EXPECT_EQ(content.patient_lines[0], "old");

    // Cut inside the second line's bytes: the first line is taken, the rest stay.
    Spit(dir_ + "/params.bin", full.substr(0, 52 + 4 + 20 + 4 + 3));
    // The file now ends at byte 83. From 52 come the first line's 4-byte length and 20 bytes of
    // text, then the second line's length and 3 of its bytes.
    content.patient_lines.fill("old");
    ReadParamsBin(dir_ + "/params.bin", content);
    EXPECT_EQ(content.patient_lines[0], "Иванов Иван Иванович");
    EXPECT_EQ(content.patient_lines[1], "old");
}

TEST_F(SettingsFiles, OverlongLineIsNotWrittenAndEndsTheLoadWhenFound) {
    ParamsBinContent content = PatientContent();
    content.patient_lines[1] = std::string(kMaxParamsBinLineLength + 1, 'x');
    ASSERT_TRUE(WriteParamsBin(dir_ + "/params.bin", content));
    ParamsBinContent read;
    read.patient_lines.fill("old");
    ReadParamsBin(dir_ + "/params.bin", read);
    EXPECT_EQ(read.patient_lines[0], "Иванов Иван Иванович");
    EXPECT_EQ(read.patient_lines[1], "");
    EXPECT_EQ(read.patient_lines[9], "Вес 80 кг");

    // A line exactly as long as the reader accepts round-trips.
    content.patient_lines[1] = std::string(kMaxParamsBinLineLength, 'y');
    ASSERT_TRUE(WriteParamsBin(dir_ + "/params.bin", content));
    ReadParamsBin(dir_ + "/params.bin", read);
    EXPECT_EQ(read.patient_lines[1], content.patient_lines[1]);

    // A file made elsewhere with a longer line: the lines before it load.
    std::string bytes = Golden("params_patient.bin").substr(0, 52 + 4 + 20);
    bytes += Int(30001) + std::string(30001, 'z') + Int(2) + "ab";
    Spit(dir_ + "/params.bin", bytes);
    read.patient_lines.fill("old");
    ReadParamsBin(dir_ + "/params.bin", read);
    EXPECT_EQ(read.patient_lines[0], "Иванов Иван Иванович");
    EXPECT_EQ(read.patient_lines[1], "old");
    EXPECT_EQ(read.patient_lines[2], "old");
}

TEST_F(SettingsFiles, ParamsBinReadsNoMoreThanTenLinesAndRefusesNegativeLengths) {
    std::string head = Golden("params_fresh.bin").substr(0, 48);
    std::string bytes = head + Int(12);
    // The count says 12, but only ten lines are read: the last line kept is "j", the tenth.
    for (int i = 0; i < 12; ++i) bytes += Int(1) + std::string(1, static_cast<char>('a' + i));
    Spit(dir_ + "/params.bin", bytes);
    ParamsBinContent read;
    ReadParamsBin(dir_ + "/params.bin", read);
    EXPECT_EQ(read.patient_lines[0], "a");
    EXPECT_EQ(read.patient_lines[9], "j");

    // A length of -1 as the second line ends the load; the "c" after it is not taken.
    Spit(dir_ + "/params.bin", head + Int(10) + Int(1) + "a" + Int(-1) + Int(1) + "c");
    read.patient_lines.fill("old");
    ReadParamsBin(dir_ + "/params.bin", read);
    EXPECT_EQ(read.patient_lines[0], "a");
    EXPECT_EQ(read.patient_lines[1], "old");
    EXPECT_EQ(read.patient_lines[2], "old");
}

TEST_F(SettingsFiles, FailedParamsBinWriteKeepsTheOldFile) {
    ASSERT_TRUE(WriteParamsBin(dir_ + "/params.bin", PatientContent()));
    // The write fails because the folder does not exist; the file written before stays
    // byte-for-byte unchanged.
    EXPECT_FALSE(WriteParamsBin(dir_ + "/missing-folder/params.bin", PatientContent()));
    EXPECT_EQ(Slurp(dir_ + "/params.bin"), Golden("params_patient.bin"));
}

struct GlobalParamsCase {
    const char* name;
    std::string text;
    int result;
    int pump_kind;
    double k;
};

TEST_F(SettingsFiles, ReadGlobalParamsResults) {
    // Results as the table fixes them: 0 read, -1 a line missing, -2 a field not a number or
    // refused, -4 a version other than 101 or 102. Fields read before a failure keep their new
    // values. A refused pump kind leaves 0, yet K is still read. K must be finite and above zero.
    // A 2 MiB line holds no number.
    const GlobalParamsCase cases[] = {
        {"version 102", "102\n1\n1800\n", 0, 1, 1800},
        {"version 102 CRLF", "102\r\n2\r\n36.5\r\n", 0, 2, 36.5},
        {"version 101 has no pump kind", "101\n1800\n", 0, 0, 1800},
        {"no final line break", "102\n2\n900", 0, 2, 900},
        {"bytes after the third line", "102\n1\n36\n0\n", 0, 1, 36},
        {"empty file", "", -1, 0, 3600},
        {"pump kind missing", "102\n", -1, 0, 3600},
        {"K missing", "102\n1\n", -1, 1, 3600},
        {"version not a number", "abc\n1\n5\n", -2, 0, 3600},
        {"pump kind not a number", "102\nx\n5\n", -2, 0, 3600},
        {"K not a number", "102\n2\nfast\n", -2, 2, 3600},
        {"pump kind 3 refused, K still read", "102\n3\n5\n", -2, 0, 5},
        {"pump kind -1 refused, K still read", "102\n-1\n5\n", -2, 0, 5},
        {"pump kind refused and K missing", "102\n7\n", -1, 0, 3600},
        {"a line too long holds no number", "102\n1\n1800" + std::string(2 << 20, ' ') + "\n", -2, 1, 3600},
        {"a version line too long", std::string(300, '0') + "102\n1\n5\n", -2, 0, 3600},
        {"K zero refused", "102\n1\n0\n", -2, 1, 3600},
        {"K negative refused", "101\n-3600\n", -2, 0, 3600},
        {"K infinite refused", "101\ninf\n", -2, 0, 3600},
        {"K not finite refused", "101\nnan\n", -2, 0, 3600},
        {"version 100 changes nothing", "100\n2\n5\n", -4, 0, 3600},
        {"version 103 changes nothing", "103\n2\n5\n", -4, 0, 3600},
    };
    for (const GlobalParamsCase& c : cases) {
        // Reset before each case, since an earlier case may leave fields changed.
        PumpKind = 0;
        SpeedFactorK = 3600;
        Spit(GlobalParamsPath(), c.text);
        EXPECT_EQ(ReadGlobalParams(), c.result) << c.name;
        EXPECT_EQ(PumpKind, c.pump_kind) << c.name;
        EXPECT_EQ(SpeedFactorK, c.k) << c.name;
    }
    // Reading also sets GlobalParamsFile to the path it used.
    EXPECT_EQ(GlobalParamsFile, DataRoot + "pars/GlobalParams.txt");
}

TEST_F(SettingsFiles, MissingGlobalParamsLeavesDefaults) {
    // A missing file is not an error: the result is 0 and the defaults stay.
    EXPECT_EQ(ReadGlobalParams(), 0);
    EXPECT_EQ(PumpKind, 0);
    EXPECT_EQ(SpeedFactorK, 3600.0);
}

TEST_F(SettingsFiles, WriteGlobalParamsMatchesGoldenAndReplacesLongerFile) {
    PumpKind = 1;
    SpeedFactorK = 1800;
    EXPECT_EQ(WriteGlobalParams(), 0);
    EXPECT_EQ(Slurp(GlobalParamsPath()), Golden("GlobalParams.txt"));

    // Writing K 36 over a file holding 3600 leaves no bytes of the old file.
    Spit(GlobalParamsPath(), "102\n0\n3600\n");
    PumpKind = 0;
    SpeedFactorK = 36;
    EXPECT_EQ(WriteGlobalParams(), 0);
    // Had the old file only been overwritten in place, its trailing bytes would remain; the exact
    // text shows it was cut to the new length.
    EXPECT_EQ(Slurp(GlobalParamsPath()), "102\n0\n36\n");
    SpeedFactorK = 1;
    EXPECT_EQ(ReadGlobalParams(), 0);
    EXPECT_EQ(SpeedFactorK, 36);

    // K is written as 0.125 exactly, and 36 above as 36, with no trailing zeros.
    SpeedFactorK = 0.125;
    WriteGlobalParams();
    EXPECT_EQ(Slurp(GlobalParamsPath()), "102\n0\n0.125\n");
}

// A save that fails is told when it happens: the settings just changed hold
// for this run only.
TEST_F(SettingsFiles, WriteGlobalParamsWithoutParsFolderWritesNothingAndTellsIt) {
    fs::remove_all(dir_ + "/pars");
    std::vector<std::string> boxes;
    platform::SetMessageBoxTestHook([&](const std::string& text, const std::string&, int) {
        boxes.push_back(text);
        return platform::IDOK;
    });
    // The write still returns 0; the failure shows only in one box, and no pars folder is created.
    EXPECT_EQ(WriteGlobalParams(), 0);
    platform::SetMessageBoxTestHook({});
    EXPECT_FALSE(fs::exists(dir_ + "/pars"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Не удалось записать " + DataRoot +
                            "pars/GlobalParams.txt: изменённые настройки действуют только до закрытия программы.");
}

TEST_F(SettingsFiles, ClearLocalParEmptiesOrCreatesAndReportsMissingFolder) {
    std::string path = dir_ + "/pars/LocalPar.txt";
    Spit(path, "something\n");
    // An existing LocalPar.txt is truncated to zero bytes, and the result is 0.
    EXPECT_EQ(ClearLocalParFileAt(DataRoot), 0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);

    fs::remove_all(dir_ + "/pars");
    std::string text, caption;
    platform::SetMessageBoxTestHook([&](const std::string& t, const std::string& c, int) {
        text = t;
        caption = c;
        return platform::IDOK;
    });
    // Without the folder the result is still 0; the box shows the file's full path under the
    // caption "Can't open file".
    EXPECT_EQ(ClearLocalParFileAt(DataRoot), 0);
    EXPECT_EQ(caption, "Can't open file");
    EXPECT_EQ(text, path);
}

TEST(PatientText, JoinKeepsEmptyLinesInsideAndStopsAtTheLastLine) {
    std::string lines[10] = {"Иванов", "", "Палата 3"};
    // Each line up to the last non-empty one gets CRLF, empty lines included. Trailing empty lines
    // add nothing, so all-empty lines join to "".
    EXPECT_EQ(JoinPatientLines(lines, 10), "Иванов\r\n\r\nПалата 3\r\n");
    lines[9] = "Вес 80";
    EXPECT_EQ(JoinPatientLines(lines, 10), "Иванов\r\n\r\nПалата 3\r\n\r\n\r\n\r\n\r\n\r\n\r\nВес 80\r\n");
    std::string empty[10];
    EXPECT_EQ(JoinPatientLines(empty, 10), "");
}

// The edited text replaces every line.
TEST(PatientText, SplitReplacesEveryLine) {
    struct Case {
        const char* name;
        std::string text;
        std::array<std::string, 5> expected;
    };
    const std::array<std::string, 5> earlier = {"1", "2", "3", "4", "5"};
    // Only CRLF splits lines, so a lone LF stays inside a line. Slots past the end of the text
    // become empty, and text beyond the fifth line is dropped.
    const Case cases[] = {
        {"three lines over five", "a\r\nb\r\nc\r\n", {"a", "b", "c", "", ""}},
        {"last line without break", "a\r\nb", {"a", "b", "", "", ""}},
        {"empty lines keep their place", "\r\n\r\na\r\n\r\nb\r\n", {"", "", "a", "", "b"}},
        {"beyond the last line dropped", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n", {"a", "b", "c", "d", "e"}},
        {"lone LF stays inside a line", "a\nb\r\n", {"a\nb", "", "", "", ""}},
        {"empty text clears", "", {"", "", "", "", ""}},
        {"only blank lines clear", "\r\n\r\n", {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        std::array<std::string, 5> lines = earlier;
        SplitPatientText(c.text, lines.data(), 5);
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST(PatientText, JoinThenSplitRestoresTheLines) {
    // Each case must survive a join and then a split, over a copy first filled with other text so
    // that every slot is shown to be written.
    const std::vector<std::array<std::string, 10>> cases = {
        {"A", "", "C"},
        {"Иванов", "Палата 3", "Вес 80", "", "", "", "", "", "", "Рост 180"},
        {"", "", "", "", "", "", "", "", "", "только последняя"},
        {},
    };
    for (const auto& lines : cases) {
        std::array<std::string, 10> copy;
        copy.fill("старое");
        SplitPatientText(JoinPatientLines(lines.data(), 10), copy.data(), 10);
        EXPECT_EQ(copy, lines) << lines[0];
    }
}

}  // namespace
