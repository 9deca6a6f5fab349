// Tests answer the system's message boxes themselves.
#pragma once
#include "platform/message_box.h"

namespace platform {

// Every box is answered through this hook while it is set; {} removes it.
void SetMessageBoxTestHook(MessageBoxHandler hook);

}  // namespace platform
