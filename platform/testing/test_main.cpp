// Test main for code without windows.
#include <gtest/gtest.h>

#include "platform/locale.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::SetNumericLocaleC();
    return RUN_ALL_TESTS();
}
