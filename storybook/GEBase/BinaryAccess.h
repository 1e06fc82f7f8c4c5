// The module's own binary files, assembled and read in memory: values take
// their size rounded up to the alignment (native little-endian), strings are
// a u32 length, the bytes and zero filler. The file has no header of its own.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace BinaryAccess {

// Writes the first size bytes of data with one write, atomically.
struct SaveDiskFile {
    static bool Save(const std::string& path, const std::vector<uint8_t>& data, unsigned size);
};

// Loads a whole file into data. A file that cannot be opened leaves data and
// position as they were; otherwise position becomes 0. A file larger than
// the reader's cap is refused, with a trace, before anything is allocated.
struct LoadDiskFile {
    // With a content file's whole-file cap (File::kMaxWholeFile).
    static bool Load(const std::string& path, std::vector<uint8_t>& data, unsigned& position);
    static bool LoadUpTo(const std::string& path, std::vector<uint8_t>& data, unsigned& position, size_t maxBytes);
};

// LoadDiskFile with a reader's own cap, for DataReader.
template <size_t MaxBytes>
struct LoadDiskFileUpTo {
    static bool Load(const std::string& path, std::vector<uint8_t>& data, unsigned& position)
    {
        return LoadDiskFile::LoadUpTo(path, data, position, MaxBytes);
    }
};

inline unsigned alignTo(unsigned n, unsigned align) { return (n + align - 1) / align * align; }

template <class SavePolicy = SaveDiskFile, unsigned Align = 4, unsigned Grow = 512>
class DataWriter {
public:
    DataWriter() : mPosition(0) {}

    // Makes room for n bytes at the position; new bytes are 0.
    void UpdateBufferSize(unsigned n)
    {
        if (mBuffer.size() >= size_t(mPosition) + n)
            return;
        mBuffer.resize(alignTo(mPosition + n, Grow));
        std::fill(mBuffer.begin() + mPosition, mBuffer.end(), 0);
    }

    template <class T>
    void Write(const T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values are written as bytes");
        unsigned size = alignTo(sizeof value, Align);
        UpdateBufferSize(size);
        memcpy(&mBuffer[mPosition], &value, sizeof value);
        mPosition += size;
    }

    void Write(const std::string& text)
    {
        uint32_t length = static_cast<uint32_t>(text.size());
        Write(length);
        if (length == 0)
            return;
        unsigned size = alignTo(length, Align);
        UpdateBufferSize(size);
        memcpy(&mBuffer[mPosition], text.data(), length);
        mPosition += size;
    }

    bool Save(const std::string& path) const { return SavePolicy::Save(path, mBuffer, mPosition); }

    unsigned getPosition() const { return mPosition; }
    const std::vector<uint8_t>& getBuffer() const { return mBuffer; }

private:
    unsigned mPosition;
    std::vector<uint8_t> mBuffer;
};

template <class P, unsigned A, unsigned G, class T>
DataWriter<P, A, G>& operator<<(DataWriter<P, A, G>& writer, const T& value)
{
    writer.Write(value);
    return writer;
}

template <class LoadPolicy = LoadDiskFile, unsigned Align = 4>
class DataReader {
public:
    DataReader() : mPosition(0) {}

    bool Load(const std::string& path) { return LoadPolicy::Load(path, mBuffer, mPosition); }

    // Reads a value when its aligned size remains; otherwise the value and
    // the position stay as they were.
    template <class T>
    bool Read(T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values are read as bytes");
        unsigned size = alignTo(sizeof value, Align);
        if (remaining() < size) {
            mEndedEarly = true;
            return false;
        }
        memcpy(&value, &mBuffer[mPosition], sizeof value);
        mPosition += size;
        return true;
    }

    // A stored length that runs past the data reads nothing: false, with the
    // string and the position as they were.
    bool Read(std::string& text)
    {
        uint32_t length = 0;
        if (remaining() < sizeof length) {
            mEndedEarly = true;
            return false;
        }
        memcpy(&length, &mBuffer[mPosition], sizeof length);
        if (length == 0) {
            mPosition += alignTo(sizeof length, Align);
            text.clear();
            return true;
        }
        size_t end = size_t(mPosition) + alignTo(sizeof length, Align) + length;
        if (end > mBuffer.size()) {
            mEndedEarly = true;
            return false;
        }
        mPosition += alignTo(sizeof length, Align);
        text.assign(reinterpret_cast<const char*>(&mBuffer[mPosition]), length);
        mPosition += std::min<size_t>(alignTo(length, Align), mBuffer.size() - mPosition);
        return true;
    }

    unsigned getPosition() const { return mPosition; }
    const std::vector<uint8_t>& getBuffer() const { return mBuffer; }
    unsigned remaining() const { return static_cast<unsigned>(mBuffer.size() - mPosition); }
    // True once a read wanted more than the data held: the data was cut.
    bool endedEarly() const { return mEndedEarly; }
    // Moves to the end, so that every later read keeps its value: for a
    // reader whose data was cut inside a string.
    void SkipToEnd() { mPosition = static_cast<unsigned>(mBuffer.size()); }

private:
    unsigned mPosition;
    std::vector<uint8_t> mBuffer;
    bool mEndedEarly = false;
};

template <class P, unsigned A, class T>
DataReader<P, A>& operator>>(DataReader<P, A>& reader, T& value)
{
    reader.Read(value);
    return reader;
}

} // namespace BinaryAccess
