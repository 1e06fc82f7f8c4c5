/*
 * Runs one level: reads its XML into pooled objects, then steps and draws them around a camera.
 * initPath sets the folders, so it comes before a load. loadEntityFromXML fills the pool, the
 * entity-id map and the entity manager, chooses the player, and refuses another level until
 * releaseLevel has run. Each update ticks the message bus, steps the camera and the objects that
 * the manager hands over, and ends by computing the view rectangle that render and the next update
 * use. Messages come to messageHandle, which passes them to the receiving object or to
 * defaultMessageHandle.
 */
#include "GE2D/XBaseGameWorld.h"

#include "BaseFramework/AppGameManager.h"
#include "ConfigSystem/ConfigFile.h"
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/Map/Motion2DDataManager.h"
#include "GE2D/Map/XMap.h"
#include "GEBase/LiveObjects.h"
#include "GEBase/RflxAccess.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "GERender/AnimatedSpriteData.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

char XBaseGameWorld::mLevelFilePath[256] = "";

namespace {

const unsigned kBusMessages = 100;
const unsigned kBusHandlers = 100;
// What the system takes as a file path.
const size_t kPathMax = 4096;

// Fills the whole buffer with zeros first and copies at most size - 1 characters, so the result is
// terminated: a 32-byte field keeps the first 31 characters of a longer name. Null text gives an
// empty string.
void copyText(char* to, size_t size, const char* text)
{
    memset(to, 0, size);
    if (text)
        strncpy(to, text, size - 1);
}

int intAttribute(const TiXmlElement& e, const char* name)
{
    // A missing attribute leaves 0, so callers cannot tell it from a written 0.
    int value = 0;
    e.Attribute(name, &value);
    return value;
}

float realAttribute(const TiXmlElement& e, const char* name)
{
    double value = 0;
    e.Attribute(name, &value);
    return static_cast<float>(value);
}

// A level's real number as a whole one, as the device converts it: truncated,
// beyond int saturated and NaN 0 (a plain cast is undefined there).
int32_t wholeAttribute(const TiXmlElement& e, const char* name)
{
    return rflx::_internal::_saturate<int32_t>(realAttribute(e, name));
}

// A level coordinate as a whole number for a trace line: level files can
// hold NaN or numbers beyond int, which a plain cast cannot convert.
int tracedCoordinate(float v)
{
    // NaN fails both comparisons and so comes out as 0, like the numbers out of range.
    return v > -2e9f && v < 2e9f ? static_cast<int>(v) : 0;
}

// "initialDirection" 1 to 4 as the bit 1 << (n - 1); 0 or missing means right.
uint32_t directionFromNumber(int n)
{
    // 3 becomes 1 << 2 = 4, which is eDIR_Right. Numbers outside 1 to 4 are clamped: 9 counts as 4
    // and gives 8, eDIR_Down; -5 counts as 1 and gives eDIR_Left.
    if (n == 0)
        n = 3;
    n = n < 1 ? 1 : (n > 4 ? 4 : n);
    return 1u << (n - 1);
}

// Carries the element through the untyped user pointer of the property walk.
struct PropertyReader {
    const TiXmlElement* element;
};

// Every property back to its default, then to a same-named attribute.
void setPropertyFromElement(const rflx::PropDef* def, void* part, void* user)
{
    // The default goes in first, so a missing attribute or text that does not parse leaves the
    // default and not the object's earlier value.
    if (def->defaultValue)
        def->set(def, 0, part, def->defaultValue);
    const TiXmlElement* element = static_cast<PropertyReader*>(user)->element;
    const char* text = element ? element->Attribute(def->name) : nullptr;
    if (!text)
        return;
    rflx::ValueData value;
    if (def->defaultValue)
        value.copy(*def->defaultValue);
    if (value.fromString(def->type, text, def->customHandler))
        def->set(def, 0, part, &value);
    else
        trace(__FILE__, __LINE__, false, false, false, "XBaseGameWorld: property %s takes no \"%s\"", def->name,
              text);
}

// A null element puts the properties that have a default back to it. The reader lives on the
// stack, for the length of the walk.
void setProperties(rflx::RflxObject* object, const TiXmlElement* element)
{
    PropertyReader reader{element};
    rflx::forObjectEachProperty(object, &setPropertyFromElement, &reader);
}

// A null class, as for a type name that reflection does not know, gives false, so the loader goes
// on to the pool with that name.
bool isClassOrDerived(rflx::_Class* klass, rflx::_Class* base)
{
    return klass && base && (klass == base || rflx::isDerivesFrom(klass, base));
}

} // namespace

