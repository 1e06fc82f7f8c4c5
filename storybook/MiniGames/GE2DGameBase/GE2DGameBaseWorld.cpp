/*
 * Loads, steps and draws a level whose resources lie under one game folder. The folder paths are
 * shared statics, so they have to be set before a level is loaded. Steps and frames meet in
 * mViewRect: beginRender takes it from the camera and clamps it, and the next update grows it into
 * the box for the objects to step. A frame has to run as beginRender, render, endRender, because
 * the last puts back the matrices the first saved. Messages pass from the receiver to the HUD and
 * then to the world's default handling, stopping at the first that handles them.
 */
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/HudBase/HUDBase.h"
#include "GE2D/Map/Motion2DDataManager.h"
#include "GE2D/Map/XMap.h"
#include "GE2D/Map/XMapData.h"
#include "GEBase/trace.h"
#include "GERender/AnimatedSpriteData.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <GLES/gl.h>

#include <cfloat>
#include <cstring>

GE2DGameBaseWorld* g_MiniGameWorld = nullptr;

namespace {

// Objects this far outside the view still step, so that what comes into
// view has moved with the rest.
const float kUpdateMargin = 50.0f;
typedef tMath::tVector<float, 2> Vec2;

const float kTileSize = 16.0f;
// The folders below a game's folder, each in a 256-byte path.
const char kTextureFolder[] = "/MapTextures";
const char kMotionFolder[] = "/MotionTrack";
const char kSpriteFolder[] = "/AnimatedSprites";

// Serves both the world's own setters and the script functions. Without a map, or with a layer out
// of range, it does nothing.
void setLayerSpeedOf(XBaseGameWorld& world, bool automatic, unsigned layer, float x, float y)
{
    XMap* map = world.getMap();
    if (!map || layer >= MapLayer_Count)
        return;
    const XMap::Vec2 value(x, y);
    if (automatic)
        map->setAutoScroll(MapLayer(layer), value);
    else
        map->setLayerSpeed(MapLayer(layer), value);
}

// The two setters live on the script class of every world, so that a world
// that a script reaches as "XBaseGameWorld" has them too.
template <bool Automatic>
int scriptSetLayerSpeed(lua_State* L)
{
    if (!lua_tinker::check<XBaseGameWorld*>(L, 1) || !lua_isnumber(L, 2) || !lua_isnumber(L, 3) ||
        !lua_isnumber(L, 4))
        return luaL_error(L, "%s: (layer, x, y) expected", Automatic ? "setMapLayerAutoSpeed" : "setMapLayerSpeed");
    if (!lua_tinker::check<float>(L, 3) || !lua_tinker::check<float>(L, 4))
        return lua_error(L);
    XBaseGameWorld* world = lua_tinker::read<XBaseGameWorld*>(L, 1);
    const lua_Number layer = lua_tonumber(L, 2);
    // The range is tested on the Lua number, before the cast, because converting a negative number
    // to unsigned is undefined. A fraction is cut: 0.5 names layer 0.
    if (world && layer >= 0 && layer < MapLayer_Count)
        setLayerSpeedOf(*world, Automatic, unsigned(layer), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)));
    return 0;
}

