// Documents for the data tree's round-trip test and benchmarks, made from a
// fixed seed so that every run reads the same bytes: a small configuration-like
// object, nested documents of records and documents of measured records whose
// fractions are partly written at full precision. The text is plain JSON
// (quoted keys and strings), which the tree's reader and any JSON reader both
// take.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gendoc {

class Random {
public:
    explicit Random(uint64_t seed) : mState(seed ? seed : 1) {}
    uint32_t next()
    {
        // xorshift64*: the same sequence on every compiler and library.
        mState ^= mState >> 12;
        mState ^= mState << 25;
        mState ^= mState >> 27;
        return static_cast<uint32_t>((mState * 0x2545F4914F6CDD1DULL) >> 32);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // A double in [0, 1) with all 53 bits of its significand drawn.
    double unit() { return static_cast<double>(((uint64_t)next() << 32 | next()) >> 11) * 0x1p-53; }

private:
    uint64_t mState;
};

class Writer {
public:
    explicit Writer(uint64_t seed) : mRandom(seed) {}

    std::string& text() { return mText; }
    Random& random() { return mRandom; }

    void word()
    {
        static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi",
                                                 "po", "da", "fe", "gu", "hi", "ja", "zo", "be"};
        const int n = 1 + mRandom.below(4);
        for (int i = 0; i < n; ++i)
            mText += kSyllables[mRandom.below(16)];
    }
    void key()
    {
        mText += '"';
        word();
        if (mRandom.below(3) == 0) {
            mText += '_';
            word();
        }
        mText += "\":";
    }
    void string()
    {
        mText += '"';
        const int words = 1 + mRandom.below(5);
        for (int i = 0; i < words; ++i) {
            if (i)
                mText += ' ';
            word();
        }
        if (mRandom.below(16) == 0)
            mText += "\\n";
        mText += '"';
    }
    void integer()
    {
        static const int kRanges[] = {10, 256, 30000, 2000000};
        int v = mRandom.below(kRanges[mRandom.below(4)]);
        if (mRandom.below(5) == 0)
            v = -v;
        mText += std::to_string(v);
    }
    void real()
    {
        char buf[32];
        const int whole = mRandom.below(2000) - 1000;
        if (mRandom.below(2))
            snprintf(buf, sizeof buf, "%d.%d", whole, mRandom.below(100));
        else
            snprintf(buf, sizeof buf, "%d.%06d", whole, mRandom.below(1000000));
        mText += buf;
    }
    void scalar()
    {
        switch (mRandom.below(10)) {
        case 0:
        case 1:
        case 2:
            integer();
            break;
        case 3:
        case 4:
            real();
            break;
        case 5:
        case 6:
        case 7:
            string();
            break;
        case 8:
            mText += mRandom.below(2) ? "true" : "false";
            break;
        default:
            mText += "null";
            break;
        }
    }
    void numberArray(int n, bool reals)
    {
        mText += '[';
        for (int i = 0; i < n; ++i) {
            if (i)
                mText += ',';
            reals ? real() : integer();
        }
        mText += ']';
    }
    // A fraction of a measurement in [-scale, scale): one in four written
    // exactly ("%.17g", as a program that saves a double whole writes it),
    // the others rounded to two to six places.
    void measure(double scale)
    {
        char buf[40];
        const double v = (mRandom.unit() * 2 - 1) * scale;
        if (mRandom.below(4) == 0)
            snprintf(buf, sizeof buf, "%.17g", v);
        else
            snprintf(buf, sizeof buf, "%.*f", 2 + mRandom.below(5), v);
        mText += buf;
    }
    // A record of measurements: an id, a name, a position, a ratio and
    // weight, a row of samples, a flag and now and then a note.
    void measuredRecord()
    {
        mText += "{\"id\":";
        integer();
        mText += ",\"name\":";
        string();
        mText += ",\"position\":[";
        for (int i = 0; i < 3; ++i) {
            if (i)
                mText += ',';
            measure(1000);
        }
        mText += "],\"ratio\":";
        measure(1);
        mText += ",\"weight\":";
        measure(100);
        mText += ",\"samples\":[";
        const int n = mRandom.below(6);
        for (int i = 0; i < n; ++i) {
            if (i)
                mText += ',';
            measure(10);
        }
        mText += "],\"valid\":";
        mText += mRandom.below(8) ? "true" : "false";
        if (mRandom.below(4) == 0) {
            mText += ",\"note\":";
            string();
        }
        mText += '}';
    }
    // One record: scalars, a short number array, and nested records down to
    // the given depth.
    void record(int depth)
    {
        mText += '{';
        const int members = 3 + mRandom.below(6);
        for (int i = 0; i < members; ++i) {
            if (i)
                mText += ',';
            key();
            const int kind = mRandom.below(10);
            if (kind < 6 || depth == 0) {
                scalar();
            } else if (kind < 8) {
                numberArray(2 + mRandom.below(12), mRandom.below(2));
            } else if (kind < 9) {
                record(depth - 1);
            } else {
                mText += '[';
                const int n = 1 + mRandom.below(4);
                for (int k = 0; k < n; ++k) {
                    if (k)
                        mText += ',';
                    record(depth - 1);
                }
                mText += ']';
            }
        }
        mText += '}';
    }

private:
    Random mRandom;
    std::string mText;
};

// About 2 KB: a few named sections of settings, as a configuration file.
inline std::string ConfigDocument()
{
    Writer w(0x5EED0001);
    std::string& t = w.text();
    t += "{\n";
    for (int s = 0; s < 5; ++s) {
        t += s ? ",\n" : "";
        w.key();
        t += "{\n";
        for (int i = 0; i < 6; ++i) {
            t += i ? ",\n  " : "  ";
            w.key();
            if (i == 5)
                w.numberArray(4, s % 2);
            else
                w.scalar();
        }
        t += "\n}";
    }
    t += "\n}\n";
    return t;
}

// A document of at least the given size: an object whose "records" array
// holds the records that writeRecord writes, after the given head members.
template <typename WriteRecord>
std::string RecordsDocument(size_t bytes, uint64_t seed, const char* head, WriteRecord writeRecord)
{
    Writer w(seed);
    std::string& t = w.text();
    t += std::string("{") + head + ",\"records\":[";
    for (int i = 0; t.size() < bytes; ++i) {
        if (i)
            t += ",\n";
        writeRecord(w);
    }
    t += "]}\n";
    return t;
}

// Records nested four deep.
inline std::string NestedDocument(size_t bytes, uint64_t seed)
{
    return RecordsDocument(bytes, seed, "\"name\":\"generated\",\"version\":3", [](Writer& w) { w.record(4); });
}

// Measured records.
inline std::string MeasuredDocument(size_t bytes, uint64_t seed)
{
    return RecordsDocument(bytes, seed, "\"name\":\"measured\",\"version\":1",
                           [](Writer& w) { w.measuredRecord(); });
}

inline std::string SmallNestedDocument() { return NestedDocument(200 * 1024, 0x5EED0002); }
inline std::string LargeNestedDocument() { return NestedDocument(5 * 1024 * 1024, 0x5EED0003); }
inline std::string SmallMeasuredDocument() { return MeasuredDocument(200 * 1024, 0x5EED0004); }
inline std::string LargeMeasuredDocument() { return MeasuredDocument(5 * 1024 * 1024, 0x5EED0005); }

} // namespace gendoc
