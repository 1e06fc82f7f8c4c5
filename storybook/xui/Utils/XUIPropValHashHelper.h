// The value pool of a scene conversion: every distinct key-frame value is
// stored once and referred to by a 16-bit pool index.
#pragma once

#include <cstdint>
#include <vector>

#include "xui/Core/XuiPropVal.h"

namespace Xui {

class XUIPropValHashHelper {
public:
    // Indices are 16 bits wide.
    static constexpr uint32_t kMaxValues = 65536;
    // The table starts with this many buckets and doubles whenever it holds
    // more values than buckets, so that a look-up stays short whatever the
    // size of the scene.
    static constexpr uint32_t kBucketCount = 512;

    struct Node {
        uint16_t index;
        Node* next;
    };

    XUIPropValHashHelper() = default;
    ~XUIPropValHashHelper();
    XUIPropValHashHelper(const XUIPropValHashHelper&) = delete;
    XUIPropValHashHelper& operator=(const XUIPropValHashHelper&) = delete;

    // The value's pool index, also appended to the index list; -1 (nothing
    // added) when the value is new and the pool already holds kMaxValues
    // values, or when it cannot be copied.
    int32_t AddElement(const XUIElementPropVal& value);
    // Frees every node and value; the storage of the sequences is kept.
    void ClearCache();
    static uint32_t Hash(const XUIElementPropVal& value);

    std::vector<Node*> mBuckets; // empty, or a power of two long

private:
    // The bucket of a hash: its bits mixed, since the low bits of the hashes
    // of round numbers are mostly zero.
    uint32_t BucketOf(uint32_t hash) const;
    void Grow();

public:
    std::vector<uint16_t> mIndices;
    std::vector<XUIElementPropVal> mValues;
};

}  // namespace Xui
