/*
 * Creates the program's data folder tree under the data root. On first run it also fills
 * ENUMS/ORGAN with the default organ list files. PrepareDataFolders runs that step and then starts
 * the log threads.
 */
#include "translator/data_folders.h"

#include <string>
#include <string_view>

#include "logwindow/log_threads.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// One default file to write: its name within ENUMS/ORGAN and its full text.
struct OrganFile {
    std::string_view name;
    std::string_view contents;
};

// organs.txt lists the organs by number; each numbered file lists the names
// of that organ, "other" first.
const OrganFile kOrganFiles[] = {
    {"organs.txt", "1 org1\n2 org2\n3 organ3\n4 organ4\n5 other\n"},
    {"1.txt", "other\norg1-d1\norg1-d2\norg1-d3\norg1-d4\norg1-d5\n"},
    {"2.txt", "other\norg2-d1\norg2-d2\norg2-d3\n"},
    {"3.txt", "other\norg3-d1\norg3-d2\norg3-d3\norg3-d4\norg3-d5\norg3-d6\norg3-d7\norg3-d8\n"},
    {"4.txt",
     "other\norg4-d1\norg4-d2\norg4-d3\norg4-d4\norg4-d5\norg_4-d1\norg_4-d2\norg_4-d3\norg_4-d4\n"
     "org_4-d5\n"},
    {"5.txt", "other\norg5-d1\norg5-d2\norg5-d3\norg5-d4\norg5-d5\norg5-d6\norg5-d7\n"},
};

}  // namespace

void CreateDataFolders() {
    const std::string root = platform::DataRoot();
    platform::MakeFolders(root);
    for (const char* folder : {"Logs", "DB", "OPERATIONS", "ENUMS", "DVP", "ENUMS/ORGAN"})
        platform::MakeFolders(root + folder);
    const std::string organs = root + "ENUMS/ORGAN/";
    // Only organs.txt is checked. If it exists, none of the organ files is written again, so lists
    // already there are kept.
    if (platform::FileExists(organs + "organs.txt")) return;
    for (const OrganFile& file : kOrganFiles)
        platform::ReplaceFile(organs + std::string(file.name), file.contents);
}

int PrepareDataFolders() {
    // The folders, Logs among them, are made before the log threads start.
    CreateDataFolders();
    StartLogThreads();
    return 1;
}
