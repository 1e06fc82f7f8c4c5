// The base of everything in a level that has a body: an animated sprite at a
// position and depth, a collision box that follows the sprite's key frames, a
// facing, an optional controller and motion track, a state machine and a
// render effect. Every entity steps in the same seven steps each frame.
#pragma once
#include "GE2D/BaseObject/XObject.h"
#include "GE2D/Collision2D.h"
#include "GE2D/Controller/ScriptController.h"
#include "GE2D/Map/IMotionEvent.h"
#include "GE2D/Map/LayerSwitcher.h"
#include "GE2D/eDirection.h"
#include "GEBase/Math/tAABB.h"
#include "GEBase/StateMachine.h"
#include "GERender/AnimatedModel2D.h"

#include <string>
#include <vector>

class FSMMachine;
struct TerrainInfo;
class MotionInstance;
class TerrainManager;
class XCamera;
class XController;
class XRenderController;

// The result of a layer test: 0 possible, 1 no such layer, 2 no terrain under
// the entity there, 3 the heights of the two layers differ, 4 a block is in
// the way.
struct LayerSwitchInfo {
    int32_t code = 0;
};

// How a depth change runs: at a given speed or over a given time.
enum eSwitchWay : int32_t { eSW_ByVelocity = 0, eSW_ByTime = 1 };

// The correction that a collision step accumulates.
struct XCollisionData {
    float dx = 0;
    float dy = 0;
    XObjectID lastHit;
};

