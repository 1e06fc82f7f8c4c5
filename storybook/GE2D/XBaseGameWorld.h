// One running level of the side-view game engine: its object pool, entity
// manager, render and update lists, message bus, camera, terrain and tile
// map; loads a level's files, steps and draws it, and routes game messages.
// Also the blocks that the level loader hands to new objects.
#pragma once
#include "BaseFramework/MessageService/MessageService.h"
#include "GE2D/BaseObject/XObjectPool.h"
#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GE2D/BaseObject/XUpdateAbleController.h"
#include "GE2D/Camera/XCamera.h"
#include "GE2D/GameMessage/XGameMsg.h"
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/RflxBind.h"

#include <cstdint>
#include <map>

class IEntityManager;
class XMap;
struct InputMessage;

struct XInitialParams {
    enum { kEntity = 0, kTrigger = 1 };
    virtual ~XInitialParams() = default;
    int32_t kind = kEntity;
};

struct XEntityInitParams : XInitialParams {
    char typeName[32];
    char spriteName[32];
    char motionName[32];
    char reserved[32];
    int32_t entityId;
    int32_t chainEntityId;
    float x, y, z;
    float zOffset;
    float updateLeft, updateTop, updateRight, updateBottom;
    uint32_t direction;
    int32_t hidden;
    int32_t dynamic;
    int32_t initialAnimation;
    int32_t reserved2;
    int32_t param1;
    int32_t param2;
    char param3[32];

    XEntityInitParams() { reset(); }
    void reset();
};

struct XTriggerInitParams : XInitialParams {
    char typeName[32];
    char motionName[32];
    char inMsgType[32];
    char outMsgType[32];
    int32_t id;
    int32_t chainTriggerId;
    float x, y, z;
    char reserved[16];
    int32_t hidden;
    int32_t reserved2;
    int32_t needSave;
    int32_t dynamic;
    int32_t bindEntityId;
    int32_t trigEntityId;
    int32_t trigToEntityId;
    int32_t trigEventId;
    int32_t trigTotalCount;
    int32_t rangeMinX, rangeMinY, rangeMaxX, rangeMaxY;
    int32_t inParam1, inParam2;
    char inParam3[128];
    int32_t outParam1, outParam2;
    char outParam3[128];
    float inDelay;
    float outDelay;
    int32_t global;

    XTriggerInitParams() { reset(); }
    void reset();
};

class XBaseGameWorld : public rflx::RttiBind<XBaseGameWorld, rflx::RflxDynamicObject>,
                       public XMessageDaemon<XGameMsg> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XBaseGameWorld)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // Registers the script class "XBaseGameWorld" and the camera's.
    static void _initializeHook();

    typedef tMath::tAABB<float, 2> Box;

    XBaseGameWorld();
    ~XBaseGameWorld() override;
    XBaseGameWorld(const XBaseGameWorld&) = delete;
    XBaseGameWorld& operator=(const XBaseGameWorld&) = delete;

    virtual void update(float dt);
    virtual void render();
    virtual bool messageHandle(const XGameMsg& msg);
    // What a game does with commands and unhandled messages.
    virtual bool defaultMessageHandle(const XGameMsg&) { return false; }
    virtual bool InputMsgHandler(const InputMessage&) { return true; }

    // The folders of maps, levels, sprites and motion tracks from the
    // application configuration.
    void initPath();

    bool loadMap(const char* file);
    void releaseMap();
    bool loadTerrainFromXML(const char* file);
    bool loadEntityFromXML(const char* file);
    void releaseLevel();
    void buildLevel();
    void insertObject(const XObjectID& id);
    XObject* createDynamicObject(const Box& box, const char* typeName, const char* spriteName, int direction);
    XObjectID getObjectIDFromEntityID(int entityId) const;

    bool setPlayerID(const XObjectID& id, bool notify);
    bool setPlayer(int entityId, bool notify);
    XObjectID getPlayerID() const { return mPlayerID; }

    XCamera* getCameraPtr() { return &mCamera; }
    void pause() { m_bPaused = true; }
    void resume() { m_bPaused = false; }
    bool isPaused() const { return m_bPaused; }
    void exit() { mExited = true; }
    bool isExited() const { return mExited; }
    void enablePlayerInput(bool enable) { mPlayerInputOff = !enable; }
    bool isPlayerInputEnable() const { return !mPlayerInputOff; }
    // "Sync" and "Start" realign the map's layers to the camera, "Stop"
    // holds them.
    void sendMapScrollCmd(const char* cmd);

    XObjectPool& getPool() { return mPool; }
    IEntityManager* getEntityManager() const { return mEntityManager; }
    TerrainManager& getTerrainManager() { return mTerrainManager; }
    XMap* getMap() const { return mMapPtr; }
    float getLastStepLength() const { return mLastDt; }
    bool isZSortOn() const { return ZSortOn; }
    // Loads the projection that shows the view rectangle on the screen, its
    // top edge at the top, depth z as z / 1000.
    static void loadViewProjection(const Box& view);
    // The path of a file in the level folder; false, with a trace, when it
    // is longer than the system takes.
    static bool levelFilePath(const char* file, std::string& path);

    XObjectID mPlayerID;
    XObjectPool mPool;
    IEntityManager* mEntityManager = nullptr;
    XRenderAbleController mRenderList;
    XUpdateAbleController mUpdateList;
    XMap* mMapPtr = nullptr;
    Box mViewRect;
    Box mUpdateRect;
    TerrainManager mTerrainManager;
    XCamera mCamera;
    std::map<int, XObjectID> mEntityIdMap;
    float mLastDt = 0;
    int mCameraCell = -1;
    bool m_bPaused = false;
    bool mExited = false;
    bool mPlayerInputOff = false;
    bool ZSortOn = true;

    static char mLevelFilePath[256];

    // Most player candidates a level holds.
    static const int kMaxPlayerCandidates = 10;

private:
    int cameraCell() const;
};
