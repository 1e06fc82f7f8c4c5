/*
 * Keeps a sprite-based game entity moving, colliding, drawn and scriptable. The collision box
 * leads: its minimum corner plus mModelOffset gives the position, and the model's coordinates are
 * rewritten from it in postStates and render. One update runs the controllers, places and animates
 * the model, reads the box of the new animation frame, steps the machines and the motion, then
 * shifts the box out of collisions. Script commands gather in mCommandContainer and run through
 * the manager owned by a script controller, so both must be present for a push sequence. The class
 * tables and Lua bindings expose the same methods to data and scripts.
 */
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/GameObjects/GameObjectUtil.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/Controller/PlayerController.h"
#include "GE2D/Map/MotionInstance.h"
#include "GE2D/Map/XRenderController.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/FSMMachine.h"
#include "GEBase/RflxDefault.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/SFXFeatures.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

using GameObjectUtil::normalised;

// The midpoint is the same whichever corner is larger, so a box may be passed here without
// normalising it first.
Vec2 centreOf(const Box& box) { return Vec2((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f); }

using GameObjectUtil::readParam;

} // namespace

XEntity::XEntity()
{
    // Until a model supplies a real rectangle, the render rectangle spans the whole float range.
    const Vec2 lowest(-FLT_MAX, -FLT_MAX), largest(FLT_MAX, FLT_MAX);
    mRenderRect = Box(lowest, largest);
    UpdateAABB = Box(Vec2(0, 0), Vec2(0, 0));
    mCollisionBox = mPrevCollisionBox = UpdateAABB;
}

// The entity owns all seven objects, so a pointer stored in one of these members must come from
// new and must not be deleted elsewhere. Members that were never set are null, which delete
// accepts.
XEntity::~XEntity()
{
    delete mPhysicsMachine;
    delete mMotion;
    delete mStateMachine;
    delete mController;
    delete mCommandContainer;
    delete mRenderController;
    delete mShadowModel;
}

const rflx::PropDef* XEntity::_getPropDefs(unsigned* count)
{
    typedef XEntity E;
    // The table is static, so it is built on the first call and the returned pointer stays valid
    // afterwards. The number in each entry is its position in the table; keep the two in step when
    // inserting a property.
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &E::Name, rflx::_internal::_memberOffset(&E::Name), 0, "Name", nullptr, "Core", nullptr,
                          rflx::makeDefaultValue(std::string())),
        rflx::_addPropDef(0, &E::IsHide, rflx::_internal::_memberOffset(&E::IsHide), 1, "IsHide", nullptr, "Core",
                          nullptr, rflx::makeDefaultValue(false)),
        rflx::_addPropDef(0, &E::InitDepth, rflx::_internal::_memberOffset(&E::InitDepth), 2, "InitDepth", nullptr,
                          "Core", nullptr, rflx::makeDefaultValue(0.0f)),
        rflx::_addPropDef(0, &E::Direction, rflx::_internal::_memberOffset(&E::Direction), 3, "Direction", nullptr,
                          "Core", nullptr, rflx::makeDefaultValue(eDIR_Right)),
        rflx::_addPropDef(0, &E::ModelDirection, rflx::_internal::_memberOffset(&E::ModelDirection), 4,
                          "ModelDirection", nullptr, "Core", nullptr, rflx::makeDefaultValue(eDIR_Right)),
        rflx::_addPropDef(0, &E::UpdateAABB, rflx::_internal::_memberOffset(&E::UpdateAABB), 5, "UpdateAABB",
                          nullptr, "Core", nullptr,
                          rflx::makeDefaultValue(Box(Vec2(-32.0f, -32.0f), Vec2(32.0f, 32.0f)))),
        rflx::_addPropDef(0, &E::MotionName, rflx::_internal::_memberOffset(&E::MotionName), 6, "MotionName",
                          nullptr, "Appearance", nullptr, rflx::makeDefaultValue(std::string())),
        rflx::_addPropDef(0, &E::ModelName, rflx::_internal::_memberOffset(&E::ModelName), 7, "ModelName", nullptr,
                          "Appearance", nullptr, rflx::makeDefaultValue(std::string())),
        rflx::_addPropDef(0, &E::ShadowModelName, rflx::_internal::_memberOffset(&E::ShadowModelName), 8,
                          "ShadowModelName", nullptr, "Appearance", nullptr, rflx::makeDefaultValue(std::string())),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

