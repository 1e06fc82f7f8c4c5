/*
 * Turns boxes placed in a level into messages sent when a watched entity crosses their edge.
 * initialize builds the box from level data, and dealMessage later turns entity ids into object
 * ids, so the level-enter message must arrive before there is anything named to watch. Each update
 * then moves the box, tests it, and compares mInside with mWasInside to choose triggerIn or
 * triggerOut, which both go through send. The two derived classes keep that flow and replace only
 * the moving or the testing step.
 */
#include "GE2D/GameObjects/XTrigger.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/Map/TerrainManager.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/RflxDefault.h"
#include "GEBase/trace.h"
#include "GERender/SFXFeatures.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

RFLX_AUTO_REGISTER(XTrigger, XTrigger, XObject, "XTrigger", "XObject")
RFLX_AUTO_REGISTER(XBindTrigger, XBindTrigger, XTrigger, "XBindTrigger", "XTrigger")
RFLX_AUTO_REGISTER(XBindEventTrigger, XBindEventTrigger, XTrigger, "XBindEventTrigger", "XTrigger")

namespace {

const uint16_t kOwnerSlot = 0x7fff;

// The watched object, the pool's owner for the owner slot.
XObject* resolve(const XObjectID& id) { return id.mSlot == kOwnerSlot ? id.getObj(false) : id.getObj(true); }

// Level text longer than a message holds is cut, with a trace.
std::string messageText(const char* text, const char* name)
{
    // The limit is kMaxParam3 characters, so a text of 60 keeps its first 47, while the trace
    // still prints the whole text.
    std::string value(text);
    if (value.size() > XTrigger::kMaxParam3) {
        TRACE_ALWAYS("XTrigger: %s \"%s\" is longer than %u characters; cut\n", name, text,
                     unsigned(XTrigger::kMaxParam3));
        value.resize(XTrigger::kMaxParam3);
    }
    return value;
}

} // namespace

