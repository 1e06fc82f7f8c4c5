/*
 * Gives a character its physics, its response to collisions and its answers to script commands.
 * initialIndividuality builds the physics machine and, if there is none yet, a controller whose
 * script manager uses the character as its translator. The two translating methods fill a
 * controller command, which the ground state reads, and return whether the script's command is
 * done. Collision works on the pending move in XCollisionData: blocks, camera and terrain are
 * tried in that order, and block and terrain hits correct the move. A block that was hit is told
 * at once by a message.
 */
#include "GE2D/GameObjects/XCharacter.h"
#include "GE2D/GameObjects/GameObjectUtil.h"

#include "GE2D/Camera/XCamera.h"
#include "GE2D/Controller/PlayerController.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/PhysicsStates.h"
#include "GE2D/Map/TerrainManager.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/FSMMachine.h"
#include "GEBase/Math/FloatHack.h"
#include "GEBase/RflxDefault.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <cfloat>
#include <cmath>
#include <cstring>

RFLX_AUTO_REGISTER(XCharacter, XCharacter, XEntity, "XCharacter", "XEntity")

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

using GameObjectUtil::readParam;

const int kStateCount = 34;

// Allowed state changes by from-state; 0 may go anywhere.
struct TransitionTable {
    // The row is the state to leave, the column the state to enter. A state without a row below
    // cannot be left through this table, and one that appears in no list, such as 33, can be
    // entered only from 0.
    unsigned char allowed[kStateCount][kStateCount] = {};
    TransitionTable()
    {
        for (int to = 0; to < kStateCount; ++to)
            allowed[0][to] = 1;
        const struct {
            int from;
            std::initializer_list<int> to;
        } rows[] = {
            {1, {2, 3, 13, 17, 19, 28, 31}},
            {2, {1, 2, 3, 10, 11, 13, 19, 23, 24, 27, 31}},
            {3, {1, 2, 3, 13, 19, 31}},
            {10, {2, 11, 27}},
            {11, {11}},
            {13, {13, 20, 31}},
            {17, {17, 19}},
            {19, {20, 23}},
            {20, {21, 23}},
            {21, {1, 2}},
            {23, {2}},
            {24, {2, 10, 11}},
            {27, {2, 10, 11}},
            {28, {1}},
            {31, {1}},
        };
        for (const auto& row : rows)
            for (int to : row.to)
                allowed[row.from][to] = 1;
    }
};

Box moved(const Box& box, const Vec2& by) { return Box(box.min + by, box.max + by); }

} // namespace

bool XCharacter::initialize(const XInitialParams* params)
{
    XEntity::initialize(params);
    return true;
}

// Can be called again: the physics machine is then rebuilt from scratch, while an existing
// controller and its command container stay. The air state is the default, so a character starts
// by falling until the ground test succeeds.
bool XCharacter::initialIndividuality()
{
    delete mPhysicsMachine;
    mPhysicsMachine = new FSMMachine(0);
    CPhxState_InAir* air = new CPhxState_InAir(this);
    mPhysicsMachine->addState(air);
    mPhysicsMachine->addState(new CPhxState_OnGround(this));
    mPhysicsMachine->addState(new CPhxState_InWater(this));
    mPhysicsMachine->setDefaultState(air);
    if (!mController) {
        PlayerController* controller = new PlayerController(this);
        setController(controller);
        // The container has to be set before the script manager gets it, because mCommandContainer
        // is read for that below.
        setCommandContainer(new ScriptCtrDataContainer());
        controller->mScriptManager.setTranslator(this);
        controller->mScriptManager.setSCDataContainer(mCommandContainer);
    }
    return true;
}

// Gives -1 without a machine or a current state, which matches none of the ids that callers
// compare with.
int XCharacter::physicsState() const
{
    const FSMState* current = mPhysicsMachine ? mPhysicsMachine->getCurrentState() : nullptr;
    return current ? current->getId() : -1;
}

// The states added in initialIndividuality have ids 0 to 2, so none of them turns collision off.
bool XCharacter::collisionOff() const
{
    const int id = physicsState();
    return id == 4 || id == 5 || id == 6;
}

