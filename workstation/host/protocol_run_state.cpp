/*
 * Reads the protocol host's shared running and value-needed ints for the value boxes and keeps the
 * blink phase, each read or written whole.
 */
#include "workstation/host/protocol_run_state.h"

#include "workstation/host/protocol_host.h"

namespace {

int BlinkPhase = 0;

}  // namespace

bool IsProtocolRunning() { return LoadShared(ProtocolRunning) != 0; }

bool IsValueNeeded(int intType) {
    if (intType < 0 || intType >= nuvor::kValueNeededFlags) return false;
    return LoadShared(ProtocolNeedValueFlags[intType]) != 0;
}

bool IsBlinkPhaseOn() { return LoadShared(BlinkPhase) != 0; }

void SetBlinkPhase(int on) { StoreShared(BlinkPhase, on); }