const TerrainManager* XEntity::terrain() const { return mWorld ? &mWorld->getTerrainManager() : nullptr; }

// Takes the box at the model's present position, so the model must be placed first. The offset
// runs from the box's minimum corner to the model's origin: with the model at x 100 and the box's
// left edge at 84 it is 16, and a box later moved to 90 puts the model at 106.
void XEntity::readModelBox()
{
    anim2d::AnimBox box;
    mModel.getCurrentCollisionBox(&box);
    mCollisionBox.min = Vec2(box.left, box.top);
    mCollisionBox.max = Vec2(box.right, box.bottom);
    mModelOffset = Vec2(mModel.m_fX - box.left, mModel.m_fY - box.top);
}

bool XEntity::initialize(const XInitialParams* params)
{
    // These two are created before the parameters are checked, so they exist even after a failed
    // call, and a second call keeps the ones already there.
    if (!mStateMachine)
        mStateMachine = new StateMachine(this);
    if (!mRenderController)
        mRenderController = new XGeneralRenderController;
    // The kind test is what makes the static_cast below valid.
    if (!params || params->kind != XInitialParams::kEntity)
        return false;
    const XEntityInitParams& block = static_cast<const XEntityInitParams&>(*params);
    if (!mModel.load(block.spriteName)) {
        trace(__FILE__, __LINE__, false, false, false, "XEntity: sprite \"%.32s\" did not load", block.spriteName);
        return false;
    }
    InitDepth = block.z;
    const TerrainManager* ground = terrain();
    if (ground)
        mModel.setZOffsetRatio(ground->mViewOffsetX, ground->mViewOffsetY);
    IsHide = block.hidden != 0;
    IsDynamic = block.dynamic != 0;
    mDepthOffset = block.zOffset;
    Direction = static_cast<eDirection>(block.direction);
    mModel.m_fX = block.x;
    mModel.m_fY = block.y;
    mModel.m_fZ = block.z;
    // The block holds world coordinates with the corners in either order. They are sorted and made
    // relative to the entity: x 100 with edges 300 and 50 gives -50 to 200. getUpdaterParams moves
    // the area back into the world.
    UpdateAABB = Box(Vec2(std::min(block.updateLeft, block.updateRight) - block.x,
                          std::min(block.updateTop, block.updateBottom) - block.y),
                     Vec2(std::max(block.updateLeft, block.updateRight) - block.x,
                          std::max(block.updateTop, block.updateBottom) - block.y));
    mModel.changeDirection(Direction);
    // A negative animation number becomes 0 here, since converting it to unsigned would give a
    // huge index.
    mModel.startAnimation(unsigned(std::max(block.initialAnimation, 0)), true, false);
    // Position, direction and animation are all set by now, so the rectangle and box read next
    // belong to the starting pose.
    mModel.update(0);
    mModel.getCurrentRenderRect(&mRenderRect);
    readModelBox();
    // With previous and current equal, getOffset reports no movement before the first update.
    mPrevCollisionBox = mCollisionBox;
    mPrevModelOffset = mModelOffset;
    // The extra zero byte ends the string even when the name fills its field completely.
    char motionName[sizeof block.motionName + 1] = {};
    memcpy(motionName, block.motionName, sizeof block.motionName);
    if (motionName[0]) {
        mMotion = new MotionInstance(this);
        mMotion->mOriginX = mModel.m_fX;
        mMotion->mOriginY = mModel.m_fY;
        if (mMotion->init(motionName, false)) {
            const int* info = mMotion->getMotionInfo();
            // The motion starts at once only if its first info value is 0 and it has a movement. A
            // paused one resumes where it stands; otherwise its time goes back to 0.
            if (info && *info == 0 && mMotion->mMovement) {
                if (mMotion->paused)
                    mMotion->paused = false;
                else
                    mMotion->mTime = 0;
                mMotion->mRunning = true;
            }
        } else {
            // A motion that cannot be initialised is dropped, and the null pointer makes update
            // and render skip it.
            delete mMotion;
            mMotion = nullptr;
        }
    }
    // The switcher has to know the starting depth, because postStates and render overwrite the
    // model's z with the switcher's value.
    mLayerSwitcher.initialize(mModel.m_fZ);
    mFrameTime = 0;
    mLayerIndex = ground ? int(ground->getLegalLayerIndex(mModel.m_fZ)) : 0;
    // The virtual hook runs last, so an override finds the model, box, motion and layer ready. Its
    // result does not affect the return value.
    initialIndividuality();
    return true;
}