void XEntityInitParams::reset()
{
    // Clears the bytes from typeName to the end of param3 in one go, which relies on the
    // declaration order: a field added after param3 would keep garbage. The start at typeName
    // spares the base part with its virtual table pointer and kind.
    const int32_t keep = kEntity;
    memset(typeName, 0, reinterpret_cast<char*>(param3 + sizeof param3) - typeName);
    kind = keep;
    direction = eDIR_Right;
}

void XTriggerInitParams::reset()
{
    // Clears from typeName through global, so global has to stay the last field and the fields
    // between have to stay plain data.
    memset(typeName, 0, reinterpret_cast<char*>(&global + 1) - typeName);
    kind = kTrigger;
}

// mUpdateRect copies mViewRect, which works because mViewRect is declared before it in the class;
// members are initialised in declaration order.
XBaseGameWorld::XBaseGameWorld()
    : XMessageDaemon<XGameMsg>(kBusMessages, kBusHandlers),
      mViewRect(tMath::tVector<float, 2>(0, 0), tMath::tVector<float, 2>(float(GScreenWidth), float(GScreenHeight))),
      mUpdateRect(mViewRect)
{
    // Scripts may keep the world's address: a call after it is gone does
    // nothing.
    LiveObjects::Add(this);
    MessageService::instance().insertPublisher(this);
    mPool.setOwner(this);
    mCamera.setWorld(this, &mTerrainManager);
    // messageHandle is virtual, so a call through this pointer reaches the override of a derived
    // world.
    registerCallback(this, &XBaseGameWorld::messageHandle);
}

XBaseGameWorld::~XBaseGameWorld()
{
    // The objects go first, while the map, camera, terrain and bus registration they may use are
    // still there. The address leaves LiveObjects last.
    releaseLevel();
    releaseMap();
    MessageService::instance().removePublisher(this);
    LiveObjects::Remove(this);
}

const rflx::PropDef* XBaseGameWorld::_getPropDefs(unsigned* count)
{
    // The base world has no properties of its own, so a level element naming it changes nothing
    // here; a derived world can list some. count may be null.
    if (count)
        *count = 0;
    return nullptr;
}

bool XBaseGameWorld::levelFilePath(const char* file, std::string& path)
{
    // A null file gives the folder and a slash. The length must stay below kPathMax, which leaves
    // one byte for the terminating zero.
    path = std::string(mLevelFilePath) + "/" + (file ? file : "");
    if (path.size() < kPathMax)
        return true;
    trace(__FILE__, __LINE__, false, false, false, "XBaseGameWorld: level path of %zu bytes is too long",
          path.size());
    return false;
}

void XBaseGameWorld::initPath()
{
    gConfigFile.getProperty_String("MapPath", XMap::sTexturePath, sizeof XMap::sTexturePath);
    gConfigFile.getProperty_String("LevelPath", mLevelFilePath, sizeof mLevelFilePath);
    gConfigFile.getProperty_String("AnimatedPath", anim2d::AnimatedSpriteDataManager::sPath,
                                   sizeof anim2d::AnimatedSpriteDataManager::sPath);
    gConfigFile.getProperty_String("MotionPath", Motion2DDataManager::sMotionTrackPath,
                                   sizeof Motion2DDataManager::sMotionTrackPath);
    // The name tables are reloaded after their folders have been read from the configuration; keep
    // this order.
    Motion2DDataManagerSingleton::instance().reLoadMotionName2ID();
    anim2d::AnimatedSpriteDataManager::instance().reLoadSpriteName2ID();
}

