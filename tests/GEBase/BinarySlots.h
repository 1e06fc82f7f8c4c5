// Expected bytes of the module's slotted binary files: every scalar in a
// 4-byte little-endian slot, a string as its length, its bytes and zero
// filler to the next slot.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

inline std::string slots(std::initializer_list<uint32_t> values)
{
    std::string bytes;
    for (uint32_t v : values) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (8 * i) & 0xFF);
    }
    return bytes;
}

inline std::string stringSlot(const std::string& text)
{
    std::string bytes = slots({static_cast<uint32_t>(text.size())}) + text;
    while (bytes.size() % 4)
        bytes += '\0';
    return bytes;
}