// The order matters. The step time is stored first because the phases read it from the member, and
// collision comes after the machines and the motion so that their effect on the box is checked in
// the same frame. A shift made by postCollision reaches the model in the next render or
// postStates.
void XEntity::update(float dt)
{
    mFrameTime = dt;
    updateController();
    postStates();
    prePostStates();
    updateStates();
    updateLogic();
    postCollision();
    refreshScreenID();
}

void XEntity::updateController()
{
    if (mController)
        mController->update(mFrameTime);
    // The render controller runs on the world's step length, not on the entity's frame time, and
    // stands still without a world.
    if (mRenderController && mWorld)
        mRenderController->update(mWorld->getLastStepLength());
}

void XEntity::postStates()
{
    const float step = mWorld ? mWorld->getLastStepLength() : mFrameTime;
    // The model follows the box here, which brings in the collision shift of the previous frame.
    mModel.m_fX = mCollisionBox.min.x + mModelOffset.x;
    mModel.m_fY = mCollisionBox.min.y + mModelOffset.y;
    mModel.m_fZ = mLayerSwitcher.getCurrentZ();
    // mAnimationSpeed scales the entity's own model only; the shadow model advances at the plain
    // step.
    mModel.update(mAnimationSpeed * step);
    if (mShadowModel)
        mShadowModel->update(step);
}

// Depends on postStates having placed the model. The old box and offset must be saved before
// readModelBox overwrites them, since getOffset measures from them.
void XEntity::prePostStates()
{
    mPrevCollisionBox = mCollisionBox;
    mPrevModelOffset = mModelOffset;
    anim2d::AnimBox reference;
    // The old box is kept relative to the model's position: a box starting at 84 under a model at
    // 100 gives a left edge of -16.
    reference.left = mCollisionBox.min.x - mModel.m_fX;
    reference.top = mCollisionBox.min.y - mModel.m_fY;
    reference.right = mCollisionBox.max.x - mModel.m_fX;
    reference.bottom = mCollisionBox.max.y - mModel.m_fY;
    reference.originX = mModelOffset.x;
    reference.originY = mModelOffset.y;
    mModel.m_LastAlignedBox = reference;
    readModelBox();
    // Cleared after the box is read, so flags set earlier still stand during that reading but do
    // not carry on into later frames.
    mModel.m_uiAlignFlags = 0;
}

void XEntity::updateStates()
{
    // Physics steps first, so the state machine runs after this frame's physics result is in
    // place.
    if (mPhysicsMachine)
        mPhysicsMachine->update(mFrameTime);
    if (mStateMachine)
        mStateMachine->updateMachine(mFrameTime);
}

void XEntity::updateLogic()
{
    if (mMotion)
        mMotion->update(mFrameTime);
    mLayerSwitcher.update(mFrameTime);
}

void XEntity::postCollision()
{
    // Detection gets a sorted copy, while the shift goes to both corners of the stored box. Its
    // size and corner order therefore stay as they were.
    const Box box = normalised(mCollisionBox);
    XCollisionData data;
    detectCollision(box, &data);
    mCollisionBox.min += Vec2(data.dx, data.dy);
    mCollisionBox.max += Vec2(data.dx, data.dy);
}

// Depth slides the point across the screen before the cell is chosen: x 100 at z 50 with a ratio
// of 0.5 counts as 125. The row is passed first, then the column. Without terrain the depth has no
// effect.
int XEntity::screenIdAt(float x, float y, float z) const
{
    const TerrainManager* ground = terrain();
    const float rx = ground ? ground->mViewOffsetX : 0.0f, ry = ground ? ground->mViewOffsetY : 0.0f;
    return screenCellKey(screenCellIndex(y + z * ry, GScreenHeight), screenCellIndex(x + z * rx, GScreenWidth));
}

void XEntity::refreshScreenID()
{
    const int id = screenIdAt(mModel.m_fX, mModel.m_fY, mModel.m_fZ);
    // The entity manager is told only when the cell changes, so movement inside one cell causes no
    // refresh.
    if (id == mScreenID)
        return;
    mScreenID = id;
    if (mWorld && mWorld->getEntityManager())
        mWorld->getEntityManager()->refresh(mObjID);
}

