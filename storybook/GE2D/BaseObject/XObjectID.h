// The handle by which game objects name each other, in messages, screen cells
// and scripts: a pool index in the low half and a slot of that pool in the
// high half. Every use looks the object up again, so a stale handle gives null.
#pragma once
#include "GEBase/Rflx.h"

#include <cstdint>

class XObject;

struct XObjectID {
    int16_t mPoolIndex;
    uint16_t mSlot;

    XObjectID() : mPoolIndex(-1), mSlot(0xFFFF) {}
    XObjectID(int16_t poolIndex, uint16_t slot) : mPoolIndex(poolIndex), mSlot(slot) {}

    // slot × 65536 + the pool index's 16 bits, as scripts and messages carry it.
    uint32_t toUInt() const { return uint32_t(mSlot) << 16 | uint16_t(mPoolIndex); }
    static XObjectID fromUInt(uint32_t value)
    {
        return XObjectID(static_cast<int16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16));
    }

    // Null for an unknown pool or slot; with validOnly also for a removed object.
    XObject* getObj(bool validOnly) const;
    // As getObj(false), but the owner slot gives null.
    XObject* getObj2() const;
    // Marks the object removed; it stays in its pool until the pool is cleared.
    void removeObj() const;

    // The object (or, for the owner slot, the pool's owner) when its class is
    // T or derives from T; null otherwise. The result is also stored in out.
    template <class T>
    T* getTypedObj(T*& out, bool validOnly) const
    {
        rflx::RflxDynamicObject* candidate = typedCandidate(validOnly);
        rflx::_Class* klass = *T::_class();
        out = candidate && klass && rflx::isInstanceOf(candidate, klass) ? dynamic_cast<T*>(candidate) : nullptr;
        return out;
    }
    template <class T>
    T* getTypedObj2() const
    {
        T* out = nullptr;
        return getTypedObj<T>(out, true);
    }

private:
    rflx::RflxDynamicObject* typedCandidate(bool validOnly) const;
};
static_assert(sizeof(XObjectID) == 4, "a handle travels as one 32-bit word");

extern const XObjectID INVALID_OBJID;
// Slot 0x7FFF names the owner of the pool (its world), never an object.
const uint16_t kXObjectOwnerSlot = 0x7FFF;
const uint16_t kXObjectInvalidSlot = 0xFFFF;

// Handles are equal when their slots are: a world's objects share one pool.
bool isObjectIDEqual(const XObjectID& a, const XObjectID& b);
bool isObjectIDNotEqual(const XObjectID& a, const XObjectID& b);
bool isObjectIDValid(const XObjectID& id);
