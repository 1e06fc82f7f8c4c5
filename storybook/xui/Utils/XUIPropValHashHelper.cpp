/*
 * Stores each distinct property value once and names it by a 16-bit index, using hash chains to
 * find a value already stored. AddElement walks the chain of the value's bucket and either reuses
 * an index or appends a copy to mValues. Each success also adds the index to mIndices, so adding
 * A, B, A leaves 0, 1, 0 there and two values. ClearCache empties everything, and indices handed
 * out before it no longer apply.
 */
#include "xui/Utils/XUIPropValHashHelper.h"

#include <cmath>

#include "GEBase/trace.h"
#include "xui/Core/XuiAlloc.h"

namespace {

// A float scaled by 4096 and truncated to an unsigned 32-bit word.
uint32_t Scaled(float x)
{
    double v = static_cast<double>(x) * 4096.0;
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    // Going through int64_t lets negative values wrap in a defined way: -0.5 gives -2048 and then
    // 4294965248.
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

uint32_t Digest(const XUIElementPropVal& value)
{
    // A digest need not be unique, as XUIElementPropVal_IsEqual decides in AddElement: colours
    // (1,0,0,1) and (0,1,0,1) both give 8192.
    switch (value.type) {
    case XUI_EPT_EMPTY:
    case XUI_EPT_BOOL:
        return value.words[0] != 0 ? 1u : 0u;
    case XUI_EPT_INTEGER:
    case XUI_EPT_UNSIGNED:
        return value.words[0];
    case XUI_EPT_OBJECT:
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value.objVal));
    case XUI_EPT_FLOAT:
        return Scaled(value.floatVal);
    case XUI_EPT_STRING: {
        uint32_t d = 0;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(value.strVal ? value.strVal : ""); *c; ++c)
            d = (d + *c * 0x2F59Fu) * 0x617B3u;
        return d;
    }
    case XUI_EPT_COLOR:
        return Scaled(value.colorVal.r) + Scaled(value.colorVal.g) + Scaled(value.colorVal.b)
               + Scaled(value.colorVal.a);
    case XUI_EPT_VECTOR:
        return Scaled(value.vecVal.x) + Scaled(value.vecVal.y) + Scaled(value.vecVal.z);
    case XUI_EPT_QUATERNION:
        return Scaled(value.quatVal.x) + Scaled(value.quatVal.y) + 2u * Scaled(value.quatVal.z);
    case XUI_EPT_CUSTOM: {
        uint32_t n = 0;
        if (value.customVal.data)
            n = *static_cast<const uint32_t*>(value.customVal.data);
        return n;
    }
    default:
        return 0;
    }
}

}  // namespace

Xui::XUIPropValHashHelper::~XUIPropValHashHelper()
{
    ClearCache();
}

uint32_t Xui::XUIPropValHashHelper::Hash(const XUIElementPropVal& value)
{
    return (Digest(value) << 4) | (value.type & 0xFu);
}

uint32_t Xui::XUIPropValHashHelper::BucketOf(uint32_t hash) const
{
    // mBuckets must not be empty here. The mask reaches every bucket only if their number is a
    // power of two, a property that doubling in Grow keeps.
    return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & static_cast<uint32_t>(mBuckets.size() - 1);
}

void Xui::XUIPropValHashHelper::Grow()
{
    std::vector<Node*> old;
    old.swap(mBuckets);
    mBuckets.assign(old.empty() ? kBucketCount : old.size() * 2, nullptr);
    // Each chain keeps its order, so equal hashes are met as before.
    std::vector<Node**> tails(mBuckets.size());
    for (size_t b = 0; b < mBuckets.size(); ++b)
        tails[b] = &mBuckets[b];
    for (Node* head : old) {
        while (head) {
            Node* next = head->next;
            // Nodes keep no hash, so it is worked out anew from the stored value.
            uint32_t b = BucketOf(Hash(mValues[head->index]));
            head->next = nullptr;
            *tails[b] = head;
            tails[b] = &head->next;
            head = next;
        }
    }
}

int32_t Xui::XUIPropValHashHelper::AddElement(const XUIElementPropVal& value)
{
    if (mBuckets.empty())
        Grow();
    Node** tail = &mBuckets[BucketOf(Hash(value))];
    for (; *tail; tail = &(*tail)->next) {
        if (XUIElementPropVal_IsEqual(&mValues[(*tail)->index], &value)) {
            mIndices.push_back((*tail)->index);
            return (*tail)->index;
        }
    }
    if (mValues.size() >= kMaxValues) {
        TRACE_ALWAYS("[Xui] Error: more than %u distinct key-frame values in one scene", kMaxValues);
        return -1;
    }
    // The node comes first, so a failed value copy has only the node to give back and the table is
    // unchanged.
    Node* node = static_cast<Node*>(XuiAllocTaggedFunc(sizeof(Node), "Utils/XuiTools", __func__, __LINE__));
    if (!node)
        return -1;
    XUIElementPropVal copy;
    if (XUI_FAILED(XUIElementPropVal_CopyConstruct(&copy, &value))) {
        XuiFree(node);
        return -1;
    }
    uint16_t index = static_cast<uint16_t>(mValues.size());
    mValues.push_back(copy);
    node->index = index;
    node->next = nullptr;
    *tail = node;
    mIndices.push_back(index);
    // Grow replaces the buckets tail may point into, so it must run after the node is linked.
    if (mValues.size() > mBuckets.size())
        Grow();
    return index;
}

void Xui::XUIPropValHashHelper::ClearCache()
{
    for (Node* head : mBuckets) {
        while (head) {
            Node* next = head->next;
            XuiFree(head);
            head = next;
        }
    }
    for (XUIElementPropVal& value : mValues)
        XUIElementPropVal_Destruct(&value);
    // With no buckets left, the next AddElement starts over through Grow.
    mBuckets.clear();
    mIndices.clear();
    mValues.clear();
}
