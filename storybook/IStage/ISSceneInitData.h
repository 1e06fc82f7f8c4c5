// The stage's record of a scene to navigate to: the canvas's record (base
// path, scene file, skins, scene object) followed by the stage's own fields.
// The canvas reads it through its first part.
#pragma once
#include <cstdint>

#include "xui/Class/XuiSceneClass.h"

struct ISSceneInitData : XuiSceneInitData {
    // Non-zero when the scene is a loading page.
    int32_t nLoadingScene;
    // The engine's spread and page index, -1 when not given.
    int32_t nSpread;
    int32_t nPage;
};

// Stores the four names (not copied: they must outlive the navigation) and the
// three integers, and clears the scene object.
void ISSceneInitDataInit(ISSceneInitData* data, const char* basePath, const char* sceneFile, const char* skin,
                         const char* defaultSkin, int loadingScene, int spread, int page);
