// The interface of every archive of the player's progress: it appends its
// record to the progress file's writer and reads it back from the reader,
// continuing where the previous archive stopped.
#pragma once
#include "GEBase/BinaryAccess.h"

typedef BinaryAccess::DataWriter<BinaryAccess::SaveDiskFile, 4, 512> ProfileWriter;
typedef BinaryAccess::DataReader<BinaryAccess::LoadDiskFile, 4> ProfileReader;

class ISerializable {
public:
    virtual ~ISerializable() {}
    virtual void serialize(ProfileWriter& writer) = 0;
    virtual bool deserialize(ProfileReader& reader) = 0;
};

// Gives an archive class its id in the profile (0 to 4).
template <int N>
class ProfileData {
public:
    enum { ProfileID = N };
    virtual ~ProfileData() {}
};
