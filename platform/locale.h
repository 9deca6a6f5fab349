#pragma once

namespace platform {

// Every program and test main calls this right after creating its
// application object (Qt sets the user's locale then): numbers are written
// and read with "%lg", "%g" and sscanf in the C locale, as the system's files
// and texts expect.
void SetNumericLocaleC();

}  // namespace platform
