// Tests make a step of putting a serial port to use fail, on every port.
#pragma once
#include <optional>

namespace platform {

// Putting a port to use takes these steps, each of which may fail on its own.
enum class SerialStep { Open, ReadSettings, SetTimeouts, ApplySettings, BuildLineFormat };

// Makes the given step fail on every port from now on; std::nullopt ends it.
void FailSerialStepForTest(std::optional<SerialStep> step);

}  // namespace platform
