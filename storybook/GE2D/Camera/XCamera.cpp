/*
 * Works out where the view of a game world stands at each step. In the follow modes update()
 * measures the last move, steps a destination towards the target within the locks and the valid
 * area, then sets the position from the follow point plus CameraOffset and fits that into the
 * valid area and out of camera terrain. In navigation the position comes from timed keys instead,
 * without those limits. The boxes are derived from mPosition and mDestination, so code that moves
 * either point has to rebuild them before a test reads them.
 */
#include "GE2D/Camera/XCamera.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/LiveObjects.h"
#include "GEBase/RflxDefault.h"
#include "ScriptManager/lua_tinker.h"

#include <cfloat>
#include <cmath>
#include <vector>

const float DefaultScreenWidth = static_cast<float>(GScreenWidth);
const float DefaultScreenHeight = static_cast<float>(GScreenHeight);
const float DefaultHalfScreenWidth = DefaultScreenWidth * 0.5f;
const float DefaultHalfScreenHeight = DefaultScreenHeight * 0.5f;
// The Out box reaches 32 pixels past the screen on the left and right and 24 above and below.
const float OutScreenWidth = DefaultScreenWidth + 64.0f;
const float OutScreenHeight = DefaultScreenHeight + 48.0f;
const float OutHalfScreenWidth = OutScreenWidth * 0.5f;
const float OutHalfScreenHeight = OutScreenHeight * 0.5f;

namespace {

typedef XCamera::Vec Vec;
typedef XCamera::Box Box;

const float kAutoFollowStep = 64.0f;
// Below this squared distance to its destination a still camera keeps no
// follow velocity.
const float kSettledDistance2 = 20.0f;

Box around(const Vec& centre, float halfWidth, float halfHeight)
{
    return Box(Vec(centre.x - halfWidth, centre.y - halfHeight), Vec(centre.x + halfWidth, centre.y + halfHeight));
}

float clampStep(float d) { return d < -kAutoFollowStep ? -kAutoFollowStep : (d > kAutoFollowStep ? kAutoFollowStep : d); }

// The edge lock stops the box only where it reaches vertically into the
// lock's height (half the screen width on either side).
bool lockReaches(const Box& box, const Vec& lock)
{
    return box.min.y <= lock.y + DefaultHalfScreenWidth && box.max.y > lock.y - DefaultHalfScreenWidth;
}

// Cut towards zero, kept in int range (NaN gives 0).
int wholePixels(float v)
{
    // Without this test NaN would come out as 2147483520, since fmin returns its other argument
    // for a NaN.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31; a cast from beyond the int range is undefined.
    // -3.7 gives -3.
    return static_cast<int>(std::fmax(std::fmin(v, 2147483520.0f), -2147483648.0f));
}

} // namespace

// Starts at the origin with an unbounded valid area: at plus and minus FLT_MAX no edge test
// corrects anything until a limit is set.
XCamera::XCamera()
    : mViewSize(static_cast<float>(GScreenWidth), static_cast<float>(GScreenHeight)),
      mValidArea(Vec(-FLT_MAX, -FLT_MAX), Vec(FLT_MAX, FLT_MAX))
{
    LiveObjects::Add(this);
    updateCollisionShape();
    updateDestCollisionShape();
    updateOutCollisionShape();
}

XCamera::~XCamera() { LiveObjects::Remove(this); }

const rflx::PropDef* XCamera::_getPropDefs(unsigned* count)
{
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &XCamera::CameraOffset, rflx::_internal::_memberOffset(&XCamera::CameraOffset), 0,
                          "CameraOffset", nullptr, nullptr, nullptr, rflx::makeDefaultValue(Vec(0.0f, 0.0f))),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

void XCamera::setWorld(XBaseGameWorld* world, TerrainManager* terrain)
{
    mWorld = world;
    mTerrain = terrain;
}

int XCamera::getPosX() const { return wholePixels(mPosition.x); }

int XCamera::getPosY() const { return wholePixels(mPosition.y); }

// Built from mViewSize, which setViewParams() can change; the collision boxes keep the display's
// size.
void XCamera::getViewFrustum(Box& box) const
{
    box.min = Vec(mPosition.x - mViewSize.x * 0.5f, mPosition.y - mViewSize.y * 0.5f);
    box.max = box.min + mViewSize;
}

