// What the jungle-rush and racing tests share: the game-world fixture
// terrain (a back layer at z 10 with its floor at y 400 from x 0 to 960, a
// front layer at z 0 with its floor at y 500, or at y 400 too) with the given
// entities, loaded into a world of the game's class, and steps of that world.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../GE2D/GameObjectTestClasses.h"
#include "../GE2D/WorldTestSupport.h"
#include "../GERender/GLTestSupport.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "ScratchDir.h"

namespace runnertest {

// An entity element on the back layer, updated wherever the world looks.
inline std::string entity(const char* type, int id, float x, float y, const std::string& attributes = "")
{
    return std::string("<E typeName=\"") + type + "\" spriteName=\"Ball\" entityId=\"" + std::to_string(id) +
           "\" initialPositionX=\"" + std::to_string(x) + "\" initialPositionY=\"" + std::to_string(y) +
           "\" initialPositionZ=\"10\" UpdateRectleft=\"-2000\" UpdateRecttop=\"-2000\" UpdateRectright=\"2000\" "
           "UpdateRectbottom=\"2000\" " +
           attributes + "/>";
}

inline std::string fixtureLevel(const std::string& entities)
{
    std::ifstream in(std::string(SB_SOURCE_DIR) + "/tests/GE2D/Data/terrain.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string level = text.str();
    return level.substr(0, level.rfind("</Level>")) + "<Entities>" + entities + "</Entities></Level>";
}

// The fixture level with the front layer's floor raised to the back layer's
// (y 400), so that a runner on the flat may change between the two.
inline std::string flatLayersLevel(const std::string& entities)
{
    std::string level = fixtureLevel(entities);
    const std::string front = "Y1=\"500\" X2=\"960\" Y2=\"500\"";
    const size_t at = level.find(front);
    EXPECT_NE(std::string::npos, at) << "the fixture's front floor moved";
    if (at != std::string::npos)
        level.replace(at, front.size(), "Y1=\"400\" X2=\"960\" Y2=\"400\"");
    return level;
}

// The whole text of a level file.
struct LevelText {
    std::string text;
};

// A world of class TWorld with the fixture terrain and the entities (or with
// a level of its own); the entity 1 is the player.
template <class TWorld>
class RunnerWorld {
public:
    explicit RunnerWorld(const std::string& entities) : RunnerWorld(LevelText{fixtureLevel(entities)}) {}
    explicit RunnerWorld(const LevelText& level)
        : mDir("sbrunner"), mFolders(mDir.path(), worldtest::kClimb)
    {
        worldtest::writeText(mDir.path("level.xml"), level.text);
        world = std::make_unique<TWorld>();
        EXPECT_TRUE(world->loadTerrainFromXML("level.xml"));
        EXPECT_TRUE(world->loadEntityFromXML("level.xml"));
        world->setPlayerID(world->getObjectIDFromEntityID(1), true);
    }

    template <class T>
    T* object(int entityId) const
    {
        return world->getObjectIDFromEntityID(entityId).template getTypedObj2<T>();
    }

    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world->update(1.0f / 60);
    }

    // Steps until the test holds, at most limit frames; whether it held.
    template <class Until>
    bool stepUntil(Until until, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (until())
                return true;
            step();
        }
        return until();
    }

    std::unique_ptr<TWorld> world;

private:
    scratch::ScratchDir mDir;
    worldtest::LevelFolders mFolders;
};

// Counts the collision messages that reach one receiver.
struct CollisionRecorder {
    bool onMessage(const XGameMsg& message)
    {
        if (message.mType == XGM_CollisionDetected && message.mReceiver.mSlot == receiver.mSlot)
            ++count;
        return false;
    }
    XObjectID receiver;
    int count = 0;
};

inline unsigned stateOf(const XEntity* entity)
{
    return entity && entity->getEntityState() ? entity->getEntityState()->getCurrentState() : 0;
}

inline XGameMsg message(XGameMsgType type, const XObjectID& to)
{
    XGameMsg msg;
    msg.mType = type;
    msg.mReceiver = to;
    return msg;
}

}  // namespace runnertest
