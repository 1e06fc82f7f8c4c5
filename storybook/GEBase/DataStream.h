// Small byte streams that carry typed parameters: values are copied as their
// raw native bytes, strings as STRING_FLAG, a u32 of length + 1 and the text
// with its NUL. Passing a stream's limit is a programming error that no caller
// can go on from: it is a fatal check in every build.
#pragma once
#include "GEBase/trace.h"

#include <cstring>
#include <string>
#include <type_traits>

static const unsigned int STRING_FLAG = 0x53545230; // "0RTS" in memory order

namespace DataStreamDetail {

// The parameter names are those of the stream fields, so that a failed
// check reads as the stream's own.
template <class T>
inline void put(char* data, [[maybe_unused]] int MaxBufferSize, int& mCurPos, const T& v)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain values travel as raw bytes");
    FATAL_CHECK((int)sizeof(v) <= MaxBufferSize - mCurPos);
    memcpy(data + mCurPos, &v, sizeof v);
    mCurPos += static_cast<int>(sizeof v);
}

inline void putString(char* data, int MaxBufferSize, int& mCurPos, const char* text, size_t length)
{
    unsigned int len = static_cast<unsigned int>(length + 1);
    FATAL_CHECK((int)len <= MaxBufferSize - mCurPos - (int)sizeof(unsigned int) - (int)sizeof( STRING_FLAG ));
    put(data, MaxBufferSize, mCurPos, STRING_FLAG);
    put(data, MaxBufferSize, mCurPos, len);
    memcpy(data + mCurPos, text, length);
    data[mCurPos + length] = '\0';
    mCurPos += static_cast<int>(len);
}

} // namespace DataStreamDetail

// An in-place stream of Size bytes.
template <int Size>
class FXDataStream {
public:
    enum { MaxBufferSize = Size };

    FXDataStream() : mCurPos(0) { memset(mBuffer, 0, sizeof mBuffer); }

    template <class T>
    FXDataStream& operator<<(const T& v)
    {
        DataStreamDetail::put(mBuffer, MaxBufferSize, mCurPos, v);
        return *this;
    }
    FXDataStream& operator<<(const std::string& text)
    {
        DataStreamDetail::putString(mBuffer, MaxBufferSize, mCurPos, text.c_str(), text.size());
        return *this;
    }

    void setCurPos(int pos)
    {
        FATAL_CHECK(pos >= 0 && pos < MaxBufferSize);
        mCurPos = pos;
    }
    int getCurPos() const { return mCurPos; }
    const char* getBuffer() const { return mBuffer; }
    char* getBuffer() { return mBuffer; }

private:
    char mBuffer[Size];
    int mCurPos;
};

// A read view over bytes owned elsewhere.
class RDataStreamShell {
public:
    RDataStreamShell(int maxBufferSize, const void* data)
        : MaxBufferSize(maxBufferSize), data(static_cast<const char*>(data)), mCurPos(0)
    {
    }
    // A view over a whole in-place stream, not only its written part.
    template <int Size>
    explicit RDataStreamShell(const FXDataStream<Size>& stream)
        : MaxBufferSize(Size), data(stream.getBuffer()), mCurPos(0)
    {
    }

    template <class T>
    RDataStreamShell& operator>>(T& v)
    {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values travel as raw bytes");
        FATAL_CHECK((int)sizeof(v) <= MaxBufferSize - mCurPos);
        memcpy(&v, data + mCurPos, sizeof v);
        mCurPos += static_cast<int>(sizeof v);
        return *this;
    }
    // A string where STRING_FLAG stands; anywhere else the empty string, and
    // nothing is consumed.
    RDataStreamShell& operator>>(std::string& text)
    {
        unsigned int flag = 0;
        *this >> flag;
        if (flag != STRING_FLAG) {
            mCurPos -= static_cast<int>(sizeof flag);
            text.clear();
            return *this;
        }
        unsigned int len = 0;
        *this >> len;
        FATAL_CHECK(len <= static_cast<unsigned int>(MaxBufferSize - mCurPos));
        text.assign(data + mCurPos, strnlen(data + mCurPos, len));
        mCurPos += static_cast<int>(len);
        return *this;
    }

    int getCurPos() const { return mCurPos; }

    int MaxBufferSize;
    const char* data;
    int mCurPos;
};

namespace DataStreamDetail {

// The write views over a caller's buffer; Derived adds its string form.
template <class Derived>
class WriteShell {
public:
    WriteShell(int maxBufferSize, void* data)
        : MaxBufferSize(maxBufferSize), data(static_cast<char*>(data)), mCurPos(0)
    {
    }

    template <class T>
    Derived& operator<<(const T& v)
    {
        put(data, MaxBufferSize, mCurPos, v);
        return static_cast<Derived&>(*this);
    }

    int getCurPos() const { return mCurPos; }

    int MaxBufferSize;
    char* data;
    int mCurPos;

protected:
    Derived& string(const char* text, size_t length)
    {
        putString(data, MaxBufferSize, mCurPos, text, length);
        return static_cast<Derived&>(*this);
    }
};

} // namespace DataStreamDetail

// A write view over a caller's buffer.
class WDataStreamShell : public DataStreamDetail::WriteShell<WDataStreamShell> {
public:
    WDataStreamShell(int maxBufferSize, void* data) : WriteShell(maxBufferSize, data) {}

    using WriteShell::operator<<;
    WDataStreamShell& operator<<(const char* text) { return string(text, strlen(text)); }
    WDataStreamShell& operator<<(char* text) { return string(text, strlen(text)); }
};

// The write view that vector-figure data is stored with.
class DataStreamShell : public DataStreamDetail::WriteShell<DataStreamShell> {
public:
    DataStreamShell(int maxBufferSize, void* data) : WriteShell(maxBufferSize, data) {}

    using WriteShell::operator<<;
    DataStreamShell& operator<<(const std::string& text) { return string(text.c_str(), text.size()); }
};
