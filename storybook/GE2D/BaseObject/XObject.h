// The base of everything that lives in a level of the 2D game world:
// reflected, created by class name into its world's pool and named elsewhere
// only by its XObjectID. A plain XObject is neither drawn, stepped nor filed.
#pragma once
#include "GE2D/BaseObject/IRenderAble.h"
#include "GE2D/BaseObject/XObjectID.h"
#include "GEBase/RflxBind.h"

#include <vector>

class XBaseGameWorld;
struct XInitialParams;
// What an object keeps of its status in a saved world: size bytes of buffer.
struct XObjectStatusSaveData {
    uint32_t size = 0;
    uint8_t buffer[32] = {};
};
struct XGameMsg;

class XObject : public rflx::RttiBind<XObject, rflx::RflxDynamicObject>, public IRenderAble, public IUpdateAble {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XObject)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // Registers "XObjectID", "XObject" and the handle tests with the current
    // script context.
    static void _initializeHook();

    // Scripts may keep an object's address: it is entered in the live-object
    // table, so that a script call on a deleted object does nothing.
    XObject();
    ~XObject() override;
    XObject(const XObject&) = delete;
    XObject& operator=(const XObject&) = delete;

    virtual bool initialize(const XInitialParams*) { return true; }
    void update(float) override {}
    void render() override {}
    RenderParams getRenderParams() override { return RenderParams(); }
    void getRenderAble(tSimpleArray<IRenderAble*, 200>&) override {}
    UpdaterParams getUpdaterParams() override { return UpdaterParams(); }
    void getUpdateAble(tSimpleArray<IUpdateAble*, 200>&) override {}
    virtual void saveStatus(XObjectStatusSaveData&) const {}
    virtual void loadStatus(const XObjectStatusSaveData&) {}
    virtual void resetStatus() {}
    // Adds the keys of the screen cells the object occupies.
    virtual void getLocatedScreen(std::vector<int>&) {}
    // True when the message counts as handled.
    virtual bool dealMessage(const XGameMsg&) { return true; }

    bool isValid() const { return mValid; }
    void setValid(bool valid) { mValid = valid; }
    XObjectID getObjID() const { return mObjID; }
    void setObjID(const XObjectID& id) { mObjID = id; }
    bool isDynamic() const { return IsDynamic; }
    XBaseGameWorld* getWorld() const { return mWorld; }
    void setWorld(XBaseGameWorld* world) { mWorld = world; }

    // Whether the object's class derives from the given one; its own class
    // does not count. Null and unknown names give false.
    bool isKindOfByName(const char* className) const;
    bool isKindOfByObj(const XObject* other) const;
    bool isKindOfByTypeInfo(rflx::_Class* klass) const;
    bool isChildOfByName(const char* className) const;
    bool isChildOfByObj(const XObject* other) const;
    bool isChildOfByTypeInfo(rflx::_Class* klass) const;

    XObjectID mObjID;
    bool mValid = true;
    // Kept in the entity manager's global list, visited every frame, instead
    // of screen cells.
    bool IsDynamic = false;
    XBaseGameWorld* mWorld = nullptr;
};