// Appends to the caller's list without clearing it. It also stores the key, so the next
// refreshScreenID reports nothing unless the entity has changed cells since.
void XEntity::getLocatedScreen(std::vector<int>& keys)
{
    mScreenID = screenIdAt(mModel.m_fX, mModel.m_fY, mModel.m_fZ);
    keys.push_back(mScreenID);
}

// The numbers match eCharacterState: run plays animation 2, while idle, wait and a layer change
// with param 1 to 6 play animation 1. In other cases, such as state 10 with param 7, the running
// animation is left alone.
void XEntity::onStateEnter(unsigned state, unsigned param)
{
    if (state == 2)
        mModel.startAnimation(2, false, false);
    else if (state == 1 || state == 22 || (state == 10 && param >= 1 && param <= 6))
        mModel.startAnimation(1, false, false);
}

// Only left and right are swapped; other directions stay. The turn goes through changeDirection
// and can be refused during a state transition, yet the event still counts as handled.
bool XEntity::HandleMotionEvent(eMotionEvent event, const char*)
{
    if (event == eMotionEvent_ChangeDirection) {
        if (Direction == eDIR_Left)
            changeDirection(eDIR_Right);
        else if (Direction == eDIR_Right)
            changeDirection(eDIR_Left);
    }
    return true;
}

// Returns true only if an animation was started. A negative number hides the entity instead, and
// asking for the animation already playing does not restart it.
bool XEntity::HandleMotionAnimation(int animation)
{
    if (animation < 0) {
        IsHide = true;
        return false;
    }
    if (unsigned(animation) == mModel.getCurrentAnimationID())
        return false;
    mModel.startAnimation(unsigned(animation), false, false);
    return true;
}

void XEntity::render()
{
    mModel.changeDirection(Direction);
    // Placed again because postCollision may have moved the box since postStates; otherwise the
    // sprite would be drawn one correction behind.
    mModel.m_fX = mCollisionBox.min.x + mModelOffset.x;
    mModel.m_fY = mCollisionBox.min.y + mModelOffset.y;
    mModel.m_fZ = mLayerSwitcher.getCurrentZ();
    if (mRenderController)
        mRenderController->beginRender();
    // The shadow is drawn before the model so that it lies underneath, and both fall between
    // beginRender and endRender. The motion is drawn outside that pair.
    renderShadow();
    mModel.render(0, 255, -1);
    if (mRenderController)
        mRenderController->endRender();
    if (mMotion)
        mMotion->render();
}

void XEntity::renderShadow()
{
    if (!mShadowModel)
        return;
    TerrainInfo floor;
    getFloorInfo(shadowProbe(), unsigned(mLayerIndex), nullptr, nullptr, &floor);
    drawShadow(floor);
}

// Larger y is lower here. The probe reaches from 10 above the box's lower edge to 100 below it: an
// edge at 200 gives 190 to 300, so a floor slightly inside the box is still covered.
XEntity::Box XEntity::shadowProbe() const
{
    const Box b = normalised(mCollisionBox);
    return Box(Vec2(b.min.x, b.max.y - 10), Vec2(b.max.x, b.max.y + 100));
}