void XCamera::setToScreen(int column, int row)
{
    // In floats: a screen far out must not overflow the product.
    const Vec centre(static_cast<float>(column) * GScreenWidth + GScreenWidth / 2,
                     static_cast<float>(row) * GScreenHeight + GScreenHeight / 2);
    // All four points move together, so that the next updateState() sees no movement and
    // autoFollow() has no old distance to make up.
    mPosition = mPrevPosition = mDestination = mFollowPoint = centre;
    updateCollisionShape();
    updateDestCollisionShape();
    updateOutCollisionShape();
}

void XCamera::setViewParams(float x, float y, float width, float height)
{
    mPosition = mDestination = mFollowPoint = Vec(x, y);
    mViewSize = Vec(width, height);
}

void XCamera::resetCamera() { mPosition = mFollowPoint; }

void XCamera::playerCenter(float) { mPosition = mFollowPoint + CameraOffset; }

void XCamera::setSmoothFrame(int a, int b)
{
    mSmoothFrames[0] = a < 1 ? 30 : a;
    mSmoothFrames[1] = b < 1 ? 8 : b;
}

void XCamera::updateCollisionShape() { mCollisionBox = around(mPosition, DefaultHalfScreenWidth, DefaultHalfScreenHeight); }

void XCamera::updateDestCollisionShape() { mDestBox = around(mDestination, DefaultHalfScreenWidth, DefaultHalfScreenHeight); }

void XCamera::updateOutCollisionShape() { mOutBox = around(mPosition, OutHalfScreenWidth, OutHalfScreenHeight); }

void XCamera::lockLeft(int x, int y)
{
    // A lock that is on gives way only to one further right: at 100, x = 80 is ignored together
    // with its y, and 150 is taken. After an unlock any x is taken.
    if (!(mLeftLocked && mLeftLock.x >= static_cast<float>(x)))
        mLeftLock = Vec(static_cast<float>(x), static_cast<float>(y));
    mLeftLocked = true;
}

void XCamera::lockRight(int x, int y)
{
    if (!(mRightLocked && mRightLock.x <= static_cast<float>(x)))
        mRightLock = Vec(static_cast<float>(x), static_cast<float>(y));
    mRightLocked = true;
}

// Overwrites a lock that is on, even with one further left, which lockLeft() would refuse. The
// height is the middle of the box.
void XCamera::lockCurrentLeftEdge()
{
    mLeftLock = Vec(mCollisionBox.min.x, (mCollisionBox.min.y + mCollisionBox.max.y) * 0.5f);
    mLeftLocked = true;
}

void XCamera::lockCurrentRightEdge()
{
    mRightLock = Vec(mCollisionBox.max.x, (mCollisionBox.min.y + mCollisionBox.max.y) * 0.5f);
    mRightLocked = true;
}

// Needs mDestBox to match mDestination; autoFollow() rebuilds it first. With the left lock at 100
// and the box starting at 70, the destination moves 30 to the right.
void XCamera::lockTestDestCollision()
{
    if (!mLeftLocked && !mRightLocked)
        return;
    // Both tests look at the box from before either move.
    const Box box = mDestBox;
    if (mLeftLocked && box.min.x < mLeftLock.x && lockReaches(box, mLeftLock))
        mDestination.x += mLeftLock.x - box.min.x;
    if (mRightLocked && box.max.x > mRightLock.x && lockReaches(box, mRightLock))
        mDestination.x -= box.max.x - mRightLock.x;
    updateDestCollisionShape();
}

void XCamera::keepInValidArea(Vec& centre, const Box& box) const
{
    for (int i = 0; i < 2; ++i) {
        if (box.min[i] < mValidArea.min[i])
            centre[i] += mValidArea.min[i] - box.min[i];
        if (box.max[i] > mValidArea.max[i])
            centre[i] -= box.max[i] - mValidArea.max[i];
    }
}

void XCamera::validTestDestCollision()
{
    keepInValidArea(mDestination, mDestBox);
    updateDestCollisionShape();
}

// Starts a new path at the camera's present position, time 0. The order is readyNav(),
// addNavPoint() for each point, startNav().
void XCamera::readyNav()
{
    mNavKeys.mMode = tMath::TAnimatedInterpolator<Vec>::kLinear;
    mNavKeys.mKeys.clear();
    mNavKeys.mKeys.push_back({mPosition, 0.0f, 0});
}

// ms counts from the start of the flight, not from the previous point (1500 is 1.5 s). Points go
// in by rising time, since the last key's time ends the flight.
void XCamera::addNavPoint(int x, int y, int ms)
{
    mNavKeys.mKeys.push_back({Vec(static_cast<float>(x), static_cast<float>(y)), static_cast<float>(ms) * 0.001f, 0});
}

void XCamera::startNav()
{
    mMode = kNavigate;
    mNavTime = 0.0f;
}