bool XBaseGameWorld::loadMap(const char* file)
{
    // The old map goes before the new path is even checked, so after any failure there is no map
    // and mMapPtr is null.
    releaseMap();
    std::string path;
    if (!levelFilePath(file, path))
        return false;
    mMapPtr = new XMap;
    if (mMapPtr->loadMapFile(path.c_str()))
        return true;
    releaseMap();
    return false;
}

void XBaseGameWorld::releaseMap()
{
    delete mMapPtr;
    mMapPtr = nullptr;
}

bool XBaseGameWorld::loadTerrainFromXML(const char* file)
{
    std::string path;
    return levelFilePath(file, path) && mTerrainManager.loadFromXML(path.c_str());
}

bool XBaseGameWorld::loadEntityFromXML(const char* file)
{
    // The manager marks a level as loaded. It is created before the file is read, so after a
    // failed load too, releaseLevel has to run before the next try.
    if (mEntityManager) {
        trace(__FILE__, __LINE__, false, false, false, "XBaseGameWorld: a level is loaded already");
        return false;
    }
    mEntityManager = IEntityManager::create(eEMT_Array2DTree);
    std::string path;
    if (!levelFilePath(file, path))
        return false;
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, path.c_str())) {
        TRACE_ALWAYS("XBaseGameWorld: level %s %s\n", path.c_str(), XmlFileError(doc).c_str());
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root) {
        TRACE_ALWAYS("XBaseGameWorld: level %s has no root element\n", path.c_str());
        return false;
    }
    // A level without this attribute turns the sorting off, although the member starts as true.
    ZSortOn = intAttribute(*root, "ZSortOn") != 0;

    // An object whose isPlayer is 1 or more, with that number as its rank; the highest rank
    // becomes the player after both lists are read.
    struct Candidate {
        XObjectID id;
        int rank;
    };
    Candidate candidates[kMaxPlayerCandidates];
    int candidateCount = 0;
    rflx::_Class* cameraClass = *XCamera::_class();
    rflx::_Class* worldClass = *XBaseGameWorld::_class();

    const TiXmlElement* entities = root->FirstChildElement("Entities");
    // Children of any tag name are read; the typeName attribute decides what each one becomes.
    for (const TiXmlElement* e = entities ? entities->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        XEntityInitParams block;
        copyText(block.spriteName, sizeof block.spriteName, e->Attribute("spriteName"));
        copyText(block.motionName, sizeof block.motionName, e->Attribute("motionName"));
        copyText(block.typeName, sizeof block.typeName, e->Attribute("typeName"));
        if (!block.typeName[0]) {
            TRACE_ALWAYS("Create Entity %d Error, can't read the gameObjName \n", intAttribute(*e, "entityId"));
            continue;
        }
        rflx::_Class* klass = rflx::findClass(block.typeName);
        // The camera and the world exist already, so an element with their class, or one derived
        // from it, sets properties on them and creates no object. Properties it leaves out go back
        // to their defaults.
        if (isClassOrDerived(klass, cameraClass)) {
            setProperties(&mCamera, e);
            continue;
        }
        if (isClassOrDerived(klass, worldClass)) {
            setProperties(this, e);
            continue;
        }
        block.x = realAttribute(*e, "initialPositionX");
        block.y = realAttribute(*e, "initialPositionY");
        block.z = realAttribute(*e, "initialPositionZ");
        block.zOffset = realAttribute(*e, "Zoffset");
        block.updateLeft = realAttribute(*e, "UpdateRectleft");
        block.updateTop = realAttribute(*e, "UpdateRecttop");
        block.updateRight = realAttribute(*e, "UpdateRectright");
        block.updateBottom = realAttribute(*e, "UpdateRectbottom");
        block.direction = directionFromNumber(intAttribute(*e, "initialDirection"));
        block.initialAnimation = intAttribute(*e, "initialAnimation");
        block.hidden = intAttribute(*e, "isHide");
        block.dynamic = intAttribute(*e, "isDynamic");
        const int isPlayer = intAttribute(*e, "isPlayer");
        block.entityId = intAttribute(*e, "entityId");
        block.chainEntityId = intAttribute(*e, "chainEntityId");
        block.param1 = intAttribute(*e, "param1");
        block.param2 = intAttribute(*e, "param2");
        if (const char* p3 = e->Attribute("param3"))
            if (*p3)
                copyText(block.param3, sizeof block.param3, p3);
        XObject* object = mPool.CreateGameObject(block.typeName);
        if (!object) {
            TRACE_ALWAYS("Create Entity %s Error, Position: %d, %d, %d\n", block.typeName, tracedCoordinate(block.x),
                         tracedCoordinate(block.y), tracedCoordinate(block.z));
            continue;
        }
        // Properties are set before initialize, so it can rely on them. The block ends with this
        // pass of the loop: an object has to copy what it wants to keep.
        setProperties(object, e);
        object->setWorld(this);
        object->initialize(&block);
        // A repeated entityId makes the map point to the later object; the earlier one stays in
        // the pool. Elements without the attribute share id 0.
        mEntityIdMap[block.entityId] = object->getObjID();
        if (isPlayer >= 1) {
            // The candidate table is a bound of the level format.
            if (candidateCount < kMaxPlayerCandidates)
                candidates[candidateCount++] = {object->getObjID(), isPlayer};
            else
                TRACE_ALWAYS("XBaseGameWorld: level %s has more than %d player candidates; entity %d is not one\n",
                             path.c_str(), kMaxPlayerCandidates, block.entityId);
        }
    }

    const TiXmlElement* triggers = root->FirstChildElement("Triggers");
    for (const TiXmlElement* e = triggers ? triggers->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        XTriggerInitParams block;
        copyText(block.inMsgType, sizeof block.inMsgType, e->Attribute("TrigInMsgType"));
        copyText(block.outMsgType, sizeof block.outMsgType, e->Attribute("TrigOutMsgType"));
        copyText(block.motionName, sizeof block.motionName, e->Attribute("motionName"));
        const char* type = e->Attribute("TypeName");
        // Only a missing TypeName falls back to XTrigger.
        copyText(block.typeName, sizeof block.typeName, type ? type : "XTrigger");
        block.x = realAttribute(*e, "initialPositionX");
        block.y = realAttribute(*e, "initialPositionY");
        block.z = realAttribute(*e, "initialPositionZ");
        block.hidden = intAttribute(*e, "isHide");
        block.dynamic = intAttribute(*e, "isDynamic");
        block.needSave = intAttribute(*e, "isNeedSave");
        block.id = intAttribute(*e, "ID");
        block.chainTriggerId = intAttribute(*e, "chainTriggerId");
        block.bindEntityId = intAttribute(*e, "BindEntityId");
        block.trigEntityId = intAttribute(*e, "TrigEntityId");
        block.trigToEntityId = intAttribute(*e, "TrigToEntityId");
        block.trigEventId = intAttribute(*e, "trigEventID");
        block.trigTotalCount = intAttribute(*e, "trigTotalCnt");
        // These numbers are read as reals and then truncated, so "12.7" gives 12 and "3e9" gives
        // 2147483647.
        block.rangeMinX = wholeAttribute(*e, "RangeMinX");
        block.rangeMinY = wholeAttribute(*e, "RangeMinY");
        block.rangeMaxX = wholeAttribute(*e, "RangeMaxX");
        block.rangeMaxY = wholeAttribute(*e, "RangeMaxY");
        block.inParam1 = wholeAttribute(*e, "TrigInParam1");
        block.inParam2 = wholeAttribute(*e, "TrigInParam2");
        block.outParam1 = wholeAttribute(*e, "TrigOutParam1");
        block.outParam2 = wholeAttribute(*e, "TrigOutParam2");
        if (const char* p = e->Attribute("TrigInParam3"))
            copyText(block.inParam3, sizeof block.inParam3, p);
        if (const char* p = e->Attribute("TrigOutParam3"))
            copyText(block.outParam3, sizeof block.outParam3, p);
        block.inDelay = realAttribute(*e, "TrigInDelay");
        block.outDelay = realAttribute(*e, "TrigOutDelay");
        block.global = 1;
        XObject* object = mPool.CreateGameObject(block.typeName);
        if (!object) {
            TRACE_ALWAYS("Create Triggers %s Error, Position: %d, %d, %d\n", block.typeName, tracedCoordinate(block.x),
                         tracedCoordinate(block.y), tracedCoordinate(block.z));
            continue;
        }
        // Unlike entities, triggers get no properties from their attributes; what they learn from
        // the file is in the block.
        object->setWorld(this);
        object->initialize(&block);
        // Triggers share the id map with entities, so a trigger with an entity's number takes over
        // that entry.
        mEntityIdMap[block.id] = object->getObjID();
    }

    int best = -1;
    // The strict comparison lets the earlier candidate win a tie: ranks 1, 3, 3 choose the second.
    for (int i = 0; i < candidateCount; ++i)
        if (best < 0 || candidates[i].rank > candidates[best].rank)
            best = i;
    // Done after the triggers exist, because the notice of the new player goes to the objects in
    // the pool at that time.
    setPlayerID(best < 0 ? INVALID_OBJID : candidates[best].id, true);
    mEntityManager->build(mPool);
    return true;
}

