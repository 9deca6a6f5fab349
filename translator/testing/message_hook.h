// Tests, fuzz targets and benchmarks read the translator's diagnostics
// themselves.
#pragma once
#include <functional>
#include <string>
#include <utility>

#include "translator/work_state.h"

namespace translator {

// Tests receive the diagnostics through this hook while it is set; {}
// removes it.
inline void SetMessageHookForTests(std::function<void(const std::string&)> hook) {
    SetMessageReceiver(std::move(hook));
}

}  // namespace translator
