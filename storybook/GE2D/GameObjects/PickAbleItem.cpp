/*
 * Lets an item rest in the level until startFlyIntoBackpack sends it across the screen, after
 * which it becomes invalid. mFlyState selects the path in update, render and the parameter
 * getters: 0 rests and may start the effect, 1 flies. addSample prepares the tracks that the
 * flight reads by mFlyTime. At rest the item's position is in world units, in flight in screen
 * pixels, and this is why the flying item reports other bounds.
 */
#include "GE2D/GameObjects/PickAbleItem.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/Camera/XCamera.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/RflxDefault.h"
#include "GERender/GLPort.h"

#include <GLES/gl.h>

RFLX_AUTO_REGISTER(PickAbleItem, PickAbleItem, XEntity, "PickAbleItem", "XEntity")

const tMath::tVector<float, 2> gConstScreenDestPosi(0.0f, 20.0f);
PickAbleItemFilterFunction gDefaultPickAbleItemFilterFunction;

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

// The model's depth offset on screen, when it uses one.
Vec2 depthOffset(const anim2d::AnimatedModel2D& model)
{
    return model.m_bZRatio ? Vec2(model.m_fZ * model.m_fZRatioX, model.m_fZ * model.m_fZRatioY) : Vec2(0, 0);
}

} // namespace

bool PickAbleItemFilterFunction::operator()(XObjectID id) { return id.getTypedObj2<PickAbleItem>() != nullptr; }

PickAbleItem::~PickAbleItem() { delete mEffectModel; }

bool PickAbleItem::initialize(const XInitialParams* params)
{
    const bool made = XEntity::initialize(params);
    // Only this kind of parameters may be cast to XEntityInitParams below.
    if (!params || params->kind != XInitialParams::kEntity)
        return made;
    const XEntityInitParams& p = static_cast<const XEntityInitParams&>(*params);
    // param3 may fill its field without a terminating zero; the extra zeroed byte ends the string.
    char name[sizeof p.param3 + 1] = {};
    memcpy(name, p.param3, sizeof p.param3);
    if (name[0]) {
        mEffectModel = new anim2d::AnimatedModel2D;
        // A model that fails to load is dropped at once, so the null checks elsewhere also cover a
        // failed load.
        if (mEffectModel->load(name) < 0 || !mEffectModel->m_pData) {
            delete mEffectModel;
            mEffectModel = nullptr;
        } else {
            mEffectAnimation = p.param2;
            mEffectModel->m_fX = mModel.m_fX + depthOffset(mModel).x;
            mEffectModel->m_fY = mModel.m_fY + depthOffset(mModel).y;
            mEffectModel->m_fZ = mModel.m_fZ;
        }
    }
    return made;
}

void PickAbleItem::update(float dt)
{
    XEntity::update(dt);
    if (mFlyState == 0)
        updateNormal(dt);
    else if (mFlyState == 1)
        updateFlyIntoBackpack(dt);
    if (mEffectModel)
        mEffectModel->update(dt);
}

void PickAbleItem::updateNormal(float)
{
    XEntity* player = mWorld ? mWorld->getPlayerID().getTypedObj2<XEntity>() : nullptr;
    if (!player || player->getLayerIndex() != mLayerIndex || !mEffectModel || mEffectAnimation < 0)
        return;
    if (XEntity::boxesTouch(Box(player->getCollisionBox()), Box(mCollisionBox)))
        mEffectModel->startAnimation(unsigned(mEffectAnimation), false, false);
}

void PickAbleItem::startFlyIntoBackpack()
{
    if (mFlyState != 0)
        return;
    // The tracks must exist before the state becomes 1, because update and render read them from
    // then on. A call during the flight is ignored, so it cannot start over.
    addSample();
    Direction = eDIR_Left;
    mFlyTime = 0;
    mFlyState = 1;
}

