#include "protocol-library/nuvor.h"
#include "workstation/protocol_host.h"

const ProtocolLibrary& LinkedProtocolLibrary() {
    static const ProtocolLibrary library{&GetAlgName, &SetAddData, &vkhod};
    return library;
}