// The message types and the running mTriggerCount are not listed here. The table is a function
// static, so the returned pointer stays valid for the whole run.
const rflx::PropDef* XTrigger::_getPropDefs(unsigned* count)
{
    typedef XTrigger T;
#define SB_TRIGGER_PROP(field, index, value)                                                                       \
    rflx::_addPropDef(0, &T::field, rflx::_internal::_memberOffset(&T::field), index, #field, nullptr, nullptr,     \
                      nullptr, rflx::makeDefaultValue(value))
    static const rflx::PropDef defs[] = {
        SB_TRIGGER_PROP(mBindEntityID, 0, int32_t(0)),
        SB_TRIGGER_PROP(mTrigEntityID, 1, int32_t(0)),
        SB_TRIGGER_PROP(mTrigToEntityID, 2, int32_t(0)),
        SB_TRIGGER_PROP(mTrigEventID, 3, int32_t(0)),
        SB_TRIGGER_PROP(mTrigInParam1, 4, int32_t(0)),
        SB_TRIGGER_PROP(mTrigInParam2, 5, int32_t(0)),
        SB_TRIGGER_PROP(mTrigInParam3, 6, std::string()),
        SB_TRIGGER_PROP(mTrigInDelay, 7, 0.0f),
        SB_TRIGGER_PROP(mTrigOutParam1, 8, int32_t(0)),
        SB_TRIGGER_PROP(mTrigOutParam2, 9, int32_t(0)),
        SB_TRIGGER_PROP(mTrigOutParam3, 10, std::string()),
        SB_TRIGGER_PROP(mTrigOutDelay, 11, 0.0f),
        SB_TRIGGER_PROP(mTotalTriggerCnt, 12, int32_t(0)),
        SB_TRIGGER_PROP(mCurrentScreenID, 13, int32_t(-1)),
        SB_TRIGGER_PROP(mGlobalTrigger, 14, false),
        SB_TRIGGER_PROP(mIsNeedSave, 15, false),
    };
#undef SB_TRIGGER_PROP
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

bool XTrigger::initialize(const XInitialParams* params)
{
    // The kind is checked first because the static_cast below has no check of its own.
    if (!params || params->kind != XInitialParams::kTrigger)
        return false;
    const XTriggerInitParams& p = static_cast<const XTriggerInitParams&>(*params);
    const Vec2 a(float(p.rangeMinX), float(p.rangeMinY)), b(float(p.rangeMaxX), float(p.rangeMaxY));
    // Level data may give the corners in either order. Sorting each axis makes min <= max: x
    // values 300 and 100 become a box from 100 to 300.
    mAABB = Box(Vec2(std::min(a.x, b.x), std::min(a.y, b.y)), Vec2(std::max(a.x, b.x), std::max(a.y, b.y)));
    mPosition = tMath::tVector<float, 3>((mAABB.min.x + mAABB.max.x) * 0.5f, (mAABB.min.y + mAABB.max.y) * 0.5f, 0);
    // The area is kept relative to the centre, so it stays true when a bound trigger moves. For x
    // from 100 to 300 the centre is 200 and the area runs from -100 to 100.
    mTrigAreaStart = mAABB.min - Vec2(mPosition.x, mPosition.y);
    mTrigAreaEnd = mAABB.max - Vec2(mPosition.x, mPosition.y);
    mLocatedBox = mAABB;
    mTrigInMsgType = GameMessage::getGameMessageFromName(p.inMsgType);
    mTrigOutMsgType = GameMessage::getGameMessageFromName(p.outMsgType);
    mBindEntityID = p.bindEntityId;
    mTrigEntityID = p.trigEntityId;
    mTrigToEntityID = p.trigToEntityId;
    mTrigEventID = p.trigEventId;
    mTotalTriggerCnt = p.trigTotalCount;
    mTrigInParam1 = p.inParam1;
    mTrigInParam2 = p.inParam2;
    mTrigOutParam1 = p.outParam1;
    mTrigOutParam2 = p.outParam2;
    // One byte more than the field, zeroed, so a text that fills the field still ends. The buffer
    // is reused for outParam3, whose copy overwrites the first text and must leave that last byte
    // alone, so both fields have to keep the same size.
    char text[sizeof p.inParam3 + 1] = {};
    memcpy(text, p.inParam3, sizeof p.inParam3);
    mTrigInParam3 = messageText(text, "TrigInParam3");
    memcpy(text, p.outParam3, sizeof p.outParam3);
    mTrigOutParam3 = messageText(text, "TrigOutParam3");
    mTrigInDelay = p.inDelay;
    mTrigOutDelay = p.outDelay;
    mIsNeedSave = p.needSave != 0;
    mGlobalTrigger = p.global != 0;
    mLayerIndex = mWorld ? int(mWorld->getTerrainManager().getLegalLayerIndex(0.0f)) : 0;
    return true;
}

bool XTrigger::dealMessage(const XGameMsg& msg)
{
    // Entity ids are resolved here and not in initialize, and again whenever the player changes,
    // so that the fallback follows the new player. The watched object and the receiver fall back
    // to the player when their id finds nothing; mBindObj has no fallback. A repeat also replaces
    // a binding that XBindEventTrigger made.
    if ((msg.mType == XGM_Notify_LevelEnter || msg.mType == XGM_Notify_PlayerIDChanged) && mWorld) {
        const XObjectID player = mWorld->getPlayerID();
        mBindObj = mWorld->getObjectIDFromEntityID(mBindEntityID);
        mTrigObj = mWorld->getObjectIDFromEntityID(mTrigEntityID);
        if (!mTrigObj.getObj(false))
            mTrigObj = player;
        mTrigToObj = mWorld->getObjectIDFromEntityID(mTrigToEntityID);
        if (!mTrigToObj.getObj(false))
            mTrigToObj = player;
    }
    return true;
}

void XTrigger::update(float)
{
    // A total of 0 or less means no limit. The count grows on leaving, so with a total of 1 the
    // trigger sends its enter and leave messages once and then stops, moving included.
    if (mTotalTriggerCnt > 0 && mTriggerCount >= mTotalTriggerCnt)
        return;
    // The box moves before the test, so the test sees this step's position.
    updateAAbb();
    testTrigger();
}

bool XTrigger::watchedInside(XObject* watched) const
{
    XEntity* entity = watched ? watched->getObjID().getTypedObj2<XEntity>() : nullptr;
    if (!entity)
        return false;
    // Overlap is judged on the entity's projected box. The layers must also match, unless the
    // trigger is global.
    return XEntity::boxesTouch(Box(entity->getProjectAABB()), mAABB) &&
           (mGlobalTrigger || entity->getLayerIndex() == mLayerIndex);
}

void XTrigger::testTrigger()
{
    XObject* watched = resolve(mTrigObj);
    // With nothing to watch, both flags are made equal, so a vanished entity causes no leave
    // message.
    if (!watched) {
        mWasInside = mInside;
        return;
    }
    if (!mTrigObj.getTypedObj2<XEntity>() && mTrigObj.mSlot != kOwnerSlot)
        return;
    mInside = watchedInside(watched);
    // Only a change between two tests sends anything: false to true enters, true to false leaves,
    // and staying on either side is silent.
    if (mWasInside && !mInside)
        triggerOut();
    else if (!mWasInside && mInside)
        triggerIn();
    mWasInside = mInside;
}

void XTrigger::send(XGameMsgType type, int32_t p1, int32_t p2, const std::string& p3, float delay, bool post)
{
    // XGM_UnDefine is how a trigger says that it has no message for this direction.
    if (type == XGM_UnDefine || !mWorld)
        return;
    // Scripts are delivered within this call, so neither the delay nor the post flag affects them.
    if (type == XGM_LaunchScript) {
        XGameMsg msg;
        msg.mType = type;
        msg.mReceiver = mTrigToObj;
        msg.mParams << p1 << p2 << p3;
        mWorld->deliverNow(msg);
        return;
    }
    // Sounds are played directly and never reach the bus. The hooks may be unset, and an id of 0
    // plays nothing.
    if (type == XGM_SFXSound || type == XGM_AmbientSound || type == XGM_BindSFXSound) {
        const anim2d::SFXFeatures& sound = anim2d::SFXFeatures::Get();
        const int id = sound.sndGetSFXID ? sound.sndGetSFXID(mTrigOutParam3.c_str()) : 0;
        if (id != 0 && sound.sndPlay)
            sound.sndPlay(id);
        return;
    }
    if (!post)
        return;
    // postMessage hands back the message to fill in, so the type, receiver and parameters are
    // written after the call. If it fails or gives no message, the event is dropped.
    XGameMsg* msg = nullptr;
    if (!mWorld->postMessage(&msg, delay) || !msg)
        return;
    msg->mType = type;
    msg->mReceiver = mTrigToObj;
    msg->mParams << p1 << p2 << p3;
}

void XTrigger::triggerIn()
{
    send(mTrigInMsgType, mTrigInParam1, mTrigInParam2, mTrigInParam3, mTrigInDelay, true);
}

void XTrigger::triggerOut()
{
    // XGM_BindSFXSound as the leave message is turned into XGM_UnDefine, so send does nothing.
    // When it is the enter message, post is false and an ordinary leave message is held back,
    // though a script or a sound still goes out. The count rises in every case.
    const bool bindSound = mTrigOutMsgType == XGM_BindSFXSound;
    send(bindSound ? XGM_UnDefine : mTrigOutMsgType, mTrigOutParam1, mTrigOutParam2, mTrigOutParam3, mTrigOutDelay,
         mTrigInMsgType != XGM_BindSFXSound);
    ++mTriggerCount;
}

RenderParams XTrigger::getRenderParams()
{
    RenderParams params;
    // The depth is 0 after initialize, and updateAAbb shifts only x and y.
    params.depth = mPosition.z;
    return params;
}

UpdaterParams XTrigger::getUpdaterParams() { return UpdaterParams(); }

void XTrigger::saveStatus(XObjectStatusSaveData& data) const
{
    if (!mIsNeedSave) {
        data.size = 0;
        return;
    }
    // The layout is eight bytes: the valid flag in byte 0, zeros in bytes 1 to 3, and the count in
    // bytes 4 to 7 in the machine's own byte order. loadStatus must match it.
    data.size = 8;
    memset(data.buffer, 0, 8);
    data.buffer[0] = mValid ? 1 : 0;
    memcpy(data.buffer + 4, &mTriggerCount, 4);
}

void XTrigger::loadStatus(const XObjectStatusSaveData& data)
{
    // A size of 0, written when saving is off, leaves the current state as it is. The inside flags
    // are not saved.
    if (data.size != 8)
        return;
    mValid = data.buffer[0] != 0;
    memcpy(&mTriggerCount, data.buffer + 4, 4);
}

int XTrigger::cellAt(float x, float y) const
{
    // The row comes from y and is passed first, the column from x second.
    return screenCellKey(screenCellIndex(y, GScreenHeight), screenCellIndex(x, GScreenWidth));
}

void XTrigger::getLocatedScreen(std::vector<int>& keys)
{
    // The cells of the box's rows and columns, a screen apart from its low
    // corner (depth 0: the depth factors add nothing).
    mCurrentScreenID = cellAt(mPosition.x, mPosition.y);
    const Box& box = mLocatedBox;
    appendAreaScreenKeys(box.min.x, box.min.y, box.max.x, box.max.y, GScreenWidth, GScreenHeight, keys);
}

void XBindTrigger::updateAAbb()
{
    XEntity* bound = mBindObj.getTypedObj2<XEntity>();
    if (!bound)
        return;
    // The position and both boxes take the same offset, so they stay aligned with each other.
    const Vec2 d = bound->getOffset();
    mPosition.x += d.x;
    mPosition.y += d.y;
    mAABB = Box(mAABB.min + d, mAABB.max + d);
    mLocatedBox = Box(mLocatedBox.min + d, mLocatedBox.max + d);
    // getLocatedScreen stores the cell compared here, so the entity manager is asked to refresh
    // only when the centre is in a different cell from the one last stored.
    if (cellAt(mPosition.x, mPosition.y) != mCurrentScreenID && mWorld && mWorld->getEntityManager())
        mWorld->getEntityManager()->refresh(mObjID);
}

void XBindTrigger::testTrigger()
{
    // A trigger that watches the entity it is bound to would always overlap it. Presence is tested
    // instead: the enter message goes out the first time the entity resolves, and the leave
    // message when it no longer does.
    const bool watchesBound = mTrigObj.mSlot == mBindObj.mSlot && mBindObj.mSlot != 0xFFFF;
    XObject* watched = resolve(mTrigObj);
    if (watchesBound) {
        if (!watched) {
            triggerOut();
            return;
        }
        if (!mWasInside)
            triggerIn();
        mInside = mWasInside = true;
        return;
    }
    XTrigger::testTrigger();
}

void XBindEventTrigger::testTrigger()
{
    XEntity* watched = mTrigObj.getTypedObj2<XEntity>();
    // Once mBindObj resolves the work is done. This test sends no message and adds nothing to the
    // count.
    if (!watched || !mWorld || mBindObj.getObj(true))
        return;
    // The collision box is used here, not the projected one, and the layer is not compared. The
    // player is what gets bound, whichever entity was watched.
    if (XEntity::boxesTouch(Box(watched->getCollisionBox()), mAABB))
        mBindObj = mWorld->getPlayerID();
}