void XBaseGameWorld::releaseLevel()
{
    // Forgets the player, then drops the manager before the objects it was built from. Calling it
    // without a level is harmless, and afterwards loadEntityFromXML accepts a file again.
    mPlayerID = INVALID_OBJID;
    delete mEntityManager;
    mEntityManager = nullptr;
    mPool.clear();
    mEntityIdMap.clear();
}

void XBaseGameWorld::buildLevel()
{
    if (mEntityManager)
        mEntityManager->build(mPool);
}

// Without a manager the object stays in the pool but is not entered for updating or drawing.
void XBaseGameWorld::insertObject(const XObjectID& id)
{
    if (mEntityManager)
        mEntityManager->insert(id);
}

// Creates an object while the level runs and enters it in the manager at once. direction is the
// eDirection bit itself, so right is 4 here and not the 3 of a level file. A null or unknown type
// name gives null.
XObject* XBaseGameWorld::createDynamicObject(const Box& box, const char* typeName, const char* spriteName,
                                             int direction)
{
    XEntityInitParams block;
    copyText(block.typeName, sizeof block.typeName, typeName);
    copyText(block.spriteName, sizeof block.spriteName, spriteName);
    // The id comes from the pool's size before the creation: at size 5 it is 5 * 65536 = 327680,
    // far above small hand-numbered ids.
    block.entityId = int32_t(mPool.size()) * 65536;
    block.x = box.min.x;
    block.y = box.min.y;
    block.z = 0;
    // The box serves twice: its min corner is the start position and the whole box is the update
    // rectangle.
    block.updateLeft = box.min.x;
    block.updateTop = box.min.y;
    block.updateRight = box.max.x;
    block.updateBottom = box.max.y;
    block.direction = uint32_t(direction);
    XObject* object = typeName ? mPool.CreateGameObject(typeName) : nullptr;
    if (!object)
        return nullptr;
    object->setWorld(this);
    object->initialize(&block);
    mEntityIdMap[block.entityId] = object->getObjID();
    insertObject(object->getObjID());
    return object;
}

