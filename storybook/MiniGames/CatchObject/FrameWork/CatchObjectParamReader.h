// The catch game's parameter file, loaded once per game by the catch scene:
// a configuration file whose fixed keys are parsed into typed records, and
// which the factories and the scene also query by key while the game runs.
// One process-wide instance: Singleton<CatchObjectParamReader>::instance().
#pragma once
#include <vector>

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Singleton.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamGame.h"
#include "MiniGames/CatchObject/Item/AutoActionChange.h"

class CatchObjectParamReader : public ConfigFile {
public:
    // Replaces the loaded file by the one at path (its .xml form first) and
    // parses it; a file that cannot be loaded leaves every key absent.
    // False when it could not be loaded.
    bool Load(const char* path);

    CatchObjectParamGame mGame;
    int mReverseLineLeft = 0;   // read, used by nothing
    int mReverseLineRight = 0;  // read, used by nothing
    float mSpeedEx = 1.0f;      // speed multiplier of moving items after speed-up
    std::vector<AutoActionChange::AutoActionData> mAutoActions;
    // By item id 0, 1, 2 (Berry, Worm, Treasure).
    int mMinOnTree[3] = {0, 0, 0};
    int mRestoreCount[3] = {0, 0, 0};
};

typedef Singleton<CatchObjectParamReader, Tag_Singleton_Auto> CatchObjectParams;