void XCamera::endNav() { mMode = mModeAfterNav; }

// Has to run before the step changes mPosition: mMoving then tells of the previous step, and
// mPrevPosition holds this step's start, from which pushOutOfCameraTerrain() takes the move.
void XCamera::updateState()
{
    const Vec moved = mPosition - mPrevPosition;
    mMoving = std::fabs(moved.x) >= FLT_EPSILON || std::fabs(moved.y) >= FLT_EPSILON;
    mPrevPosition = mPosition;
}

// With the destination at 0 and the target at 200, four calls give 64, 128, 192 and 200. The valid
// area is tested after the locks and so wins where they conflict.
void XCamera::autoFollow()
{
    const Vec target = mFollowPoint + mTargetOffset + mSecondTargetOffset;
    mDestination.x += clampStep(target.x - mDestination.x);
    mDestination.y += clampStep(target.y - mDestination.y);
    updateDestCollisionShape();
    lockTestDestCollision();
    validTestDestCollision();
}

void XCamera::followStep(float dt)
{
    mSmoothedStep = mSmoothedStep * 0.9f + dt * 0.1f;
    // Points from the destination to the camera, which is why followObjectMove() subtracts the
    // velocity.
    const Vec d = mPosition - mDestination;
    if (!mMoving && d.x * d.x + d.y * d.y < kSettledDistance2)
        mFollowVelocity = Vec(0.0f, 0.0f);
    else
        mFollowVelocity = Vec(d.x * mFollowGains.x, d.y * mFollowGains.y);
}

// At 110 with the destination at 100 and a gain of 20, the velocity is 200; a dt of 0.02 takes off
// 4 and gives 106. The boxes are not rebuilt here.
void XCamera::followObjectMove(float dt)
{
    followStep(dt);
    mPosition -= mFollowVelocity * dt;
    mPosition = Vec(std::ceil(mPosition.x), std::ceil(mPosition.y));
}

void XCamera::stepNavigation(float dt)
{
    const std::vector<tMath::TAnimatedInterpolator<Vec>::Key>& keys = mNavKeys.mKeys;
    if (keys.empty()) {
        // Nothing to fly along: the camera stays and navigation is over.
        mMode = mModeAfterNav;
        return;
    }
    if (keys.front().time > mNavTime) {
        mPosition = keys.front().value;
        mNavTime += dt;
    } else if (mNavTime <= keys.back().time) {
        const int i = keys.size() > 1 ? mNavKeys.find(mNavTime) : 0;
        if (static_cast<size_t>(i) + 1 < keys.size()) {
            const auto& a = keys[i];
            const auto& b = keys[i + 1];
            const float span = b.time - a.time;
            // Keys at 0 s and 2 s with x 0 and 300 give s = 0.25 and x = 75 at 0.5 s. Two keys of
            // equal time take the later one instead of dividing by zero.
            const float s = span > 0.0f ? (mNavTime - a.time) / span : 1.0f;
            mPosition = a.value + (b.value - a.value) * s;
        } else {
            mPosition = keys[i].value;
        }
        // The clock moves after the position is set, so the first step shows the path's start.
        mNavTime += dt;
    } else {
        mPosition = keys.back().value;
        mMode = mModeAfterNav;
    }
    // Leaves no movement or distance behind for the follow mode that may come next.
    mDestination = mPrevPosition = mPosition;
    updateCollisionShape();
    updateDestCollisionShape();
    updateOutCollisionShape();
}

void XCamera::update(float dt)
{
    switch (mMode) {
    case kFollow:
        updateState();
        autoFollow();
        // Runs before mPosition is replaced: the velocity comes from the distance between the old
        // position and the new destination.
        followStep(dt);
        mPosition = mFollowPoint + CameraOffset;
        validPositionTest();
        break;
    case kFollowSteady:
        updateState();
        autoFollow();
        mPosition = mFollowPoint + CameraOffset;
        validPositionTest();
        break;
    case kNavigate: stepNavigation(dt); break;
    default: break;
    }
}