bool XCharacter::isEntityCollisionNeedDetect(const XEntity* other, unsigned* layer) const
{
    return !collisionOff() && XEntity::isEntityCollisionNeedDetect(other, layer);
}

bool XCharacter::isTerrainCollisionNeedDetect(unsigned layer) const
{
    return !collisionOff() && XEntity::isTerrainCollisionNeedDetect(layer);
}

bool XCharacter::getStateTransitionInfo(unsigned from, unsigned to)
{
    static const TransitionTable mTransationTable;
    // As the comparison is unsigned, a negative state number arrives as a huge value and is
    // refused here, before it can index the table.
    if (from >= unsigned(kStateCount) || to >= unsigned(kStateCount))
        return false;
    return mTransationTable.allowed[from][to] != 0;
}

bool XCharacter::changeDirection(eDirection direction)
{
    // A state in transition keeps the direction it began with; state 10 is the exception and may
    // turn at any time.
    if (mStateMachine && mStateMachine->isStateInTransition() && mStateMachine->getCurrentState() != 10)
        return false;
    Direction = direction;
    return true;
}

// Stops at the first kind of obstacle that reports a hit, so the terrain is not tested in a call
// where a block or the camera was hit.
bool XCharacter::detectCollision(const Box& box, XCollisionData* data)
{
    if (detectEntityCollision(box, data))
        return true;
    if (detectCameraCollision(box, data))
        return true;
    return detectTerrainCollision(box, data);
}

bool XCharacter::detectTerrainCollision(const Box& box, XCollisionData* data)
{
    if (!mWorld || !isTerrainCollisionNeedDetect(unsigned(mLayerIndex)))
        return false;
    // The box is tested where the pending move would put it, and the correction is taken off that
    // move: a dx of 5 with a correction of 2 leaves 3. The second movement in the input is zero
    // because the terrain stands still.
    const Box at = moved(box, Vec2(data->dx, data->dy));
    Collision2DInput input{getOffset(), Vec2(0, 0), mFrameTime};
    Collision2DOutput output{};
    if (!mWorld->getTerrainManager().detectTerrainCollision(at, unsigned(mLayerIndex), &input, &output))
        return false;
    data->dx -= output.correctionA.x;
    data->dy -= output.correctionA.y;
    return true;
}

bool XCharacter::detectEntityCollision(const Box& box, XCollisionData* data)
{
    if (!mWorld || !mWorld->getEntityManager())
        return false;
    // Holds the box at the end of the pending move. hitBlock shifts it with each hit, so later
    // blocks are tested against the corrected place and the order of found can matter.
    Box m = moved(box, Vec2(data->dx, data->dy));
    tSimpleArray<XObjectID, 200> found;
    mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{mScreenID, true}, gDefaultBlockObjectFilterFunction,
                                                       *XEntity::_class(), found);
    const TerrainManager& ground = mWorld->getTerrainManager();
    bool hit = false;
    for (int i = 0; i < found.size(); ++i) {
        // Keeps the character from colliding with itself should the query return it.
        if (found[i].mSlot == mObjID.mSlot)
            continue;
        XEntity* candidate = found[i].getTypedObj2<XEntity>();
        if (!candidate)
            continue;
        Box k = Box(candidate->getCollisionBox());
        if (!FloatHack::LessThan(k.min.x, k.max.x) || !FloatHack::LessThan(k.min.y, k.max.y))
            continue;
        Collision2DInput input{getOffset(), candidate->getOffset(), mFrameTime};
        // A fresh copy for each block, because the depth shift below must not build up in m.
        Box e = Box(m);
        if (found[i].getTypedObj2<AllLayerBlockObject>()) {
            // During a layer change the depth itself moves the character on screen, so this
            // frame's share is added to its movement.
            if (mLayerSwitcher.isSwitching()) {
                const float speed = mLayerSwitcher.mSpeed;
                input.moveA += Vec2(speed * ground.mViewOffsetX * mFrameTime, speed * ground.mViewOffsetY * mFrameTime);
            }
            // These blocks skip the layer test. Each box is shifted by its own depth instead, so
            // that they meet where they appear on screen: with a view offset of 10, depths 2 and 1
            // shift them by 20 and 10.
            const float kz = candidate->getModel().m_fZ, ez = mModel.m_fZ;
            k = moved(k, Vec2(kz * ground.mViewOffsetX, kz * ground.mViewOffsetY));
            e = moved(e, Vec2(ez * ground.mViewOffsetX, ez * ground.mViewOffsetY));
        } else if (!isEntityCollisionNeedDetect(candidate, nullptr)) {
            continue;
        }
        Collision2DOutput output{};
        if (!hitBlock(m, e, k, found[i], input, data, output))
            continue;
        onBlockHit(found[i], output);
        hit = true;
    }
    return hit;
}

