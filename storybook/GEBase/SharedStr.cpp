/*
 * Keeps text behind handles that either share a pooled record or own a private one. The reference
 * count tells them apart: 0 marks a private record, which assignment duplicates, while a pooled
 * record counts the pool plus its handles and is shared. cache() hashes the text to a sorted
 * bucket and searches it, and purge() drops records that only the pool still holds.
 */
#include "GEBase/SharedStr.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace shared_str {
template <typename CharT> const CharT* empty()
{
    static const CharT _null[1] = {0};
    return _null;
}
template const char* empty<char>();
}  // namespace shared_str

namespace {
template <typename CharT> size_t textLength(const CharT* text)
{
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

template <typename CharT> bool sameText(const CharT* a, const CharT* b)
{
    if (a == b) {
        return true;
    }
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) {
            return true;
        }
    }
    return false;
}
}  // namespace

#define SHARED_STRING_T template <typename CharT, int Group, int Buckets>
#define SHARED_STRING shared_string<CharT, Group, Buckets>

SHARED_STRING_T
unsigned SHARED_STRING::hashText(const CharT* text)
{
    unsigned h = 0;
    for (; *text != 0; ++text) {
        using U = typename std::make_unsigned<CharT>::type;
        // The unsigned cast keeps negative chars from being sign-extended, and overflow wraps.
        // With 32-bit unsigned, "a" gives 97 * 193951 * 399283 = 4206868493 after wrapping, which
        // is bucket 16 of 61.
        h = (h + static_cast<U>(*text) * 193951u) * 399283u;
    }
    return h;
}

SHARED_STRING_T
std::vector<typename SHARED_STRING::_Data*>& SHARED_STRING::_getBucket(unsigned index)
{
    static std::vector<_Data*> buckets[Buckets];
    // Constructed after the buckets and so destroyed before them, which lets its destructor still
    // walk them.
    static _BucketKeeper bkeeper(buckets);
    return buckets[index];
}

SHARED_STRING_T
SHARED_STRING::_BucketKeeper::~_BucketKeeper()
{
    for (int i = 0; i < Buckets; ++i) {
        for (_Data* data : mBuckets[i]) {
            assert(data->ref > 0 && "data->ref > 0");
            // Records that handles still use survive the pool; the last handle deletes them.
            if (--data->ref == 0) {
                deleteRecord(data);
            }
        }
        mBuckets[i].clear();
        mBuckets[i].shrink_to_fit();
    }
}

SHARED_STRING_T
void SHARED_STRING::deleteRecord(_Data* data)
{
    delete[] data->str;
    delete data;
}

SHARED_STRING_T
bool SHARED_STRING::raw_lesser(const _Data* a, const _Data* b)
{
    if (a == b) {
        return false;
    }
    using U = typename std::make_unsigned<CharT>::type;
    const CharT* pa = a->str;
    const CharT* pb = b->str;
    for (;; ++pa, ++pb) {
        // The terminator is the smallest code, so "ab" sorts before "abc".
        if (*pa == 0 || *pa != *pb) {
            return static_cast<U>(*pa) < static_cast<U>(*pb);
        }
    }
}

SHARED_STRING_T
typename SHARED_STRING::_Data* SHARED_STRING::cache(const CharT* text)
{
    // Empty text has no record; a null mData stands for it.
    if (text == nullptr || *text == 0) {
        return nullptr;
    }
    std::vector<_Data*>& bucket = _getBucket(hashText(text) % Buckets);
    // A probe record lets the search use the same ordering as the bucket.
    _Data probe = {const_cast<CharT*>(text), 0, 0};
    auto pos = std::lower_bound(bucket.begin(), bucket.end(), &probe, raw_lesser);
    if (pos != bucket.end() && sameText((*pos)->str, text)) {
        ++(*pos)->ref;
        return *pos;
    }
    _Data* data = copy(text);
    data->ref = 2;  // the pool and the caller
    // Inserting at the search position keeps the bucket sorted.
    bucket.insert(pos, data);
    return data;
}

SHARED_STRING_T
typename SHARED_STRING::_Data* SHARED_STRING::copy(const CharT* text)
{
    if (text == nullptr || *text == 0) {
        return nullptr;
    }
    size_t len = textLength(text);
    _Data* data = new _Data;
    data->str = new CharT[len + 1];
    std::memcpy(data->str, text, (len + 1) * sizeof(CharT));
    data->len = static_cast<int>(len);
    data->ref = 0;
    return data;
}

SHARED_STRING_T
void SHARED_STRING::purge()
{
    for (int i = 0; i < Buckets; ++i) {
        std::vector<_Data*>& bucket = _getBucket(i);
        // A count of 1 means no handle is left. remove_if tests each record once and keeps the
        // order of the rest, so deleting inside the test works and the bucket stays sorted.
        auto end = std::remove_if(bucket.begin(), bucket.end(), [](_Data* data) {
            if (data->ref != 1) {
                return false;
            }
            deleteRecord(data);
            return true;
        });
        bucket.erase(end, bucket.end());
    }
}

SHARED_STRING_T
SHARED_STRING::shared_string(const std::basic_string<CharT>& text, bool pooled)
    : mData(pooled ? cache(text.c_str()) : copy(text.c_str()))
{
}

SHARED_STRING_T
SHARED_STRING::shared_string(const shared_string& other) : mData(nullptr)
{
    *this = other;
}

SHARED_STRING_T
SHARED_STRING& SHARED_STRING::operator=(const shared_string& other)
{
    if (this == &other) {
        return *this;
    }
    clear();
    if (other.mData == nullptr) {
        return *this;
    }
    // A private record has no count for a second owner, so it is duplicated.
    if (other.mData->ref == 0) {
        mData = copy(other.mData->str);
    } else {
        ++other.mData->ref;
        mData = other.mData;
    }
    return *this;
}

SHARED_STRING_T
void SHARED_STRING::clear()
{
    if (mData == nullptr) {
        return;
    }
    // While the pool is alive it holds one reference, so a handle only
    // deletes private records, or pooled ones after the keeper has run.
    if (mData->ref == 0 || --mData->ref == 0) {
        deleteRecord(mData);
    }
    mData = nullptr;
}

SHARED_STRING_T
bool SHARED_STRING::operator==(const shared_string& other) const
{
    return mData == other.mData || sameText(c_str(), other.c_str());
}

#undef SHARED_STRING
#undef SHARED_STRING_T

// The member bodies live here, so each combination in use must be instantiated; each has its own
// pool.
template class shared_string<char, 253, 61>;
template class shared_string<char, 254, 107>;
template class shared_string<char, 255, 107>;
template class shared_string<char, 255, 61>;
