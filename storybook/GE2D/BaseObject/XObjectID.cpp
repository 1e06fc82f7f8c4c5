/*
 * Turns handles into objects by way of the pool table, leaving the slot and generation checks of
 * getObj to the pool's get. The owner slot is handled apart: getObj2 and removeObj turn it away,
 * while typedCandidate answers it with the pool's owner for the typed getters.
 */
#include "GE2D/BaseObject/XObjectID.h"

#include "GE2D/BaseObject/XObject.h"
#include "GE2D/BaseObject/XObjectPool.h"
#include "GEBase/trace.h"

const XObjectID INVALID_OBJID;

// A handle from fromUInt has generation 0, so it differs from the pool's own handle for the same
// slot.
bool isObjectIDEqual(const XObjectID& a, const XObjectID& b)
{
    return a.mSlot == b.mSlot && a.mPoolIndex == b.mPoolIndex && a.mGeneration == b.mGeneration;
}

bool isObjectIDNotEqual(const XObjectID& a, const XObjectID& b) { return !isObjectIDEqual(a, b); }

// Does not look into the slot: a removed object's handle still passes.
bool isObjectIDValid(const XObjectID& id)
{
    if (id.mSlot == kXObjectInvalidSlot || id.mPoolIndex == -1)
        return false;
    const XObjectPool* pool = XObjectPool::getPool(id.mPoolIndex);
    return pool && pool->getGeneration() == id.mGeneration;
}

XObject* XObjectID::getObj(bool validOnly) const
{
    XObjectPool* pool = XObjectPool::getPool(mPoolIndex);
    XObject* object = pool ? pool->get(*this) : nullptr;
    if (object && validOnly && !object->isValid())
        return nullptr;
    return object;
}

XObject* XObjectID::getObj2() const { return mSlot == kXObjectOwnerSlot ? nullptr : getObj(false); }

void XObjectID::removeObj() const
{
    if (mSlot == kXObjectOwnerSlot)
        return;
    if (XObject* object = getObj(false))
        object->setValid(false);
}

rflx::RflxDynamicObject* XObjectID::typedCandidate(bool validOnly) const
{
    // validOnly applies to objects only; an owner is returned without that test.
    if (mSlot != kXObjectOwnerSlot)
        return getObj(validOnly);
    // Handles come from scripts and messages too: an owner handle of a pool
    // that is gone is refused, not trusted.
    XObjectPool* pool = XObjectPool::getPool(mPoolIndex);
    if (!pool || pool->getGeneration() != mGeneration) {
        TRACE_ALWAYS("XObjectID: owner handle 0x%08x names no pool", toUInt());
        return nullptr;
    }
    return pool->getOwner();
}
