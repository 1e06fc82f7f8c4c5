// Interned strings: a one-pointer handle onto a text that is stored once per
// group and lives until process exit (or a purge of its pool), so raw text
// pointers taken from it stay valid. A handle can also own a private copy.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace shared_str {
// The static empty text a null handle reads as.
template <typename CharT> const CharT* empty();
}

// CharT is always char; each (Group, Buckets) pair has its own pool. The
// instances in use are (253, 61), (254, 107), (255, 107) and (255, 61).
template <typename CharT, int Group, int Buckets>
class shared_string {
public:
    struct _Data {
        CharT* str;  // owned, NUL-terminated
        int len;     // without the NUL
        int ref;     // 0: private to one handle; else holders, the pool counting as one
    };

    shared_string() : mData(nullptr) {}
    // With pooled set the handle shares the interned record; otherwise it
    // owns a private copy. An empty text gives a null handle either way.
    shared_string(const std::basic_string<CharT>& text, bool pooled);
    shared_string(const shared_string& other);
    shared_string& operator=(const shared_string& other);
    ~shared_string() { clear(); }

    void clear();

    const CharT* c_str() const { return mData ? mData->str : shared_str::empty<CharT>(); }
    int length() const { return mData ? mData->len : 0; }
    bool isEmpty() const { return mData == nullptr; }
    const _Data* data() const { return mData; }
    size_t hash() const { return hashText(c_str()); }

    bool operator==(const shared_string& other) const;
    bool operator!=(const shared_string& other) const { return !(*this == other); }

    // The pooled record of a text with one reference for the caller; null for
    // a null or empty text.
    static _Data* cache(const CharT* text);
    // A new private record (ref 0); null for a null or empty text.
    static _Data* copy(const CharT* text);
    static bool raw_lesser(const _Data* a, const _Data* b);
    // Deletes every pooled record that only the pool still holds. Text
    // pointers of the deleted records are invalid afterwards.
    static void purge();

    static unsigned hashText(const CharT* text);
    static std::vector<_Data*>& _getBucket(unsigned index);

private:
    // Releases the pool's references at process exit; it is created right
    // after the bucket array, so it runs before the array is destroyed.
    struct _BucketKeeper {
        explicit _BucketKeeper(std::vector<_Data*>* buckets) : mBuckets(buckets) {}
        ~_BucketKeeper();
        std::vector<_Data*>* mBuckets;
    };

    static void deleteRecord(_Data* data);

    _Data* mData;
};

namespace std {
template <typename CharT, int Group, int Buckets>
struct hash<shared_string<CharT, Group, Buckets>> {
    size_t operator()(const shared_string<CharT, Group, Buckets>& s) const { return s.hash(); }
};
}  // namespace std