void defineBaseMethod(lua_State* L, const char* name, lua_CFunction function)
{
    lua_tinker::detail::push_class(L, lua_tinker::class_key<XBaseGameWorld>());
    // Without a registered class there is no table to add to, and the method is left out. The raw
    // set writes past any __newindex handler the class table may have. The final pop takes off
    // whatever push_class left, so the stack is level on both paths.
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_pushcfunction(L, function);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

bool copyPath(char (&to)[256], const std::string& path)
{
    // A path of 255 characters just fits with its terminator; one of 256 is refused instead of
    // being cut.
    if (path.size() >= sizeof to)
        return false;
    std::memcpy(to, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

// Bounds this wide make the clamping in beginRender do nothing until loadGame has found the extent
// of a painted background.
GE2DGameBaseWorld::GE2DGameBaseWorld()
    : mBounds(Vec2(-FLT_MAX, -FLT_MAX), Vec2(FLT_MAX, FLT_MAX))
{
}

GE2DGameBaseWorld::~GE2DGameBaseWorld()
{
    releaseLevel();
    releaseMap();
}

const rflx::PropDef* GE2DGameBaseWorld::_getPropDefs(unsigned* count)
{
    typedef GE2DGameBaseWorld W;
    // The table is static because callers keep a pointer into it after the return.
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &W::LevelFileName, rflx::_internal::_memberOffset(&W::LevelFileName), 0,
                          "LevelFileName", nullptr, "Resource", nullptr, nullptr),
        rflx::_addPropDef(0, &W::MapFileName, rflx::_internal::_memberOffset(&W::MapFileName), 1, "MapFileName",
                          nullptr, "Resource", nullptr, nullptr),
        rflx::_addPropDef(0, &W::ScriptFileName, rflx::_internal::_memberOffset(&W::ScriptFileName), 2,
                          "ScriptFileName", nullptr, "Resource", nullptr, nullptr),
    };
    if (count)
        *count = sizeof defs / sizeof defs[0];
    return defs;
}

// The first argument is not used. The size check comes before the first copy, so a refusal leaves
// all four paths as they were. The sprite folder's sizeof counts its terminator, 17 bytes in all,
// so a game folder of 239 characters passes and one of 240 is refused.
bool GE2DGameBaseWorld::initResourcePath(std::string&, std::string& gefPath)
{
    // The longest of the four paths decides: a path cut short would name
    // another folder.
    if (gefPath.size() + sizeof kSpriteFolder > sizeof XBaseGameWorld::mLevelFilePath) {
        TRACE_ALWAYS("GE2DGameBaseWorld: game folder of %zu bytes is too long for the resource paths",
                     gefPath.size());
        return false;
    }
    copyPath(XBaseGameWorld::mLevelFilePath, gefPath);
    copyPath(XMap::sTexturePath, gefPath + kTextureFolder);
    copyPath(Motion2DDataManager::sMotionTrackPath, gefPath + kMotionFolder);
    copyPath(anim2d::AnimatedSpriteDataManager::sPath, gefPath + kSpriteFolder);
    // Both name tables are read again only after the paths are set, so that names are looked up in
    // the new folder.
    Motion2DDataManagerSingleton::instance().reLoadMotionName2ID();
    anim2d::AnimatedSpriteDataManager::instance().reLoadSpriteName2ID();
    return true;
}

// The old map and level go before anything new is read. The level file is read twice, for the
// terrain first and then for the objects.
void GE2DGameBaseWorld::loadGame(const std::string& levelFile, const std::string& mapFile)
{
    releaseMap();
    releaseLevel();
    loadMap(mapFile.c_str());
    loadTerrainFromXML(levelFile.c_str());
    loadEntityFromXML(levelFile.c_str());
    // A step of no time runs messages, camera, map and objects once, so that onLoadGame finds a
    // world that has already been stepped.
    update(0);
    // replay reads the level again by this name.
    LevelFileName = levelFile;
    MapFileName = mapFile;
    if (!onLoadGame())
        TRACE_ALWAYS("GE2DGameBaseWorld::loadGame failed!");
    const XMapData* background = mMapPtr ? mMapPtr->getLayer(MapLayer_0) : nullptr;
    // A layer without a painted tile has no extent.
    if (background && background->record() && background->firstCol <= background->lastCol) {
        mBounds.min = background->contentBounds.min;
        // One tile is added to the far corner to take in the last tile whole: a maximum of 784
        // gives a bound of 800.
        mBounds.max = background->contentBounds.max + Vec2(kTileSize, kTileSize);
    }
}

// Numbers the screen-sized cells row by row. A camera exactly one screen down and two across gives
// kScreenCellColumns + 2.
int GE2DGameBaseWorld::cameraCellIndex() const
{
    return (mCamera.getPosY() / GScreenHeight) * kScreenCellColumns + mCamera.getPosX() / GScreenWidth;
}

void GE2DGameBaseWorld::update(float dt)
{
    // The pause also holds back the HUD's update and the message tick, not just the objects.
    if (m_bPaused)
        return;
    if (mHud)
        mHud->onUpdate(dt);
    mLastDt = dt;
    tickMsg(dt);
    mCamera.update(dt);
    if (mMapPtr)
        mMapPtr->update(dt);
    // The view is the one the last beginRender clamped, not one taken from the camera in this
    // step. A view from 0 to 480 gives an update range of -50 to 530.
    const Box grown(mViewRect.min - Vec2(kUpdateMargin, kUpdateMargin),
                    mViewRect.max + Vec2(kUpdateMargin, kUpdateMargin));
    // The copy orders the corners.
    mUpdateRect = Box(grown);
    mUpdateList.setViewBox(mUpdateRect.min.x, mUpdateRect.min.y, mUpdateRect.max.x, mUpdateRect.max.y);
    mCameraCell = cameraCellIndex();
    // Emptied before it is filled, or objects gathered in the last step would be stepped again.
    mUpdateList.clear();
    if (mEntityManager)
        mEntityManager->getUpdateAble(VisitKey{mCameraCell, true}, mUpdateList);
    mUpdateList.update(dt);
    // Done after the objects have stepped, so that the focus comes from where the player now is.
    // The camera's own update has already run in this step.
    if (mCamera.getMode() == XCamera::kFollow || mCamera.getMode() == XCamera::kFollowSteady)
        if (XEntity* player = mPlayerID.getTypedObj2<XEntity>())
            player->setCameraForcus(mCamera);
}

bool GE2DGameBaseWorld::beginRender()
{
    // A second call inside a frame would save the frame's own matrices over the host's, and
    // endRender could not bring those back.
    if (mInRender)
        return false;
    mCamera.getViewFrustum(mViewRect);
    const float width = float(GScreenWidth), height = float(GScreenHeight);
    // Left and top first, then right and bottom: a map smaller than the
    // screen shows its right or bottom edge.
    if (mViewRect.min.x < mBounds.min.x) {
        // Each clamp moves the opposite edge too, so the view keeps its size: with a bound of 0
        // and a width of 480, a view of -20 to 460 becomes 0 to 480.
        mViewRect.min.x = mBounds.min.x;
        mViewRect.max.x = mViewRect.min.x + width;
    }
    if (mViewRect.min.y < mBounds.min.y) {
        mViewRect.min.y = mBounds.min.y;
        mViewRect.max.y = mViewRect.min.y + height;
    }
    if (mViewRect.max.x > mBounds.max.x) {
        // On a map 300 wide the left clamp may give 0 to 480, and this one then makes it -180 to
        // 300.
        mViewRect.max.x = mBounds.max.x;
        mViewRect.min.x = mViewRect.max.x - width;
    }
    if (mViewRect.max.y > mBounds.max.y) {
        mViewRect.max.y = mBounds.max.y;
        mViewRect.min.y = mViewRect.max.y - height;
    }
    mRenderList.setViewBox(mViewRect.min.x, mViewRect.min.y, mViewRect.max.x, mViewRect.max.y);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_FLAT);
    // Saved before the identities are set below. With world and view at identity, the projection
    // alone maps mViewRect to the screen.
    RHI::GetMatrix(RHI::MM_Projection, mSavedProjection);
    RHI::GetMatrix(RHI::MM_World, mSavedWorld);
    RHI::GetMatrix(RHI::MM_View, mSavedView);
    RHI::SetMatrixIdentity(RHI::MM_World);
    RHI::SetMatrixIdentity(RHI::MM_View);
    loadViewProjection(mViewRect);
    mInRender = true;
    return true;
}

