// The interface of every archive of the player's progress: it appends its
// record to the progress file's writer and reads it back from the reader,
// continuing where the previous archive stopped.
#pragma once
#include "GEBase/BinaryAccess.h"

#include <memory>

typedef BinaryAccess::DataWriter<BinaryAccess::SaveDiskFile, 4, 512> ProfileWriter;
// The most a progress file may hold: a child's progress through a book (its
// levels, badges, reading path and tutorials) takes a few kilobytes. A larger
// file is refused unread and kept aside as any unreadable one.
const size_t kMaxProgressFileBytes = size_t(4) << 20;
typedef BinaryAccess::DataReader<BinaryAccess::LoadDiskFileUpTo<kMaxProgressFileBytes>, 4> ProfileReader;

class ISerializable {
public:
    virtual ~ISerializable() {}
    virtual void serialize(ProfileWriter& writer) = 0;
    // False when the data ends before the record does; the fields read so
    // far then hold the file's values.
    virtual bool deserialize(ProfileReader& reader) = 0;
    // An archive of the same kind holding the same values: a file is read
    // into copies first, so that one cut short leaves the archives as they were.
    virtual std::unique_ptr<ISerializable> copy() const = 0;
};

// The archive class T, copied as itself.
template <class T>
class CopyableArchive : public ISerializable {
public:
    std::unique_ptr<ISerializable> copy() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

// Gives an archive class its id in the profile (0 to 4).
template <int N>
class ProfileData {
public:
    enum { ProfileID = N };
    virtual ~ProfileData() {}
};