XObjectID XBaseGameWorld::getObjectIDFromEntityID(int entityId) const
{
    auto it = mEntityIdMap.find(entityId);
    return it == mEntityIdMap.end() ? INVALID_OBJID : it->second;
}

bool XBaseGameWorld::setPlayerID(const XObjectID& id, bool notify)
{
    // Choosing the slot that already holds the player gives false and sends no notice; so does an
    // id without an object.
    if (id.mSlot == mPlayerID.mSlot || !id.getObj(true))
        return false;
    mPlayerID = id;
    XEntity* player = id.getTypedObj2<XEntity>();
    if (!player)
        return false;
    // The new player is made visible and valid; the former one is left as it is.
    player->IsHide = false;
    player->setValid(true);
    if (notify) {
        XGameMsg msg;
        msg.mType = XGM_Notify_PlayerIDChanged;
        msg.mSender = INVALID_OBJID;
        msg.mParams << id.toUInt();
        // The size is read again on each pass, so objects that a handler adds at the end are told
        // too. Empty slots are skipped, and one message is reused with a new receiver.
        for (unsigned slot = 0; slot < mPool.size(); ++slot) {
            XObject* object = mPool.get(mPool.idOf(slot));
            if (!object)
                continue;
            msg.mReceiver = object->getObjID();
            XBaseGameWorld* world = object->getWorld() ? object->getWorld() : this;
            world->deliverNow(msg);
        }
    }
    return true;
}

