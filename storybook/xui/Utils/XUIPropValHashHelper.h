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

    std::vector<Node*> mBuckets;
    std::vector<uint16_t> mIndices;
    std::vector<XUIElementPropVal> mValues;
};

}  // namespace Xui
