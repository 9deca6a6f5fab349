#include "protocol-library/nuvor.h"
#include "workstation/host/protocol_host.h"

const ProtocolLibrary& LinkedProtocolLibrary() {
    static const ProtocolLibrary library{&GetAlgName, &SetAddData, &vkhod};
    return library;
}
