#include "GE2D/BaseObject/XObjectPool.h"

#include "GE2D/BaseObject/XObject.h"
#include "GEBase/trace.h"

#include <algorithm>

std::vector<XObjectPool*> XObjectPool::sPoolTable;

namespace {

// Shared by all pools, so that a pool that takes a freed table entry never
// repeats a generation the entry had.
uint32_t sLastGeneration = 0;

uint32_t nextGeneration()
{
    // 0 is the generation of no pool; after 2^32 - 1 the count starts over.
    if (++sLastGeneration == 0)
        ++sLastGeneration;
    return sLastGeneration;
}

} // namespace

XObjectPool::XObjectPool() : mGeneration(nextGeneration())
{
    auto freeEntry = std::find(sPoolTable.begin(), sPoolTable.end(), nullptr);
    if (freeEntry != sPoolTable.end()) {
        *freeEntry = this;
        mPoolIndex = static_cast<short>(freeEntry - sPoolTable.begin());
    } else {
        mPoolIndex = static_cast<short>(sPoolTable.size());
        sPoolTable.push_back(this);
    }
}

XObjectPool::~XObjectPool()
{
    clear();
    if (mPoolIndex >= 0 && static_cast<size_t>(mPoolIndex) < sPoolTable.size())
        sPoolTable[mPoolIndex] = nullptr;
}

XObjectPool* XObjectPool::getPool(short index)
{
    if (index < 0 || static_cast<size_t>(index) >= sPoolTable.size())
        return nullptr;
    return sPoolTable[index];
}

bool XObjectPool::append(XObject* object)
{
    // The owner slot is never given to an object: its handle would resolve
    // to the world.
    if (mObjects.size() == kXObjectOwnerSlot)
        mObjects.push_back(nullptr);
    // Slot 0xFFFF would make an invalid handle.
    if (mObjects.size() >= kXObjectInvalidSlot) {
        TRACE_ALWAYS("XObjectPool: pool %d is full (%u slots)", mPoolIndex, size());
        return false;
    }
    object->setObjID(idOf(static_cast<unsigned>(mObjects.size())));
    mObjects.push_back(object);
    return true;
}

XObjectID XObjectPool::add(XObject* object)
{
    if (!object) {
        TRACE_ALWAYS("XObjectPool: pool %d was given no object to add", mPoolIndex);
        return INVALID_OBJID;
    }
    if (!append(object))
        return INVALID_OBJID;
    return object->getObjID();
}

XObject* XObjectPool::get(const XObjectID& id) const
{
    if (id.mPoolIndex != mPoolIndex || id.mGeneration != mGeneration || id.mSlot >= mObjects.size())
        return nullptr;
    return mObjects[id.mSlot];
}

XObject* XObjectPool::CreateGameObject(rflx::_Class* klass)
{
    if (!klass)
        return nullptr;
    rflx::RflxObject* created = nullptr;
    if (rflx::createObject(klass, &created) != rflx::ec_ok || !created)
        return nullptr;
    if (!rflx::isInstanceOf(created, klass)) {
        rflx::destroyObject(created);
        return nullptr;
    }
    // Class names come from level files: a reflected class that is no game
    // object is refused here.
    rflx::_Class* objectClass = *XObject::_class();
    if (!objectClass || !rflx::isInstanceOf(created, objectClass)) {
        TRACE_ALWAYS("XObjectPool: class %s is no game object", rflx::getClassName(klass));
        rflx::destroyObject(created);
        return nullptr;
    }
    XObject* object = static_cast<XObject*>(created);
    if (!append(object)) {
        delete object;
        return nullptr;
    }
    return object;
}

XObject* XObjectPool::CreateGameObject(const char* className)
{
    if (!className)
        return nullptr;
    rflx::_Class* klass = rflx::findClass(className);
    if (!klass) {
        TRACE_ALWAYS("XObjectPool: no class named \"%s\"", className);
        return nullptr;
    }
    return CreateGameObject(klass);
}

void XObjectPool::forEach(XObjectTaskFunction& task, unsigned first, unsigned last)
{
    // The task may create objects: the table is read afresh at each step.
    for (unsigned slot = first; slot < last && slot < mObjects.size(); ++slot)
        if (XObject* object = mObjects[slot])
            task(object);
}

void XObjectPool::find(XObjectFindFunction& match, tSimpleArray<XObjectID, 200>& out, unsigned first, unsigned last)
{
    out.clear();
    for (unsigned slot = first; slot < last && slot < mObjects.size(); ++slot) {
        XObject* object = mObjects[slot];
        if (!object || !match(object))
            continue;
        if (out.size() == out.capacity()) {
            TRACE_ALWAYS("XObjectPool: more than %d objects match, the rest are left out", out.capacity());
            return;
        }
        out.push_back(object->getObjID());
    }
}

void XObjectPool::clear()
{
    // Emptied first, so that a destructor that looks up handles finds nothing.
    std::vector<XObject*> objects;
    objects.swap(mObjects);
    mGeneration = nextGeneration();
    for (XObject* object : objects)
        delete object;
}