bool XBaseGameWorld::setPlayer(int entityId, bool notify)
{
    return setPlayerID(getObjectIDFromEntityID(entityId), notify);
}

bool XBaseGameWorld::messageHandle(const XGameMsg& msg)
{
    const int type = msg.mType;
    // Types from XGM_CreateObject up to, but not including, XGM_Entity_Manager_End skip the
    // receiver. For the others, defaultMessageHandle gets the message when the receiver is gone or
    // does not handle it.
    if (type < XGM_CreateObject || type >= XGM_Entity_Manager_End) {
        if (XObject* receiver = msg.mReceiver.getObj(false))
            if (receiver->dealMessage(msg))
                return true;
    }
    return defaultMessageHandle(msg);
}

int XBaseGameWorld::cameraCell() const
{
    // Numbers screen-sized cells row by row: a camera two screens right and one down is in cell
    // kScreenCellColumns + 2.
    return (mCamera.getPosY() / GScreenHeight) * kScreenCellColumns + mCamera.getPosX() / GScreenWidth;
}

void XBaseGameWorld::update(float dt)
{
    mLastDt = dt;
    tickMsg(dt);
    mCamera.update(dt);
    if (mMapPtr)
        mMapPtr->update(dt);
    // This is still the view from the end of the previous update; the new one is computed below,
    // once the objects have moved.
    mUpdateRect = mViewRect;
    mUpdateList.setViewBox(mUpdateRect.min.x, mUpdateRect.min.y, mUpdateRect.max.x, mUpdateRect.max.y);
    mCameraCell = cameraCell();
    mUpdateList.clear();
    if (mEntityManager)
        mEntityManager->getUpdateAble(VisitKey{mCameraCell, true}, mUpdateList);
    // A pause stops only the objects: messages, camera and map go on, and the list is still
    // refilled.
    if (!m_bPaused)
        mUpdateList.update(dt);
    // Follows after the objects have moved, so the view computed next fits the player's new
    // position and does not trail by a step.
    if (mCamera.getMode() == XCamera::kFollow)
        if (XEntity* player = mPlayerID.getTypedObj2<XEntity>())
            player->setCameraForcus(mCamera);
    mCamera.getViewFrustum(mViewRect);
    if (mMapPtr)
        mMapPtr->updateViewFrustum(mViewRect);
    mRenderList.setViewBox(mViewRect.min.x, mViewRect.min.y, mViewRect.max.x, mViewRect.max.y);
}