class XEntity : public rflx::RttiBind<XEntity, XObject>,
                public ITransationInfo,
                public IScriptCtrCmdTranslator,
                public IMotionEvent {
public:
    typedef tMath::tAABB<float, 2> Box;
    typedef tMath::tVector<float, 2> Vec2;
    typedef tMath::tVector<float, 3> Vec3;

    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XEntity)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // The script class "XEntity", "getEntity" on handles, the command and
    // direction numbers, then the state machine's class.
    static void _initializeHook();

    XEntity();
    ~XEntity() override;

    bool initialize(const XInitialParams* params) override;
    void update(float dt) override;
    void render() override;
    RenderParams getRenderParams() override;
    void getRenderAble(tSimpleArray<IRenderAble*, 200>& out) override { out.push_back(this); }
    UpdaterParams getUpdaterParams() override;
    void getUpdateAble(tSimpleArray<IUpdateAble*, 200>& out) override { out.push_back(this); }
    void getLocatedScreen(std::vector<int>& keys) override;
    bool dealMessage(const XGameMsg& msg) override;

    virtual void renderShadow();
    virtual Box getProjectAABB() const;
    virtual void bindByCamera(XCamera& camera, int steps);
    virtual void setCameraForcus(XCamera& camera);
    virtual void forceSetPosition(const Vec3& position);
    virtual bool changeDirection(eDirection direction);
    virtual bool isEntityCollisionNeedDetect(const XEntity* other, unsigned* layer) const;
    virtual bool isEntityCollisionNeedDetect(unsigned layer) const;
    virtual bool isTerrainCollisionNeedDetect(unsigned layer) const;
    virtual float getStateTime(unsigned, unsigned) { return 0; }

    bool getStateTransitionInfo(unsigned, unsigned) override { return false; }
    void onStateExit(unsigned, unsigned) override {}
    void onStateEnter(unsigned state, unsigned param) override;
    bool HandleMotionEvent(eMotionEvent event, const char* text) override;
    bool HandleMotionAnimation(int animation) override;
    bool SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override;
    bool SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override;

    virtual bool detectCollision(const Box&, XCollisionData*) { return false; }
    virtual bool initialIndividuality() { return false; }
    virtual void postStates();
    virtual void prePostStates();
    virtual void updateController();
    virtual void updateStates();
    virtual void updateLogic();
    virtual void postCollision();
    virtual void refreshScreenID();

    // The entity's questions about its surroundings on a depth layer.
    bool onGroundTest(const Box& box, unsigned layer, Vec2* move);
    void getWallInfo(const Box& box, unsigned layer, Vec2& move, TerrainInfo* info);
    void getFloorInfo(const Box& box, unsigned layer, const Vec2* move, TerrainInfo* current, TerrainInfo* result);
    bool getTerrainLayerSwitchable(int from, int to, const Box& box, const Vec2& move, LayerSwitchInfo* info);
    bool getEntityLayerSwitchable(int to, const Box& box, const Collision2DInput& input, LayerSwitchInfo* info);
    bool getLayerSwitchInfo(int from, int to, LayerSwitchInfo* info);
    bool switchToPreLayer(unsigned layer, eSwitchWay way, float value);
    bool switchToBackLayer(unsigned layer, eSwitchWay way, float value);
    bool switchToLayer(unsigned from, unsigned to, eSwitchWay way, float value, bool direct);
    // How a test range [t0, t1] lies against a shape range [s0, s1]: 0 apart,
    // 1 and 4 touching, 2, 3, 6 and 7 overlapping; depth is the signed overlap.
    static int rangeOverlapClass(float t0, float t1, float s0, float s1, float& depth);
    // The two boxes overlap or touch.
    static bool boxesTouch(const Box& a, const Box& b)
    {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
    }

    XController* getController() const { return mController; }
    // The controller when it runs scripts, as scripts see it.
    ScriptController* getScriptController() const;
    bool setRenderMode(int mode, int ms);
    void stopBindSFX();
    Vec2 getOffset() const;
    bool stopCommand();
    bool isCmdExecuting() const;
    int getCmdNum() const;
    bool clearCommand();
    bool beginPushCommand();
    bool pushCommand(const SCmdGroup& group);
    bool endPushCommand();
    bool postSCommand(const SCmdGroup& group, bool start);
    bool executeSCommonCommand(int first, int count);

    eDirection getDirection() const { return Direction; }
    Vec3 getPosition() const;
    bool isHide() const { return IsHide; }
    void setShow(bool show) { IsHide = !show; }
    void setLayerIndex(int index) { mLayerIndex = index; }
    int getLayerIndex() const { return mLayerIndex; }
    StateMachine* getEntityState() const { return mStateMachine; }
    int getScreenID() const { return mScreenID; }
    anim2d::AnimatedModel2D& getModel() { return mModel; }
    XRenderController* getRenderController() const { return mRenderController; }
    Box getCollisionBox() const { return mCollisionBox; }
    float getDrawDepth() const { return mDrawDepth; }
    LayerSwitcher& getLayerSwitcher() { return mLayerSwitcher; }
    MotionInstance* getMotion() const { return mMotion; }
    // Gives the entity a controller it then owns (null: none).
    void setController(XController* controller);
    // Gives the entity a command container it then owns.
    void setCommandContainer(ScriptCtrDataContainer* container);

    bool IsHide = false;
    float InitDepth = 0;
    float mDepthOffset = 0;
    eDirection Direction = eDIR_Left;
    eDirection ModelDirection = eDIR_Left;
    Box UpdateAABB;
    std::string Name;
    std::string MotionName;
    std::string ModelName;
    std::string ShadowModelName;
    LayerSwitcher mLayerSwitcher;
    Box mPrevCollisionBox;
    Vec2 mPrevModelOffset{0, 0};
    StateMachine* mStateMachine = nullptr;
    int32_t mLayerIndex = 0;
    Vec2 mVelocity{0, 0};
    Vec2 mJumpValues{0, 0};
    Box mCollisionBox;
    Vec2 mModelOffset{0, 0};
    float mFrameTime = 0;
    float mAnimationSpeed = 1.0f;
    int32_t mScreenID = -1;
    bool mVisible = true;
    float mDrawDepth = 0;
    Box mRenderRect;
    anim2d::AnimatedModel2D mModel;
    anim2d::AnimatedModel2D* mShadowModel = nullptr;
    FSMMachine* mPhysicsMachine = nullptr;
    XRenderController* mRenderController = nullptr;
    ScriptCtrDataContainer* mCommandContainer = nullptr;
    XController* mController = nullptr;
    MotionInstance* mMotion = nullptr;

protected:
    // Model position and box from the model's current key frame.
    void readModelBox();
    int screenIdAt(float x, float y, float z) const;
    XCtrScriptManager* scriptManager() const;
    // Where the shadow looks for the floor: the box's width, from 10 px
    // above its bottom to 100 px below.
    Box shadowProbe() const;
    // Draws the shadow model on the floor found under the entity.
    void drawShadow(const TerrainInfo& floor);
    const TerrainManager* terrain() const;
    // The floor of the terrain shapes (and, for characters, blocks) under a
    // box, then the choice between it and the current floor.
    void floorInfo(const Box& box, unsigned layer, const Vec2* move, TerrainInfo* current, TerrainInfo* result,
                   bool characterForm);
    // Whether a terrain shape of the layer is under the box (within the
    // pixel below it); blocks and dynamic terrain are not asked.
    bool terrainShapeGroundTest(const Box& box, unsigned layer) const;
    // The boxes of the blocks that count on a layer in a screen cell.
    void blockBoxes(int cell, unsigned layer, std::vector<Box>& out) const;
    // The collision input of a layer test: this frame's displacement.
    Collision2DInput layerTestInput() const;
    // Code of the step to layer n from the current layer (0 when possible).
    int layerStepCode(int n);
    void startLayerSwitch(unsigned layer, eSwitchWay way, float value);
};
