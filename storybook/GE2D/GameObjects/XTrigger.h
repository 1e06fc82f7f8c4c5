// Invisible areas of a level that watch one entity (the player unless the
// level names another) and send a message when it enters and when it
// leaves; a bound trigger moves with its entity, an event trigger binds the
// player when the player first enters it.
#pragma once
#include "GE2D/BaseObject/XObject.h"
#include "GE2D/GameMessage/XGameMsg.h"
#include "GEBase/Math/tAABB.h"

#include <string>

class XTrigger : public rflx::RttiBind<XTrigger, XObject> {
public:
    typedef tMath::tAABB<float, 2> Box;
    typedef tMath::tVector<float, 2> Vec2;

    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XTrigger)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    // The longest text parameter a message holds (64 bytes less two ints,
    // the string marker, its length and the terminating zero).
    static constexpr size_t kMaxParam3 = 47;

    bool initialize(const XInitialParams* params) override;
    void update(float dt) override;
    void render() override {}
    RenderParams getRenderParams() override;
    void getRenderAble(tSimpleArray<IRenderAble*, 200>& out) override { out.push_back(this); }
    UpdaterParams getUpdaterParams() override;
    void getUpdateAble(tSimpleArray<IUpdateAble*, 200>& out) override { out.push_back(this); }
    void saveStatus(XObjectStatusSaveData& data) const override;
    void loadStatus(const XObjectStatusSaveData& data) override;
    void getLocatedScreen(std::vector<int>& keys) override;
    bool dealMessage(const XGameMsg& msg) override;

    virtual void updateAAbb() {}
    virtual void triggerIn();
    virtual void triggerOut();
    virtual void testTrigger();

    XGameMsgType getTrigInMsgType() const { return mTrigInMsgType; }
    Vec2 getTriggerStart() const { return mAABB.min; }
    Vec2 getTriggerEnd() const { return mAABB.max; }
    int getTriggerCount() const { return mTriggerCount; }

    int32_t mBindEntityID = 0;
    int32_t mTrigEntityID = 0;
    int32_t mTrigToEntityID = 0;
    XObjectID mBindObj{-1, 0xFFFF};
    XObjectID mTrigObj{-1, 0xFFFF};
    XObjectID mTrigToObj{-1, 0xFFFF};
    int32_t mTrigEventID = 0;
    XGameMsgType mTrigInMsgType = XGM_UnDefine;
    int32_t mTrigInParam1 = 0;
    int32_t mTrigInParam2 = 0;
    std::string mTrigInParam3;
    float mTrigInDelay = 0;
    XGameMsgType mTrigOutMsgType = XGM_UnDefine;
    int32_t mTrigOutParam1 = 0;
    int32_t mTrigOutParam2 = 0;
    std::string mTrigOutParam3;
    float mTrigOutDelay = 0;
    int32_t mTriggerCount = 0;
    int32_t mTotalTriggerCnt = 0;
    Box mAABB;
    tMath::tVector<float, 3> mPosition{0, 0, 0};
    Vec2 mTrigAreaStart{0, 0};
    Vec2 mTrigAreaEnd{0, 0};
    Box mLocatedBox;
    int32_t mCurrentScreenID = -1;
    int32_t mLayerIndex = 0;
    bool mInside = false;
    bool mWasInside = false;
    bool mGlobalTrigger = false;
    bool mIsNeedSave = false;

protected:
    // Sends one of the two messages: at once, as a sound, or through the bus.
    void send(XGameMsgType type, int32_t p1, int32_t p2, const std::string& p3, float delay, bool post);
    // The watched entity is in the area (and on the trigger's layer).
    bool watchedInside(XObject* watched) const;
    int cellAt(float x, float y) const;
};

class XBindTrigger : public rflx::RttiBind<XBindTrigger, XTrigger> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XBindTrigger)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    void updateAAbb() override;
    void testTrigger() override;
};

class XBindEventTrigger : public rflx::RttiBind<XBindEventTrigger, XTrigger> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XBindEventTrigger)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    bool initialize(const XInitialParams* params) override { return XTrigger::initialize(params); }
    void testTrigger() override;
};