void GE2DGameBaseWorld::render()
{
    resetDepthGrid();
    // The list is built anew for each frame, with the map's entries put in before the objects'.
    mRenderList.clear();
    if (mMapPtr) {
        mMapPtr->getRenderAble(mRenderList);
        mMapPtr->updateViewFrustum(mViewRect);
    }
    mCameraCell = cameraCellIndex();
    if (mEntityManager)
        mEntityManager->getRenderAble(VisitKey{mCameraCell, true}, mRenderList);
    mRenderList.render();
    mTerrainManager.render();
    if (mHud && mHud->mVisible)
        mHud->onRender();
}

void GE2DGameBaseWorld::endRender()
{
    // Without an open frame the saved matrices are stale and must not be loaded.
    if (!mInRender)
        return;
    RHI::SetMatrix(RHI::MM_Projection, mSavedProjection);
    RHI::SetMatrix(RHI::MM_World, mSavedWorld);
    RHI::SetMatrix(RHI::MM_View, mSavedView);
    glShadeModel(GL_SMOOTH);
    mInRender = false;
}

bool GE2DGameBaseWorld::messageHandle(const XGameMsg& msg)
{
    const int type = msg.mType;
    bool handled = false;
    // Types from XGM_CreateObject up to, but not including, XGM_Entity_Manager_End skip the
    // receiver and start at the HUD. A receiver that cannot be found leaves the message unhandled,
    // so it goes on to the HUD as well.
    if (type < XGM_CreateObject || type >= XGM_Entity_Manager_End)
        if (XObject* receiver = msg.mReceiver.getObj(false))
            handled = receiver->dealMessage(msg);
    if (!handled && mHud)
        handled = mHud->messageHandle(msg);
    if (!handled)
        handled = defaultMessageHandle(msg);
    return handled;
}

