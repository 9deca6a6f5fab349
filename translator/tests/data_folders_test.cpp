/*
 * Tests `CreateDataFolders` against a temporary data root from the `TempDataRoot` fixture, joining
 * `root_` and folder names by plain string concatenation. A first run must make the six listed
 * folders and write the default organ files, and no others. Organ files are rewritten only when
 * `organs.txt` is absent. Files already present stay, and a folder blocked by a plain file is
 * passed over while the rest are still made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "translator/data_folders.h"
#include "translator/tests/temp_root.h"

namespace {

namespace fs = std::filesystem;

// Expected organ folder contents: `organs.txt` numbers five organs, and each number has its own
// file whose first line is "other".
const std::map<std::string, std::string> kOrganFiles = {
    {"organs.txt", "1 org1\n2 org2\n3 organ3\n4 organ4\n5 other\n"},
    {"1.txt", "other\norg1-d1\norg1-d2\norg1-d3\norg1-d4\norg1-d5\n"},
    {"2.txt", "other\norg2-d1\norg2-d2\norg2-d3\n"},
    {"3.txt", "other\norg3-d1\norg3-d2\norg3-d3\norg3-d4\norg3-d5\norg3-d6\norg3-d7\norg3-d8\n"},
    {"4.txt", "other\norg4-d1\norg4-d2\norg4-d3\norg4-d4\norg4-d5\norg_4-d1\norg_4-d2\norg_4-d3\n"
              "org_4-d4\norg_4-d5\n"},
    {"5.txt", "other\norg5-d1\norg5-d2\norg5-d3\norg5-d4\norg5-d5\norg5-d6\norg5-d7\n"},
};

using DataFolders = TempDataRoot;

TEST_F(DataFolders, FirstStartMakesFoldersAndOrganFiles) {
    // The root must not exist yet, so the call below is a true first start.
    ASSERT_FALSE(fs::exists(root_));
    CreateDataFolders();
    for (const char* folder : {"Logs", "DB", "OPERATIONS", "ENUMS", "DVP", "ENUMS/ORGAN"})
        EXPECT_TRUE(fs::is_directory(root_ + folder)) << folder;
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(root_ + "ENUMS/ORGAN"))
        found[entry.path().filename().string()] = Slurp(entry.path().string());
    EXPECT_EQ(found, kOrganFiles);
    EXPECT_FALSE(fs::exists(root_ + "Alg"));
}

TEST_F(DataFolders, OrganFilesAreWrittenOnlyWithoutOrgansList) {
    CreateDataFolders();
    const std::string organ = root_ + "ENUMS/ORGAN/";
    fs::remove(organ + "1.txt");
    Write(organ + "2.txt", "other\nmine\n");
    CreateDataFolders();
    // `organs.txt` still exists, so the removed `1.txt` is not restored and the edited `2.txt` is
    // not overwritten.
    EXPECT_FALSE(fs::exists(organ + "1.txt"));
    EXPECT_EQ(Slurp(organ + "2.txt"), "other\nmine\n");

    // Without organs.txt every default file is written again, replacing.
    fs::remove(organ + "organs.txt");
    CreateDataFolders();
    for (const auto& [name, contents] : kOrganFiles) EXPECT_EQ(Slurp(organ + name), contents) << name;
}

TEST_F(DataFolders, ExistingFoldersAndTheirFilesStay) {
    Write(root_ + "DB/patient.txt", "keep");
    CreateDataFolders();
    EXPECT_EQ(Slurp(root_ + "DB/patient.txt"), "keep");
}

TEST_F(DataFolders, FolderThatCannotBeMadeIsPassedOver) {
    // A plain file named ENUMS stops both ENUMS and ENUMS/ORGAN from being made.
    Write(root_ + "ENUMS", "a file where a folder belongs");
    CreateDataFolders();
    EXPECT_TRUE(fs::is_directory(root_ + "Logs"));
    EXPECT_TRUE(fs::is_directory(root_ + "DVP"));
    EXPECT_FALSE(fs::exists(root_ + "ENUMS/ORGAN/organs.txt"));
}

}  // namespace
