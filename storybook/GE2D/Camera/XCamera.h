// The camera of a game world: a screen-sized window that follows a point the
// player hands it, flies along timed navigation points or stays put; kept
// inside a valid area and out of the level's camera-forbidden terrain, and
// stopped at edge locks that a game sets.
#pragma once
#include "GEBase/Math/TAnimatedInterpolator.h"
#include "GEBase/Math/tAABB.h"
#include "GEBase/RflxBind.h"

struct lua_State;
class TerrainManager;
class XBaseGameWorld;

// From the display size, once at start-up.
extern const float DefaultScreenWidth;
extern const float DefaultScreenHeight;
extern const float DefaultHalfScreenWidth;
extern const float DefaultHalfScreenHeight;
extern const float OutScreenWidth;
extern const float OutScreenHeight;
extern const float OutHalfScreenWidth;
extern const float OutHalfScreenHeight;

class XCamera : public rflx::RttiBind<XCamera, rflx::RflxObject> {
public:
    typedef tMath::tVector<float, 2> Vec;
    typedef tMath::tAABB<float, 2> Box;

    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XCamera)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // The script class "XCamera" in the given context; the world's script
    // set-up calls it.
    static void registerScriptClass(lua_State* L);

    enum Mode { kFollow = 0, kFollowSteady = 1, kNavigate = 2, kStatic = 3 };

    // Scripts may keep the camera's address: it is entered in the live-object
    // table, so that a call after its world is gone does nothing.
    XCamera();
    ~XCamera();
    XCamera(const XCamera&) = delete;
    XCamera& operator=(const XCamera&) = delete;

    // The world that embeds the camera, and the terrain whose camera shapes
    // push it (null: none).
    void setWorld(XBaseGameWorld* world, TerrainManager* terrain);

    int getMode() const { return mMode; }
    int getPosX() const;
    int getPosY() const;
    void getViewFrustum(Box& box) const;
    bool isLocked() const { return mLeftLocked || mRightLocked; }
    bool isLeftLocked() const { return mLeftLocked; }
    bool isRightLocked() const { return mRightLocked; }
    bool isInNav() const { return mMode == kNavigate; }

    void setFollowMode() { mMode = kFollow; }
    void setNavigateMode() { mMode = kNavigate; }
    void setStaticMode() { mMode = kStatic; }

    void setToScreen(int column, int row);
    void setViewParams(float x, float y, float width, float height);
    void resetCamera();
    void playerCenter(float dt);
    void setSmoothFrame(int a, int b);
    void updateCollisionShape();
    void updateDestCollisionShape();
    void updateOutCollisionShape();

    // A left lock only moves right, a right lock only left, while it is on.
    void lockLeft(int x, int y);
    void lockRight(int x, int y);
    void lockCurrentLeftEdge();
    void lockCurrentRightEdge();
    void unLock() { mLeftLocked = mRightLocked = false; }
    void unLockLeft() { mLeftLocked = false; }
    void unLockRight() { mRightLocked = false; }
    void lockTestDestCollision();
    void validTestDestCollision();

    void readyNav();
    void addNavPoint(int x, int y, int ms);
    void startNav();
    void endNav();

    void update(float dt);
    // The destination moves towards the follow target by at most 64 pixels
    // per axis, then stays within the locks and the valid area.
    void autoFollow();
    void followObjectMove(float dt);
    void updateState();
    void validPositionTest();

    XBaseGameWorld* mWorld = nullptr;
    TerrainManager* mTerrain = nullptr;
    Vec mPosition{0.0f, 0.0f};
    Vec mPrevPosition{0.0f, 0.0f};
    Vec mDestination{0.0f, 0.0f};
    // Set by the followed entity each step.
    Vec mFollowPoint{0.0f, 0.0f};
    Vec mViewSize;
    Box mValidArea;
    Vec mTargetOffset{0.0f, 0.0f};
    Vec mSecondTargetOffset{0.0f, 0.0f};
    Vec mLeftLock{0.0f, 0.0f};
    bool mLeftLocked = false;
    Vec mRightLock{0.0f, 0.0f};
    bool mRightLocked = false;
    Box mCollisionBox;
    Box mDestBox;
    Box mOutBox;
    int mSmoothFrames[2] = {30, 8};
    int mMode = kFollow;
    int mModeAfterNav = kFollow;
    bool mMoving = false;
    tMath::TAnimatedInterpolator<Vec> mNavKeys;
    float mNavTime = 0.0f;
    Vec mFollowVelocity{0.0f, 0.0f};
    Vec mFollowGains{20.0f, 20.0f};
    float mSmoothedStep = 0.019f;
    Vec CameraOffset{0.0f, 0.0f};

private:
    void followStep(float dt);
    void stepNavigation(float dt);
    // Moves centre so that box (centre ± half) lies within the valid area;
    // with a box larger than the area both corrections add up.
    void keepInValidArea(Vec& centre, const Box& box) const;
    void pushOutOfCameraTerrain();
};
