// The store of a world's game objects: a slot table that only grows while the
// level lives, so a handle's slot never names a second object. Every pool
// sits in a static table, whose index is the low half of its handles. A pool
// takes a new generation when it is made and when it is cleared: handles of
// an earlier world or level in the same table entry and slot resolve to
// nothing.
#pragma once
#include "GE2D/BaseObject/XObjectID.h"
#include "GEBase/tUtils.h"

#include <vector>

class XObjectTaskFunction {
public:
    virtual ~XObjectTaskFunction() = default;
    virtual void operator()(XObject* object) = 0;
};

class XObjectFindFunction {
public:
    virtual ~XObjectFindFunction() = default;
    virtual bool operator()(XObject* object) = 0;
};

class XObjectPool {
public:
    XObjectPool();
    ~XObjectPool();
    XObjectPool(const XObjectPool&) = delete;
    XObjectPool& operator=(const XObjectPool&) = delete;

    static XObjectPool* getPool(short index);

    // Takes the object and gives its handle; INVALID_OBJID, with the object
    // left to the caller, when the pool is full or the object null.
    XObjectID add(XObject* object);
    XObject* get(const XObjectID& id) const;
    XObject* CreateGameObject(rflx::_Class* klass);
    XObject* CreateGameObject(const char* className);
    // Over the slots first to last (last excluded, clamped to the table);
    // removed objects are included, empty slots are not.
    void forEach(XObjectTaskFunction& task, unsigned first, unsigned last);
    // Empties out, then adds the handles the function accepts; at most 200.
    void find(XObjectFindFunction& match, tSimpleArray<XObjectID, 200>& out, unsigned first, unsigned last);
    // Deletes every object; slots start again at 0, under a new generation.
    void clear();

    unsigned size() const { return static_cast<unsigned>(mObjects.size()); }
    short getPoolIndex() const { return mPoolIndex; }
    uint32_t getGeneration() const { return mGeneration; }
    // The handle of a slot as this pool gives it now.
    XObjectID idOf(unsigned slot) const { return XObjectID(mPoolIndex, uint16_t(slot), mGeneration); }
    rflx::RflxDynamicObject* getOwner() const { return mOwner; }
    void setOwner(rflx::RflxDynamicObject* owner) { mOwner = owner; }

    static std::vector<XObjectPool*> sPoolTable;

private:
    bool append(XObject* object);

    std::vector<XObject*> mObjects;
    short mPoolIndex = -1;
    uint32_t mGeneration = 0;
    rflx::RflxDynamicObject* mOwner = nullptr;
};
