// Reading the 4-byte slots of the archive records: a value is taken only when
// its slot is present, so every field past the end of the data keeps what it
// held.
#pragma once
#include "UserProfile/ISerializable.h"

#include <string>

namespace ArchiveSlots {

// A bool is the first byte of its slot; any non-zero byte reads as true.
inline bool readBool(ProfileReader& reader, bool& value)
{
    uint8_t byte = 0;
    if (!reader.Read(byte))
        return false;
    value = byte != 0;
    return true;
}

// A string whose bytes run past the data ends the data: the fields after it
// keep their values instead of reading the cut string's bytes.
inline bool readString(ProfileReader& reader, std::string& value)
{
    if (reader.Read(value))
        return true;
    reader.SkipToEnd();
    return false;
}

} // namespace ArchiveSlots
