/*
 * Gives the run state's ints atomic access through std::atomic_ref with relaxed order, so each
 * read or write is whole but orders no other memory; the index checks keep flag access inside the
 * array.
 */
#include "workstation/protocol_run_state.h"

#include <atomic>

ProtocolRunState ProtocolRun;

namespace {

int Read(int& field) { return std::atomic_ref<int>(field).load(std::memory_order_relaxed); }
void Write(int& field, int value) { std::atomic_ref<int>(field).store(value, std::memory_order_relaxed); }

}  // namespace

bool ProtocolRunning() { return Read(ProtocolRun.running) != 0; }
bool BlinkPhaseOn() { return Read(ProtocolRun.blinkOn) != 0; }

bool ValueNeeded(int intType) {
    // Out-of-range types read as not needed, and writes to them are dropped.
    if (intType < 0 || intType >= kNeedValueFlagCount) return false;
    return Read(ProtocolRun.needValueFlags[intType]) != 0;
}

void SetProtocolRunning(bool running) { Write(ProtocolRun.running, running ? 1 : 0); }
void SetBlinkPhase(bool on) { Write(ProtocolRun.blinkOn, on ? 1 : 0); }

void SetValueNeeded(int intType, bool needed) {
    if (intType < 0 || intType >= kNeedValueFlagCount) return;
    Write(ProtocolRun.needValueFlags[intType], needed ? 1 : 0);
}
