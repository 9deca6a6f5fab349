// Tests make the creation of stream sockets fail.
#pragma once

namespace platform {

// Makes every StreamSocket::Open fail from now on, until called with false.
void FailSocketCreationForTest(bool fail);

}  // namespace platform