bool XCharacter::resolveBlockOverlap(Box e, Box k, const Collision2DInput& input, Collision2DOutput& output)
{
    if (!collision_AABB_AABB(e, k, input, &output))
        return false;
    // e and k are copies, so moving them changes nothing outside. They show whether the boxes
    // would still overlap once both corrections are applied.
    e = moved(e, -output.correctionA);
    k = moved(k, -output.correctionB);
    float dx = 0, dy = 0;
    const int cx = XEntity::rangeOverlapClass(e.min.x, e.max.x, k.min.x, k.max.x, dx);
    if (cx != 0 && XEntity::rangeOverlapClass(e.min.y, e.max.y, k.min.y, k.max.y, dy) != 0) {
        // Only the shorter way out is kept: with dx 5 and dy 2 the character moves by 2 along y.
        // On a tie x is used. The whole remainder goes to the character, and the block's
        // correction stays as it was.
        if (std::fabs(dx) > std::fabs(dy))
            dx = 0;
        else
            dy = 0;
        output.correctionA -= Vec2(dx, dy);
    }
    return true;
}

bool XCharacter::hitBlock(Box& m, const Box& e, const Box& k, const XObjectID& block, const Collision2DInput& input,
                          XCollisionData* data, Collision2DOutput& output)
{
    output = Collision2DOutput{};
    if (!resolveBlockOverlap(e, k, input, output))
        return false;
    // The correction is a difference, so it fits m as well, although e may be the box shifted by
    // depth. m and data must change together, as m stands for the box plus the pending move. With
    // several hits, lastHit names the last one.
    m = moved(m, -output.correctionA);
    data->dx -= output.correctionA.x;
    data->dy -= output.correctionA.y;
    data->lastHit = block;
    return true;
}

void XCharacter::sendCollision(const XObjectID& block, const Collision2DOutput& output)
{
    if (!mWorld)
        return;
    XGameMsg msg;
    msg.mType = XGM_CollisionDetected;
    msg.mSender = mObjID;
    msg.mReceiver = block;
    // The block takes this push off its own box and uses the id to find out on which side the
    // character stands.
    msg.mParams << output.correctionB.x << output.correctionB.y << mObjID;
    mWorld->deliverNow(msg);
}

void XCharacter::onBlockHit(const XObjectID& block, const Collision2DOutput& output) { sendCollision(block, output); }

void XCharacter::getFloorInfo(const Box& box, unsigned layer, const Vec2* move, TerrainInfo* current,
                              TerrainInfo* result)
{
    floorInfo(box, layer, move, current, result, true);
}

void XCharacter::renderShadow()
{
    if (!mShadowModel)
        return;
    const int id = physicsState();
    // Only the air and ground states have a shadow; a character without a physics state gives -1
    // and has none either.
    if (id != 0 && id != 1)
        return;
    TerrainInfo floor;
    getFloorInfo(shadowProbe(), unsigned(mLayerIndex), nullptr, nullptr, &floor);
    drawShadow(floor);
}

void XCharacter::setCameraForcus(XCamera& camera)
{
    const Box projected = getProjectAABB();
    camera.mFollowPoint = Vec2((projected.min.x + projected.max.x) * 0.5f, (projected.min.y + projected.max.y) * 0.5f);
    // The fraction is cut off, so 1.9 counts as 1. Below 2 the camera looks 40 ahead in the
    // character's direction, from 2 to below 4 it centres, and from 4 on the last offset stays as
    // it is.
    const int k = int(std::fabs(getOffset().x));
    if (k < 2) {
        if (Direction == eDIR_Right)
            camera.mTargetOffset = Vec2(40, 0);
        else if (Direction == eDIR_Left)
            camera.mTargetOffset = Vec2(-40, 0);
        else
            camera.mTargetOffset = Vec2(0, 0);
    } else if (k < 4) {
        camera.mTargetOffset = Vec2(0, 0);
    }
}