void XBaseGameWorld::loadViewProjection(const Box& view)
{
    const float minX = view.min.x, minY = view.min.y, maxX = view.max.x, maxY = view.max.y;
    float projection[16] = {};
    // The view needs a width and height other than 0. For a view from (0, 0) to (960, 640), x maps
    // to x / 480 - 1 and y to 1 - y / 320, so the top left corner lands on (-1, 1) and the bottom
    // right on (1, -1).
    projection[0] = 2.0f / (maxX - minX);
    projection[5] = 2.0f / (minY - maxY);
    projection[10] = 2.0f / 2000.0f;
    projection[12] = -(maxX + minX) / (maxX - minX);
    projection[13] = -(minY + maxY) / (minY - maxY);
    projection[15] = 1.0f;
    RHI::SetMatrix(RHI::MM_Projection, projection);
}

void XBaseGameWorld::render()
{
    loadViewProjection(mViewRect);
    RHI::SetMatrixIdentity(RHI::MM_World);
    RHI::SetMatrixIdentity(RHI::MM_View);
    resetDepthGrid();
    mRenderList.clear();
    if (mMapPtr)
        mMapPtr->getRenderAble(mRenderList);
    // Computed again because update took its cell before the camera followed the player.
    mCameraCell = cameraCell();
    if (mEntityManager)
        mEntityManager->getRenderAble(VisitKey{mCameraCell, true}, mRenderList);
    mRenderList.render();
    // Terrain is drawn after the list that map and entities share.
    mTerrainManager.render();
    // Leaves identity matrices behind, so that later drawing does not inherit this world's
    // projection.
    RHI::SetMatrixIdentity(RHI::MM_Projection);
    RHI::SetMatrixIdentity(RHI::MM_World);
    RHI::SetMatrixIdentity(RHI::MM_View);
}

void XBaseGameWorld::sendMapScrollCmd(const char* cmd)
{
    if (!cmd)
        return;
    if (!mMapPtr) {
        trace(__FILE__, __LINE__, false, false, false, "XBaseGameWorld: map scroll \"%s\" without a map", cmd);
        return;
    }
    // Commands are compared exactly, with case; an unknown one changes nothing.
    if (strcmp(cmd, "Sync") == 0 || strcmp(cmd, "Start") == 0)
        mMapPtr->viewState = 0;
    else if (strcmp(cmd, "Stop") == 0)
        mMapPtr->viewState = 2;
}

void XBaseGameWorld::_initializeHook()
{
    // The message types are named in level and trigger files.
    ENUM_XGameMsgType::_InitEnumInfo();
    // Without a script context the enum names are still set up and only the script classes are
    // left out.
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    typedef XBaseGameWorld W;
    lua_tinker::class_add<W>(L, "XBaseGameWorld");
    lua_tinker::class_def<W>(L, "getPlayerID", &W::getPlayerID);
    lua_tinker::class_def<W>(L, "setPlayerID", &W::setPlayerID);
    lua_tinker::class_def<W>(L, "getObjectIDFromEntityID", &W::getObjectIDFromEntityID);
    lua_tinker::class_def<W>(L, "getCamera", &W::getCameraPtr);
    lua_tinker::class_def<W>(L, "pause", &W::pause);
    lua_tinker::class_def<W>(L, "resume", &W::resume);
    lua_tinker::class_def<W>(L, "isPaused", &W::isPaused);
    lua_tinker::class_def<W>(L, "exit", &W::exit);
    lua_tinker::class_def<W>(L, "isExited", &W::isExited);
    lua_tinker::class_def<W>(L, "isPlayerInputEnable", &W::isPlayerInputEnable);
    lua_tinker::class_def<W>(L, "enablePlayerInput", &W::enablePlayerInput);
    lua_tinker::class_def<W>(L, "setPlayer", &W::setPlayer);
    lua_tinker::class_def<W>(L, "sendMapScrollCmd", &W::sendMapScrollCmd);
    XCamera::registerScriptClass(L);
}

RFLX_AUTO_REGISTER(XBaseGameWorld, XBaseGameWorld, rflx::RflxDynamicObject, "XBaseGameWorld", "RflxDynamicObject")