void XEntity::drawShadow(const TerrainInfo& floor)
{
    Vec2 along = floor.direction;
    // A direction without an x part, including an unset zero one, is treated as level ground. The
    // vector goes into the matrix as it is, so a length other than 1 would also scale the shadow.
    if (along.x == 0.0f)
        along = Vec2(1, 0);
    const float x = centreOf(normalised(mCollisionBox)).x + mModel.m_fZ * mModel.m_fZRatioX;
    const float y = floor.height + mModel.m_fZ * mModel.m_fZRatioY;
    // The matrix carries the position, so the model itself sits at the origin; any offset here
    // would be rotated as well and swing the shadow away from its point.
    mShadowModel->m_fX = 0;
    mShadowModel->m_fY = 0;
    mShadowModel->m_fZ = mLayerSwitcher.getCurrentZ();
    // The shadow lies along the floor: its x axis turned onto the floor's
    // direction.
    const float turn[16] = {along.x, along.y, 0, 0, -along.y, along.x, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glPushMatrix();
    // OpenGL applies the last matrix first: the shadow is turned about its own origin, then moved
    // to the floor point.
    GLPort::tglTranslate(x, y, 0);
    GLPort::tglMultMatrix(turn);
    mShadowModel->render(0, 255, -1);
    glPopMatrix();
}

// A hidden or invalid entity is reported as disabled with its last depth and rectangle. With z
// sorting the current z decides the depth, otherwise the initial one: z 30, InitDepth 10 and
// offset 2 give 32 or 12.
RenderParams XEntity::getRenderParams()
{
    if (!isValid() || IsHide) {
        mVisible = false;
    } else {
        mVisible = true;
        mDrawDepth = mWorld && mWorld->isZSortOn() ? mDepthOffset + mModel.m_fZ : InitDepth + mDepthOffset;
        mModel.getCurrentRenderRect(&mRenderRect);
    }
    const Box rect = normalised(mRenderRect);
    RenderParams params;
    params.enabled = mVisible;
    params.depth = mDrawDepth;
    params.minX = rect.min.x;
    params.minY = rect.min.y;
    params.maxX = rect.max.x;
    params.maxY = rect.max.y;
    return params;
}

UpdaterParams XEntity::getUpdaterParams()
{
    const Box area = normalised(UpdateAABB);
    const Vec2 centre = centreOf(mCollisionBox);
    const Vec2 shift(centre.x + mModel.m_fZ * mModel.m_fZRatioX, centre.y + mModel.m_fZ * mModel.m_fZRatioY);
    UpdaterParams params;
    // Being hidden plays no part here, so a hidden entity can still be enabled for updates.
    params.enabled = isValid();
    params.minX = area.min.x + shift.x;
    params.minY = area.min.y + shift.y;
    params.maxX = area.max.x + shift.x;
    params.maxY = area.max.y + shift.y;
    return params;
}

XEntity::Box XEntity::getProjectAABB() const
{
    Box box = normalised(mCollisionBox);
    const Vec2 shift(mModel.m_fZ * mModel.m_fZRatioX, mModel.m_fZ * mModel.m_fZRatioY);
    box.min += shift;
    box.max += shift;
    return box;
}

void XEntity::bindByCamera(XCamera& camera, int steps)
{
    const Vec2 c = centreOf(mCollisionBox);
    // Setting all four points to the same place leaves the camera no distance to glide from its
    // old position.
    camera.mPosition = camera.mPrevPosition = camera.mDestination = camera.mFollowPoint = c;
    camera.unLock();
    // Runs the camera ahead in fixed steps within this call; 50 steps make 1.65 seconds of camera
    // time.
    for (int i = 0; i < steps; ++i)
        camera.update(0.033f);
}

void XEntity::setCameraForcus(XCamera& camera) { camera.mFollowPoint = centreOf(mCollisionBox); }

// A jump rather than a movement: the previous box is set equal to the new one so getOffset does
// not count the distance, and the switcher restarts at the new depth so the next postStates does
// not put the old z back.
void XEntity::forceSetPosition(const Vec3& p)
{
    mModel.m_fX = p.x;
    mModel.m_fY = p.y;
    mModel.m_fZ = p.z;
    mModel.update(0);
    readModelBox();
    mPrevCollisionBox = mCollisionBox;
    mPrevModelOffset = mModelOffset;
    mLayerSwitcher.initialize(p.z);
    const TerrainManager* ground = terrain();
    mLayerIndex = ground ? int(ground->getLegalLayerIndex(p.z)) : 0;
    refreshScreenID();
}

// Refused while the state machine is between states. The model itself is turned later, in render.
bool XEntity::changeDirection(eDirection direction)
{
    if (mStateMachine && mStateMachine->isStateInTransition())
        return false;
    Direction = direction;
    return true;
}

bool XEntity::isEntityCollisionNeedDetect(const XEntity* other, unsigned* layer) const
{
    if (!other)
        return false;
    // The question is passed to the other entity, with the given layer or, if there is none, this
    // entity's own.
    return other->isEntityCollisionNeedDetect(layer ? *layer : unsigned(mLayerIndex));
}

bool XEntity::isEntityCollisionNeedDetect(unsigned layer) const { return layer == unsigned(mLayerIndex); }

bool XEntity::isTerrainCollisionNeedDetect(unsigned layer) const { return layer == unsigned(mLayerIndex); }

XEntity::Vec3 XEntity::getPosition() const
{
    // Taken from the box rather than the model's x and y, so a collision shift made in this frame
    // is already included.
    return Vec3(mCollisionBox.min.x + mModelOffset.x, mCollisionBox.min.y + mModelOffset.y, mModel.m_fZ);
}

XEntity::Vec2 XEntity::getOffset() const
{
    // Compares model origins, not box corners, so a box that changes shape with the animation does
    // not count as movement: a corner going from 84 to 80 while the offset grows from 16 to 20
    // gives 0.
    return (mCollisionBox.min + mModelOffset) - (mPrevCollisionBox.min + mPrevModelOffset);
}

bool XEntity::setRenderMode(int mode, int ms)
{
    if (!mRenderController)
        return false;
    // The argument is in milliseconds and the controller takes seconds, so 1500 becomes 1.5.
    mRenderController->setRenderMode(mode, false, float(ms) * 0.001f);
    return true;
}

void XEntity::stopBindSFX()
{
    anim2d::AnimationController* controller = mModel.m_pController;
    if (!controller || controller->m_iCurrentSound == -1)
        return;
    const anim2d::SFXFeatures& hooks = anim2d::SFXFeatures::Get();
    if (hooks.sndStopSound)
        hooks.sndStopSound(controller->m_iCurrentSound);
}

// Takes ownership and deletes the controller held before. Passing the current one must return
// early, or it would be deleted while still in use. setCommandContainer keeps the same rule.
void XEntity::setController(XController* controller)
{
    if (controller == mController)
        return;
    delete mController;
    mController = controller;
}

void XEntity::setCommandContainer(ScriptCtrDataContainer* container)
{
    if (container == mCommandContainer)
        return;
    delete mCommandContainer;
    mCommandContainer = container;
}

// Null both when there is no controller and when it is of another kind, so callers have to test
// the result.
ScriptController* XEntity::getScriptController() const { return dynamic_cast<ScriptController*>(mController); }

XCtrScriptManager* XEntity::scriptManager() const
{
    ScriptController* controller = getScriptController();
    return controller ? &controller->mScriptManager : nullptr;
}

bool XEntity::clearCommand()
{
    if (mCommandContainer)
        mCommandContainer->mGroups.clear();
    XCtrScriptManager* manager = scriptManager();
    if (manager)
        manager->clearSCmdStack();
    // True means there was something to clear in, not that commands were waiting.
    return mCommandContainer || manager;
}

// Opens the sequence begin, push, end. The container is handed to the manager and emptied, so
// groups pushed earlier are lost.
bool XEntity::beginPushCommand()
{
    XCtrScriptManager* manager = scriptManager();
    if (!mCommandContainer || !manager)
        return false;
    manager->setSCDataContainer(mCommandContainer);
    mCommandContainer->mGroups.clear();
    return true;
}

bool XEntity::pushCommand(const SCmdGroup& group)
{
    if (!mCommandContainer)
        return false;
    mCommandContainer->mGroups.push_back(group);
    // The stored copy is rewound, so a group whose parameters have already been read starts again
    // from its first value.
    mCommandContainer->mGroups.back().mMove.mParams.setCurPos(0);
    mCommandContainer->mGroups.back().mAction.mParams.setCurPos(0);
    return true;
}

bool XEntity::endPushCommand()
{
    XCtrScriptManager* manager = scriptManager();
    if (!mCommandContainer || !manager)
        return false;
    // Loads from group 0 with the largest 32-bit signed count, and only then marks the manager as
    // executing.
    manager->reloadSCmdGroupStack(0, 0x7fffffff);
    manager->mExecuting = true;
    return true;
}

// Replaces whatever the container held with this single group. With start false it waits there
// until endPushCommand is called.
bool XEntity::postSCommand(const SCmdGroup& group, bool start)
{
    if (!beginPushCommand())
        return false;
    pushCommand(group);
    if (start)
        endPushCommand();
    return true;
}

bool XEntity::stopCommand()
{
    XCtrScriptManager* manager = scriptManager();
    if (!manager || !manager->mExecuting)
        return false;
    // Only the running flag is dropped; the command stack keeps its contents, unlike in
    // clearCommand.
    manager->mExecuting = false;
    return true;
}

bool XEntity::isCmdExecuting() const
{
    XCtrScriptManager* manager = scriptManager();
    return manager && manager->mExecuting;
}

int XEntity::getCmdNum() const
{
    XCtrScriptManager* manager = scriptManager();
    return manager ? int(manager->getStackSize()) : 0;
}

bool XEntity::executeSCommonCommand(int first, int count)
{
    XCtrScriptManager* manager = scriptManager();
    ScriptCtrDataContainer* common = SCDataManager::instance().getContainer(SCDataManager::Common);
    if (!manager || !common)
        return false;
    // This points the manager at the shared container instead of the entity's own;
    // beginPushCommand switches it back.
    manager->setSCDataContainer(common);
    manager->reloadSCmdGroupStack(first, count);
    manager->mExecuting = true;
    return true;
}

// Parameters are read from the stream in the order they were written, so the extraction order in
// each case is part of the message format. Unknown types also return true.
bool XEntity::dealMessage(const XGameMsg& msg)
{
    RDataStreamShell params(msg.mParams);
    int32_t a = 0, b = 0;
    XBaseGameWorld* world = mWorld;
    switch (msg.mType) {
    case XGM_Notify_LevelEnter:
    case XGM_Notify_PlayerIDChanged:
        // Only the entity in the player's slot reacts. A controller it already has is kept.
        if (world && mObjID.mSlot == world->getPlayerID().mSlot) {
            bindByCamera(*world->getCameraPtr(), 50);
            if (!mController)
                mController = new PlayerController(this);
        }
        break;
    case XGM_Transmission: {
        params >> a;
        if (!world)
            break;
        XEntity* target = world->getObjectIDFromEntityID(a).getTypedObj2<XEntity>();
        if (target) {
            // The target's position is worked out from its box and offset, as getPosition does.
            forceSetPosition(Vec3(target->mCollisionBox.min.x + target->mModelOffset.x,
                                  target->mCollisionBox.min.y + target->mModelOffset.y, target->mModel.m_fZ));
            bindByCamera(*world->getCameraPtr(), 40);
        }
        break;
    }
    case XGM_SetPosition:
        params >> a >> b;
        forceSetPosition(Vec3(float(a), float(b), 0.0f));
        if (world) {
            XCamera& camera = *world->getCameraPtr();
            camera.mPosition = camera.mPrevPosition = camera.mDestination = Vec2(float(a), float(b));
        }
        break;
    case XGM_ChangeAnimation:
        params >> a;
        mModel.startAnimation(unsigned(a), false, false);
        break;
    case XGM_RunActionScript:
        params >> a;
        // The number packs three fields in decimal: 1203 has 0 in the ten-thousands, first group
        // 12 and count 3. Anything but 0 in the leading field is ignored here.
        if (static_cast<int8_t>(a / 10000) == 0)
            executeSCommonCommand((a / 100 - (a / 10000) * 100) & 0xff, (a % 100) & 0xff);
        break;
    case XGM_SetRenderMode:
        params >> a;
        if (mRenderController)
            mRenderController->setRenderMode(a, false, 1.0f);
        break;
    case XGM_BindSFXSound: {
        params >> a;
        anim2d::AnimationController* controller = mModel.m_pController;
        const anim2d::SFXFeatures& hooks = anim2d::SFXFeatures::Get();
        // The sound number is kept in the animation controller, so without one nothing is played.
        // The hooks are optional function pointers and are tested before each call.
        if (!controller)
            break;
        const int bound = controller->m_iCurrentSound;
        if (bound != -1 && hooks.sndIsCurrentSoundFinished && hooks.sndIsCurrentSoundFinished(bound) && hooks.sndStopSound)
            hooks.sndStopSound(bound);
        if (hooks.sndPlay)
            controller->m_iCurrentSound = hooks.sndPlay(a);
        break;
    }
    default:
        break;
    }
    return true;
}

bool XEntity::SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out)
{
    if (data.mCmdID == 0 || data.mCmdID == 1)
        out.mCode = eCCMD_Stop;
    return false;
}

