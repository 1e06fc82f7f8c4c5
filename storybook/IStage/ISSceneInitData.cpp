/*
 * Fills the caller's navigation record in one call, clearing the scene handle so that no stale one
 * is carried along; a null record is ignored.
 */
#include "IStage/ISSceneInitData.h"

void ISSceneInitDataInit(ISSceneInitData* data, const char* basePath, const char* sceneFile, const char* skin,
                         const char* defaultSkin, int loadingScene, int spread, int page)
{
    if (!data)
        return;
    data->szBasePath = basePath;
    data->szSceneFile = sceneFile;
    data->szSkin = skin;
    data->szDefaultSkin = defaultSkin;
    data->hScene = nullptr;
    data->nLoadingScene = loadingScene;
    data->nSpread = spread;
    data->nPage = page;
}
