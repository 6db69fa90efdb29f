// A datagram that reaches the WSJT-X UDP socket.
#include "core/outputs/wsjtxmessage.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Wsjtx::Incoming message = Wsjtx::readMessage(fuzzBytes(data, size));
    if (message.valid)
        Wsjtx::adoptedSchema(Wsjtx::initialSchema, message.maximumSchema);
    return 0;
}