// The result and the command are separate: out may be filled although the method returns false, as
// for a wait or for a jump outside state 19.
bool XEntity::SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out)
{
    switch (data.mCmdID) {
    case eSCAC_NoAction:
        return true;
    case eSCAC_Jump:
        out.mCode = eCCMD_Jump;
        // The parameters lie at byte offsets 0, 4 and 8, two floats and an integer, and go out in
        // the same order.
        out.mParams << readParam<float>(data, 0) << readParam<float>(data, 4) << readParam<int32_t>(data, 8);
        return mStateMachine && mStateMachine->getCurrentState() == 19;
    case eSCAC_Stop:
        out.mCode = eCCMD_Stop;
        out.mParams << readParam<int32_t>(data, 0);
        return true;
    case eSCAC_ChangeDir: {
        const int32_t d = readParam<int32_t>(data, 0);
        if (d == eDIR_Left || d == eDIR_Right)
            return changeDirection(eDirection(d));
        return true;
    }
    case eSCAC_Wait:
        out.mCode = eCCMD_WaitInteraction;
        return false;
    case eSCAC_Blink:
        // Acts at once on the entity and issues no command code; render mode 5 then runs for 1.1
        // seconds.
        forceSetPosition(Vec3(readParam<float>(data, 0), readParam<float>(data, 4), readParam<float>(data, 8)));
        if (mRenderController)
            mRenderController->setRenderMode(5, false, 1.1f);
        return true;
    case eSCAC_Hide:
        IsHide = true;
        return true;
    default:
        return false;
    }
}

