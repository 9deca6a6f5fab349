#include "platform/locale.h"

#include <clocale>

namespace platform {

void SetNumericLocaleC() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace platform
