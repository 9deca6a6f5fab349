#pragma once
#include <string>
#include <string_view>

namespace platform {

// Every program and test main calls this right after creating its
// application object (Qt sets the user's locale then): numbers are written
// and read with "%lg", "%g" and sscanf in the C locale, as the system's files
// and texts expect.
void SetNumericLocaleC();

// Reads a number that the staff typed: a decimal number with only blanks
// around it, an optional sign, digits, and a decimal point or a decimal
// comma (a Russian keyboard's) with digits after it ("36,6" is 36.6).
// Refused as unreadable: an empty text, anything that is not wholly such a
// number ("36.6abc", hexadecimal "0x48", an exponent "1e3", "nan", "inf",
// "1.2.3", ","), and a number beyond the range of the result's type.
// Every dialog where the staff type a number reads it through this.
bool ReadWholeNumber(std::string_view text, double& value);
bool ReadWholeNumber(std::string_view text, float& value);
// The same for a whole number as "%d" reads it, within the range of an int.
bool ReadWholeInt(std::string_view text, int& value);

// The box text that refuses a typed text no number could be read from:
// `refusal` ("Значение не задано") for a blank text, else `refusal` naming
// the text as no number ("Значение не задано: \"0x48\" - не число").
std::string RefusedNumberText(std::string_view refusal, std::string_view typed);

}  // namespace platform