void XCamera::pushOutOfCameraTerrain()
{
    if (!mTerrain)
        return;
    std::vector<Terrain2D::GeoShape*> shapes;
    const Vec moved = mPosition - mPrevPosition;
    mTerrain->getCameraCollisionData(mCollisionBox, &moved, shapes);
    for (const Terrain2D::GeoShape* shape : shapes) {
        const int attribute = shape->geoAttribute;
        // Relies on the four forbid attributes being consecutive, Left first and Down last; the
        // default case below counts on this filter.
        if (attribute < eGA_CameraForbidLeft || attribute > eGA_CameraForbidDown)
            continue;
        const bool sideways = attribute == eGA_CameraForbidLeft || attribute == eGA_CameraForbidRight;
        float d[4] = {};
        shape->getData(d);
        float push = 0.0f;
        if (shape->shapeType == eGST_LineSegment) {
            Vec correction;
            float depth;
            if (!TerrainManager::segmentPushOut(mCollisionBox, d, correction, depth))
                continue;
            // Only the size is used; the attribute decides the direction, so eGA_CameraForbidLeft
            // pushes right wherever the shape lies.
            push = std::fabs(sideways ? correction.x : correction.y);
        } else if (shape->shapeType == eGST_Rectangle) {
            float x, y;
            if (!TerrainManager::rangeOverlap(mCollisionBox.min.x, mCollisionBox.max.x, d[0], d[2], x) ||
                !TerrainManager::rangeOverlap(mCollisionBox.min.y, mCollisionBox.max.y, d[1], d[3], y))
                continue;
            // Whole pixels, so that the view never shows a seam.
            push = std::floor(std::fabs(sideways ? x : y));
        } else {
            continue;
        }
        switch (attribute) {
        case eGA_CameraForbidLeft: mPosition.x += push; break;
        case eGA_CameraForbidUp: mPosition.y += push; break;
        case eGA_CameraForbidRight: mPosition.x -= push; break;
        default: mPosition.y -= push; break;
        }
        // The next shape is tested against the moved box, so that two shapes side by side do not
        // push twice for the same overlap.
        updateCollisionShape();
    }
}

// The collision box is rebuilt before each test that reads it. Terrain comes last, so its push is
// not clamped to the valid area again.
void XCamera::validPositionTest()
{
    updateCollisionShape();
    keepInValidArea(mPosition, mCollisionBox);
    updateCollisionShape();
    pushOutOfCameraTerrain();
    updateOutCollisionShape();
}

void XCamera::registerScriptClass(lua_State* L)
{
    if (!L)
        return;
    lua_tinker::class_add<XCamera>(L, "XCamera");
    lua_tinker::class_def<XCamera>(L, "getPosX", &XCamera::getPosX);
    lua_tinker::class_def<XCamera>(L, "getPosY", &XCamera::getPosY);
    lua_tinker::class_def<XCamera>(L, "getMode", &XCamera::getMode);
    lua_tinker::class_def<XCamera>(L, "setFollowMode", &XCamera::setFollowMode);
    // Leaves mNavTime alone, unlike startNav(): a flight halted by setStaticMode() goes on from
    // where it stopped.
    lua_tinker::class_def<XCamera>(L, "setNavigateMode", &XCamera::setNavigateMode);
    lua_tinker::class_def<XCamera>(L, "setStaticMode", &XCamera::setStaticMode);
    lua_tinker::class_def<XCamera>(L, "setToScreen", &XCamera::setToScreen);
    lua_tinker::class_def<XCamera>(L, "isLocked", &XCamera::isLocked);
    lua_tinker::class_def<XCamera>(L, "isLeftLocked", &XCamera::isLeftLocked);
    lua_tinker::class_def<XCamera>(L, "isRightLocked", &XCamera::isRightLocked);
    lua_tinker::class_def<XCamera>(L, "unLock", &XCamera::unLock);
    lua_tinker::class_def<XCamera>(L, "unLockLeft", &XCamera::unLockLeft);
    lua_tinker::class_def<XCamera>(L, "unLockRight", &XCamera::unLockRight);
    lua_tinker::class_def<XCamera>(L, "lockLeft", &XCamera::lockLeft);
    lua_tinker::class_def<XCamera>(L, "lockRight", &XCamera::lockRight);
    lua_tinker::class_def<XCamera>(L, "lockCurrentLeftEdge", &XCamera::lockCurrentLeftEdge);
    lua_tinker::class_def<XCamera>(L, "lockCurrentRightEdge", &XCamera::lockCurrentRightEdge);
    lua_tinker::class_def<XCamera>(L, "readyNav", &XCamera::readyNav);
    lua_tinker::class_def<XCamera>(L, "addNavPoint", &XCamera::addNavPoint);
    lua_tinker::class_def<XCamera>(L, "startNav", &XCamera::startNav);
    lua_tinker::class_def<XCamera>(L, "endNav", &XCamera::endNav);
    lua_tinker::class_def<XCamera>(L, "isInNav", &XCamera::isInNav);
}

RFLX_AUTO_REGISTER(XCamera, XCamera, rflx::RflxObject, "XCamera", "RflxObject")