bool XCharacter::dealMessage(const XGameMsg& msg)
{
    if (msg.mType != XGM_Wait)
        return XEntity::dealMessage(msg);
    // The message carries whole seconds, which become the period of a wait action that starts at
    // 0. The wait thus runs through the script commands like one that a script gave.
    int32_t seconds = 0;
    memcpy(&seconds, msg.mParams.getBuffer(), sizeof seconds);
    SCmdGroup group;
    group.mAction.mCmdID = eSCAC_Wait;
    group.mAction.mStartTime = 0;
    group.mAction.mPeriod = float(seconds);
    group.mAction.mOverTime = FLT_MAX;
    postSCommand(group, true);
    return false;
}

// Returns true once the script's move is complete and false while it has to go on. The parameters
// are rewound first, so that the values written here start at the front, where the ground state
// reads them.
bool XCharacter::SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out)
{
    out.mParams.setCurPos(0);
    switch (data.mCmdID) {
    case eSCMC_Walk:
    case eSCMC_Run:
    case eSCMC_Sprint: {
        const int32_t d = readParam<int32_t>(data, 0);
        if (d == eDIR_Left)
            out.mCode = eCCMD_GoLeft;
        else if (d == eDIR_Right)
            out.mCode = eCCMD_GoRight;
        else if (d == eDIR_Down)
            out.mCode = eCCMD_GoDown;
        else if (d == eDIR_Up)
            out.mCode = eCCMD_GoUp;
        // An unknown direction leaves mCode untouched, yet the command's id is still written.
        out.mParams << int32_t(data.mCmdID);
        return false;
    }
    case eSCMC_WalkTo:
    case eSCMC_RunTo:
    case eSCMC_SprintTo: {
        const float target = readParam<float>(data, 0);
        const float now = mCollisionBox.min.x + mModelOffset.x;
        const float before = mPrevCollisionBox.min.x + mPrevModelOffset.x;
        // Done when the target lies between the last and the present position. With 95 before, 103
        // now and a target of 100, the box is shifted by -3, so the character stands exactly on
        // the target instead of turning back and forth around it.
        if ((before < target && target < now) || (now < target && target < before) || target == now) {
            const float shift = target - now;
            mCollisionBox.min.x += shift;
            mCollisionBox.max.x += shift;
            return true;
        }
        out.mCode = now < target ? eCCMD_GoRight : eCCMD_GoLeft;
        out.mParams << int32_t(eSCMC_Walk);
        return false;
    }
    case 8: {
        const float target = readParam<float>(data, 0);
        const float now = mCollisionBox.max.y, before = mPrevCollisionBox.max.y;
        // Measures the box's bottom edge. Outside physics state 6 a distance below 10 is enough: a
        // target of 200 is reached at 193. The box is not moved onto the target, unlike in the
        // horizontal case.
        if ((before < target && target < now) || (now < target && target < before) || target == before ||
            (physicsState() != 6 && std::fabs(target - now) < 10))
            return true;
        out.mCode = now < target ? eCCMD_GoDown : eCCMD_GoUp;
        out.mParams << int32_t(eSCMC_Walk);
        return false;
    }
    case eSCMC_ChangeLayer: {
        const int32_t w = readParam<int32_t>(data, 0);
        if (w & eDIR_Up) {
            out.mCode = eCCMD_ChangeLayer;
            out.mParams << int32_t(eDIR_Up);
        } else if (w & eDIR_Down) {
            out.mCode = eCCMD_ChangeLayer;
            out.mParams << int32_t(eDIR_Down);
        }
        return false;
    }
    case eSCMC_ChangeLayerTo: {
        const int32_t target = readParam<int32_t>(data, 0);
        int32_t word = readParam<int32_t>(data, 4);
        // Having the target layer's index is not enough while the change is still playing, so the
        // command goes on until that state is left.
        const bool changing = mStateMachine && mStateMachine->getCurrentState() == eChState_ChangeLayer;
        if (mLayerIndex == target && !changing)
            return true;
        // Down leads to higher layer indices and up to lower ones. The bit is added to those the
        // script passed in, and the ground state tests up first.
        if (mLayerIndex < target)
            word |= eDIR_Down;
        else if (mLayerIndex > target)
            word |= eDIR_Up;
        out.mCode = eCCMD_ChangeLayer;
        out.mParams << word;
        return false;
    }
    default:
        return XEntity::SCMoveCmd_translating(data, out);
    }
}

