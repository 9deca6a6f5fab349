#include "platform/shared_library.h"
#include "protocol-library/nuvor.h"
#include "workstation/host/protocol_host.h"

const ProtocolLibrary& LinkedProtocolLibrary() {
    // A library built before the run-time named its running blocks has no
    // such list.
    static const ProtocolLibrary library{
        &GetAlgName, &SetAddData, &vkhod,
        reinterpret_cast<int (*)(char*, int)>(platform::LinkedSymbol("BrevixRunningBlockNames"))};
    return library;
}
