// What the game-world tests share: the world's folders pointed at a level
// folder (as the world game's host sets them) and restored afterwards, and
// level files written into a scratch folder.
#pragma once
#include "GE2D/Controller/SCDataManager.h"
#include "GE2D/Map/Motion2DDataManager.h"
#include "GE2D/Map/XMap.h"
#include "GE2D/XBaseGameWorld.h"
#include "GERender/AnimatedSpriteData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>

namespace worldtest {

const std::string kClimb = std::string(SB_SOURCE_DIR) + "/sample/Data/Sample/MiniGames/Climb";

inline void setText(char* to, size_t size, const std::string& text)
{
    ASSERT_LT(text.size(), size);
    std::strcpy(to, text.c_str());
}

// The four folders of a level folder; the old ones come back on destruction.
class LevelFolders {
public:
    // Sprites and tracks come from sprites (default: the level folder).
    explicit LevelFolders(const std::string& folder, const std::string& sprites = "")
    {
        const std::string from = sprites.empty() ? folder : sprites;
        std::memcpy(mSaved[0], XBaseGameWorld::mLevelFilePath, 256);
        std::memcpy(mSaved[1], XMap::sTexturePath, 256);
        std::memcpy(mSaved[2], Motion2DDataManager::sMotionTrackPath, 256);
        std::memcpy(mSaved[3], anim2d::AnimatedSpriteDataManager::sPath, 256);
        setText(XBaseGameWorld::mLevelFilePath, 256, folder);
        setText(XMap::sTexturePath, 256, folder + "/MapTextures");
        setText(Motion2DDataManager::sMotionTrackPath, 256, from + "/MotionTrack");
        setText(anim2d::AnimatedSpriteDataManager::sPath, 256, from + "/AnimatedSprites");
        Motion2DDataManagerSingleton::instance().reLoadMotionName2ID();
        anim2d::AnimatedSpriteDataManager::instance().reLoadSpriteName2ID();
    }
    ~LevelFolders()
    {
        std::memcpy(XBaseGameWorld::mLevelFilePath, mSaved[0], 256);
        std::memcpy(XMap::sTexturePath, mSaved[1], 256);
        std::memcpy(Motion2DDataManager::sMotionTrackPath, mSaved[2], 256);
        std::memcpy(anim2d::AnimatedSpriteDataManager::sPath, mSaved[3], 256);
    }

private:
    char mSaved[4][256];
};

inline void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A level file of the given entity elements (and extra root attributes).
inline std::string level(const std::string& entities, const std::string& rootAttributes = "",
                         const std::string& triggers = "")
{
    return "<Level" + rootAttributes + "><Entities>" + entities + "</Entities>" +
           (triggers.empty() ? "" : "<Triggers>" + triggers + "</Triggers>") + "</Level>";
}

// One "Ball" entity element with the given extra attributes.
inline std::string ball(int id, const std::string& attributes = "")
{
    return "<E typeName=\"XEntity\" spriteName=\"Ball\" entityId=\"" + std::to_string(id) + "\" " + attributes +
           "/>";
}

// The working folder changed for a test (action scripts are read from
// "Data/XActionScript" below it) and the common script loaded from there.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        if (!getcwd(mSaved, sizeof mSaved))
            mSaved[0] = 0;
        EXPECT_EQ(0, chdir(folder.c_str()));
        SCDataManager::instance().reset();
    }
    ~WorkingFolder()
    {
        EXPECT_EQ(0, chdir(mSaved));
        SCDataManager::instance().reset();
    }

private:
    char mSaved[PATH_MAX];
};

} // namespace worldtest