void PickAbleItem::addSample()
{
    // The flight starts where the frame is drawn: the draw offset follows
    // the model's mirroring, as in its drawing.
    const float offsetX = mModel.m_Output.offsetX, offsetY = mModel.m_Output.offsetY;
    Vec2 start(mModel.m_bMirrored ? mModel.m_fX - offsetX : mModel.m_fX + offsetX, mModel.m_fY + offsetY);
    start += depthOffset(mModel);
    if (mWorld) {
        // From world to screen: a start at (500, 300) in a view that begins at (400, 200) becomes
        // (100, 100).
        XCamera::Box view;
        mWorld->getCameraPtr()->getViewFrustum(view);
        start -= view.min;
    }
    mPositionTrack.mMode = 0;
    mPositionTrack.mKeys = {{start, 0.0f, 0}, {gConstScreenDestPosi, mFlyDuration, 0}};
    mScaleTrack.mMode = 0;
    // Both keys hold 1, so the item keeps its size during the flight.
    mScaleTrack.mKeys = {{1.0f, 0.0f, 0}, {1.0f, mFlyDuration, 0}};
}

bool PickAbleItem::updateFlyIntoBackpack(float dt)
{
    mFlyTime += dt;
    // Preset to the destination, so the item ends up there if the track writes no value.
    Vec2 at = gConstScreenDestPosi;
    mPositionTrack.getValue(mFlyTime, at, nullptr);
    forceSetPosition(Vec3(at.x, at.y, 0));
    if (mFlyTime < mFlyDuration)
        return false;
    setValid(false);
    return true;
}

void PickAbleItem::render()
{
    if (mFlyState == 1)
        renderFlyIntoBackpack();
    else
        XEntity::render();
    if (mEffectModel)
        mEffectModel->render(0);
}

void PickAbleItem::renderFlyIntoBackpack()
{
    float scale = 1.0f;
    mScaleTrack.getValue(mFlyTime, scale, nullptr);
    // Scaling works about the origin of the current matrix, so a scale other than 1 would also
    // shift the item: at 0.5, (100, 100) is drawn at (50, 50).
    glPushMatrix();
    GLPort::tglScale(scale, scale, 1);
    XEntity::render();
    glPopMatrix();
}

RenderParams PickAbleItem::getRenderParams()
{
    if (mFlyState != 1 || !mWorld)
        return XEntity::getRenderParams();
    // A flying item's screen position says nothing about its place in the world, so the camera's
    // whole view serves as its bounds and it counts as visible wherever the camera is.
    RenderParams params;
    XCamera::Box view;
    mWorld->getCameraPtr()->getViewFrustum(view);
    params.enabled = mValid;
    params.depth = mWorld->isZSortOn() ? mModel.m_fZ : InitDepth;
    params.minX = view.min.x;
    params.minY = view.min.y;
    params.maxX = view.max.x;
    params.maxY = view.max.y;
    return params;
}

UpdaterParams PickAbleItem::getUpdaterParams()
{
    if (mFlyState != 1 || !mWorld)
        return XEntity::getUpdaterParams();
    // The view serves as bounds here too, so that the flight goes on when the camera leaves the
    // item's old place.
    UpdaterParams params;
    XCamera::Box view;
    mWorld->getCameraPtr()->getViewFrustum(view);
    params.enabled = mValid;
    params.minX = view.min.x;
    params.minY = view.min.y;
    params.maxX = view.max.x;
    params.maxY = view.max.y;
    return params;
}

// Needs a matching endRender, which pops the matrix pushed here. With the height given as the
// bottom edge, y grows downwards.
void PickAbleItem::beginRender()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    GLPort::tglOrtho2D(0, float(GScreenWidth), float(GScreenHeight), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PickAbleItem::endRender()
{
    XCamera::Box view(Vec2(0, 0), Vec2(float(GScreenWidth), float(GScreenHeight)));
    if (mWorld)
        mWorld->getCameraPtr()->getViewFrustum(view);
    // The projection was replaced without being saved, so it is rebuilt from the camera's view.
    // The pop has to wait for the switch to the modelview mode, as each mode has its own stack.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    GLPort::tglOrtho2D(view.min.x, view.max.x, view.max.y, view.min.y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