// Returns true once the script's action counts as done. The cases that ask canBeSet issue nothing
// when the state machine would refuse the state, so a busy character gets no command.
bool XCharacter::SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out)
{
    out.mParams.setCurPos(0);
    StateMachine* states = mStateMachine;
    switch (data.mCmdID) {
    case eSCAC_Jump:
        if (states && states->canBeSet(19, 0)) {
            out.mCode = eCCMD_Jump;
            out.mParams << readParam<float>(data, 0) << readParam<float>(data, 4) << readParam<int32_t>(data, 8);
        }
        // Done only when the jump state has really begun, not when the command is issued; until
        // then the result stays false.
        return states && states->getCurrentState() == 19;
    case eSCAC_UseTool: {
        const int32_t p = readParam<int32_t>(data, 0);
        if (!states || !states->canBeSet(33, unsigned(p)))
            return false;
        out.mCode = eCCMD_Interaction;
        out.mParams << int32_t(8) << p;
        return true;
    }
    case eSCAC_Pick:
        if (!states || !states->canBeSet(eChState_PickUp, 0))
            return false;
        out.mCode = eCCMD_PickUp;
        return true;
    case 10: {
        const int32_t p = readParam<int32_t>(data, 0);
        // A parameter other than 0 asks for crouching, 0 for standing up again, and the check is
        // made for the state that would follow.
        if (!states || !states->canBeSet(p != 0 ? eChState_CrouchIdle : eChState_Idle, 0))
            return false;
        out.mCode = eCCMD_Interaction;
        out.mParams << int32_t(10) << p;
        return true;
    }
    case 11: {
        const int32_t s = readParam<int32_t>(data, 0);
        // The script names the state itself, so the check is made for exactly that number.
        if (!states || !states->canBeSet(unsigned(s), 0))
            return false;
        out.mCode = eCCMD_Interaction;
        out.mParams << int32_t(11) << s;
        return true;
    }
    case 12:
        out.mCode = eCCMD_Interaction;
        return true;
    case 13: {
        if (states && states->getCurrentState() == 13 && states->getCurrentStateParam() == 24)
            out.mCode = eCCMD_Interaction;
        // Completion is read from the physics history: the command is done when the state before
        // the present one had id 5, whether or not a command was issued in this call.
        const FSMState* previous = mPhysicsMachine ? mPhysicsMachine->getPreviousState() : nullptr;
        return previous && previous->getId() == 5;
    }
    default:
        return XEntity::SCActionCmd_translating(data, out);
    }
}

void XCharacter::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    // Without a script context there is nothing to register with.
    if (!L)
        return;
    lua_tinker::class_def<XObjectID>(L, "getCharacter", &XObjectID::getTypedObj2<XCharacter>);
    // The class has to be added before its base class can be linked to it on the next line.
    lua_tinker::class_add<XCharacter>(L, "XCharacter");
    lua_tinker::class_inh<XCharacter, XEntity>(L);
    static const struct {
        const char* name;
        double value;
    } states[] = {
        {"eChState_Idle", eChState_Idle},
        {"eChState_Run", eChState_Run},
        {"eChState_Walk", eChState_Walk},
        {"eChState_CrouchWalk", eChState_CrouchWalk},
        {"eChState_CrouchIdle", eChState_CrouchIdle},
        {"eChState_ChangeLayer", eChState_ChangeLayer},
        {"eChState_ByVehicle", eChState_ByVehicle},
        {"eChState_Wait", eChState_Wait},
        {"eChState_PickUp", eChState_PickUp},
        {"eChState_Say", eChState_Say},
        {"eChState_TeachingBegin", eChState_TeachingBegin},
    };
    for (const auto& s : states) {
        // lua_setglobal pops the number pushed here, so the stack is level again after each pass.
        lua_pushnumber(L, s.value);
        lua_setglobal(L, s.name);
    }
}
