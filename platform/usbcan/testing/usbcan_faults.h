// Tests make the adapter library's CAN start fail.
#pragma once
#include <cstdint>

// Makes every UcanInitCan fail with `code` from now on; kUcanOk ends it.
void UcanFailInitCanForTest(uint8_t code);
