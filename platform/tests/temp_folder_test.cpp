// The temporary folder of tests: made empty, removed with its contents, and
// while it lives the data root and the current folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(TempFolder, MadeEmptyAndRemovedWithItsContents) {
    std::string path;
    {
        platform::test::TempFolder folder("kavrel-temp");
        ASSERT_TRUE(folder.Ok());
        path = folder.Path();
        EXPECT_TRUE(fs::is_empty(path));
        // The folder's name begins with the prefix given and a dash; a second folder with the same
        // prefix gets a different path.
        EXPECT_EQ(fs::path(path).filename().string().rfind("kavrel-temp-", 0), 0u);
        EXPECT_EQ(folder.Join("a.txt"), path + "/a.txt");
        fs::create_directories(folder.Join("sub/deeper"));
        std::ofstream(folder.Join("sub/deeper/file")) << "x";
        platform::test::TempFolder second("kavrel-temp");
        EXPECT_NE(second.Path(), path);
    }
    // Leaving the scope removed the folder along with its nested subfolders and file.
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempFolder, DataRootAndCurrentFolderComeBackAfterwards) {
    const fs::path before = fs::current_path();
    // One pass with KAVREL_DATA_ROOT set and one with it unset, so both earlier states must come
    // back.
    for (const char* earlier : {"/srv/earlier/", static_cast<const char*>(nullptr)}) {
        if (earlier)
            setenv("KAVREL_DATA_ROOT", earlier, 1);
        else
            unsetenv("KAVREL_DATA_ROOT");
        {
            platform::test::TempFolder folder;
            // UseAsDataRoot returns the folder's path, the name and a trailing slash, and DataRoot
            // then reports that value.
            EXPECT_EQ(folder.UseAsDataRoot("root"), folder.Path() + "/root/");
            EXPECT_EQ(platform::DataRoot(), folder.Path() + "/root/");
            EXPECT_FALSE(fs::exists(folder.Join("root"))) << "the code under test makes the root";
            EXPECT_EQ(folder.UseAsDataRoot(), folder.Path() + "/");
            folder.Enter();
            EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(folder.Path()));
        }
        // Once the folder is gone, the working folder and KAVREL_DATA_ROOT are as they were before
        // it.
        EXPECT_EQ(fs::current_path(), before);
        const char* now = std::getenv("KAVREL_DATA_ROOT");
        if (earlier)
            EXPECT_STREQ(now, earlier);
        else
            EXPECT_EQ(now, nullptr);
    }
    // Leaves the variable unset for later tests whatever the loop ended with.
    unsetenv("KAVREL_DATA_ROOT");
}

}  // namespace
