// The host's input script: the input parses as a script, and the events of a
// script that parses are delivered frame by frame through the device services.
// Sample seeds: input.txt
#include "FuzzSupport.h"

#include "InputScript.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    std::vector<host::InputEvent> events;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!host::ParseInputText("fuzz.txt", text, events, error))
        return 0;
    // Frames past the first hundred add nothing the early ones do not cover.
    size_t next = 0;
    for (int frame = 1; frame <= 100; ++frame)
        next = host::DeliverInput(events, next, frame);
    return 0;
}
