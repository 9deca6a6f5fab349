#pragma once
#include <string_view>

namespace platform {

// Every program and test main calls this right after creating its
// application object (Qt sets the user's locale then): numbers are written
// and read with "%lg", "%g" and sscanf in the C locale, as the system's files
// and texts expect.
void SetNumericLocaleC();

// Reads a number that the staff typed, as "%lg" reads it, with only blanks
// around it. Refused: an empty text, text after the number ("36.6abc"), and
// a number that is not finite ("nan", "inf", or beyond the range of the
// result's type), which no comparison with a bound could make sense of.
bool ReadWholeNumber(std::string_view text, double& value);
bool ReadWholeNumber(std::string_view text, float& value);
// The same for a whole number as "%d" reads it, within the range of an int.
bool ReadWholeInt(std::string_view text, int& value);

}  // namespace platform
