// The handle by which game objects name each other, in messages, screen cells
// and scripts: a pool index and a slot of that pool, with the generation the
// pool had when it gave the handle. Every use looks the object up again, so a
// stale handle (its world gone, or its level released) gives null.
#pragma once
#include "GEBase/Rflx.h"

#include <cstdint>

class XObject;

struct XObjectID {
    int16_t mPoolIndex;
    uint16_t mSlot;
    // 0 names no pool's objects: pools count their generations from 1.
    uint32_t mGeneration;

    XObjectID() : mPoolIndex(-1), mSlot(0xFFFF), mGeneration(0) {}
    XObjectID(int16_t poolIndex, uint16_t slot, uint32_t generation = 0)
        : mPoolIndex(poolIndex), mSlot(slot), mGeneration(generation)
    {
    }

    // slot × 65536 + the pool index's 16 bits, as messages carry it; the
    // generation is not part of it.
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

extern const XObjectID INVALID_OBJID;
// Slot 0x7FFF names the owner of the pool (its world), never an object.
const uint16_t kXObjectOwnerSlot = 0x7FFF;
const uint16_t kXObjectInvalidSlot = 0xFFFF;

// Handles are equal when they name the same slot of the same pool under the
// same generation: a handle kept past its world or level never equals the
// object that took its slot since.
bool isObjectIDEqual(const XObjectID& a, const XObjectID& b);
bool isObjectIDNotEqual(const XObjectID& a, const XObjectID& b);
// A handle of a live pool's generation, with a slot and a pool index.
bool isObjectIDValid(const XObjectID& id);
