// A program linked against libNuvor.so at load time, as the workstation is.
#include <gtest/gtest.h>

#include <string>

#include "protocol-library/nuvor.h"

namespace {

std::string shown;
void Show(const char* line) { shown = line; }

TEST(NuvorLink, ImportsResolveAtLoadTime) {
    EXPECT_STREQ(GetAlgName(), "Алгоритм РДСВ");
    EXPECT_EQ(SetAddData(1, reinterpret_cast<void*>(&Show), 0), 0);
    EXPECT_EQ(SetAddData(23, nullptr, 0), 0);
    int stop = 1;  // asked to stop, the entry block returns at its first stop test
    EXPECT_EQ(SetAddData(5, &stop, 0), 0);
    EXPECT_EQ(vkhod(), 0);
    EXPECT_EQ(shown, "");
    SetAddData(1, nullptr, 0);
    SetAddData(5, nullptr, 0);
}

}  // namespace