bool GE2DGameBaseWorld::InputMsgHandler(const InputMessage& input)
{
    // Input that is dropped here is still reported as handled.
    if (input.type != IMT_TouchDown)
        return true;
    XGameMsg msg;
    msg.mType = XGM_InputMessage;
    msg.mSender = INVALID_OBJID;
    msg.mReceiver = mPlayerID;
    msg.mParams << uint32_t(input.type);
    deliverNow(msg);
    return true;
}

void GE2DGameBaseWorld::replay()
{
    if (mHud)
        mHud->onReset();
    releaseLevel();
    loadEntityFromXML(LevelFileName.c_str());
    // Cleared before the steps below, since update returns at once while the world is paused.
    m_bPaused = false;
    update(0);
    // The first step can hand the camera its focus on the new player, the camera then takes it up,
    // and the second step gathers objects by the cell of the settled camera.
    mCamera.update(0);
    update(0);
    if (mMapPtr)
        mMapPtr->setViewFrustum(mViewRect);
}

void GE2DGameBaseWorld::setMapLayerSpeed(unsigned layer, float x, float y)
{
    setLayerSpeedOf(*this, false, layer, x, y);
}

void GE2DGameBaseWorld::setMapLayerAutoSpeed(unsigned layer, float x, float y)
{
    setLayerSpeedOf(*this, true, layer, x, y);
}

GE2DGameBaseWorld* GE2DGameBaseWorld::_GE2DGetWorld() { return g_MiniGameWorld; }

void GE2DGameBaseWorld::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    // Without a Lua context nothing is registered, and scripts do not get these names.
    if (!L)
        return;
    typedef GE2DGameBaseWorld W;
    lua_tinker::class_add<W>(L, "GE2DWorld");
    // Through this inheritance a script holding a "GE2DWorld" also reaches the layer setters,
    // which are defined on the base class below.
    lua_tinker::class_inh<W, XBaseGameWorld>(L);
    lua_tinker::class_def<W>(L, "replay", &W::replay);
    lua_tinker::def<&W::_GE2DGetWorld>(L, "GE2DGetWorld");
    defineBaseMethod(L, "setMapLayerSpeed", &scriptSetLayerSpeed<false>);
    defineBaseMethod(L, "setMapLayerAutoSpeed", &scriptSetLayerSpeed<true>);
}

RFLX_AUTO_REGISTER(GE2DGameBaseWorld, GE2DGameBaseWorld, XBaseGameWorld, "GE2DGameBaseWorld", "XBaseGameWorld")