namespace {

void setGlobalNumber(lua_State* L, const char* name, double value)
{
    lua_pushnumber(L, value);
    // lua_setglobal pops the pushed number, so the Lua stack ends at the height it started with.
    lua_setglobal(L, name);
}

} // namespace

void XEntity::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    // Without a current Lua context nothing is registered.
    if (!L)
        return;
    lua_tinker::class_def<XObjectID>(L, "getEntity", &XObjectID::getTypedObj2<XEntity>);
    // The class has to be added before its parent and methods, which are stored in the table this
    // call creates.
    lua_tinker::class_add<XEntity>(L, "XEntity");
    lua_tinker::class_inh<XEntity, XObject>(L);
    lua_tinker::class_def<XEntity>(L, "isHide", &XEntity::isHide);
    lua_tinker::class_def<XEntity>(L, "setShow", &XEntity::setShow);
    lua_tinker::class_def<XEntity>(L, "setLayerIndex", &XEntity::setLayerIndex);
    lua_tinker::class_def<XEntity>(L, "getLayerIndex", &XEntity::getLayerIndex);
    lua_tinker::class_def<XEntity>(L, "setRenderMode", &XEntity::setRenderMode);
    lua_tinker::class_def<XEntity>(L, "getPosition", &XEntity::getPosition);
    lua_tinker::class_def<XEntity>(L, "getController", &XEntity::getScriptController);
    lua_tinker::class_def<XEntity>(L, "getDirection", &XEntity::getDirection);
    lua_tinker::class_def<XEntity>(L, "clearCommand", &XEntity::clearCommand);
    lua_tinker::class_def<XEntity>(L, "stopCommand", &XEntity::stopCommand);
    lua_tinker::class_def<XEntity>(L, "beginPushCommand", &XEntity::beginPushCommand);
    lua_tinker::class_def<XEntity>(L, "endPushCommand", &XEntity::endPushCommand);
    lua_tinker::class_def<XEntity>(L, "isCmdExecuting", &XEntity::isCmdExecuting);
    lua_tinker::class_def<XEntity>(L, "getCmdNum", &XEntity::getCmdNum);
    lua_tinker::class_def<XEntity>(L, "getEntityState", &XEntity::getEntityState);
    static const struct {
        const char* name;
        double value;
    } numbers[] = {
        {"eCCMD_UnDefine", eCCMD_UnDefine}, {"eCCMD_GoLeft", eCCMD_GoLeft},
        {"eCCMD_GoUp", eCCMD_GoUp},         {"eCCMD_GoRight", eCCMD_GoRight},
        {"eCCMD_GoDown", eCCMD_GoDown},     {"eCCMD_GoLeftUp", eCCMD_GoLeftUp},
        {"eCCMD_GoLeftDown", eCCMD_GoLeftDown}, {"eCCMD_GoRightUp", eCCMD_GoRightUp},
        {"eCCMD_GoRightDown", eCCMD_GoRightDown}, {"eCCMD_ChangeLayer", eCCMD_ChangeLayer},
        {"eCCMD_WaitInteraction", eCCMD_WaitInteraction}, {"eCCMD_Interaction", eCCMD_Interaction},
        {"eDIR_Left", eDIR_Left},           {"eDIR_Up", eDIR_Up},
        {"eDIR_Right", eDIR_Right},         {"eDIR_Down", eDIR_Down},
        {"eDIR_LeftUp", eDIR_LeftUp},       {"eDIR_LeftDown", eDIR_LeftDown},
        {"eDIR_RightUp", eDIR_RightUp},     {"eDIR_RightDown", eDIR_RightDown},
    };
    // Scripts see the enumerators as plain global numbers, so a new command or direction needs an
    // entry in the table above to be usable by name.
    for (const auto& n : numbers)
        setGlobalNumber(L, n.name, n.value);
    StateMachine::InitializeHook();
}

RFLX_AUTO_REGISTER(XEntity, XEntity, XObject, "XEntity", "XObject")
