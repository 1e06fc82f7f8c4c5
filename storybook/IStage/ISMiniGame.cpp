#include "IStage/ISMiniGame.h"

#include <GLES/gl.h>

#include "ConfigSystem/ConfigFile.h"
#include "GERender/TextureSettingsGuard.h"
#include "GEBase/trace.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/IStageModule.h"
#include "IStage/ISStageContext.h"
#include "Tomora/MiniGamingState.h"
#include "Tomora/QzEngine.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

// Loading queued, while a game scene initialises and takes its parameters.
const int kQueuedLoading = 1;

// The configuration's section path for one scope.
class ConfigPathGuard {
public:
    explicit ConfigPathGuard(const std::string& path) : mSaved(gConfigFile.getCurrentPath())
    {
        gConfigFile.setCurrentPath(path.c_str());
    }
    ~ConfigPathGuard() { gConfigFile.setCurrentPath(mSaved.c_str()); }
    ConfigPathGuard(const ConfigPathGuard&) = delete;
    ConfigPathGuard& operator=(const ConfigPathGuard&) = delete;

private:
    std::string mSaved;
};

// The string value of prefix + key, or the default when it is missing.
std::string Value(const std::string& prefix, const char* key, const char* missing = "")
{
    std::string value;
    if (!ZuziDorConfig::GetParam(value, prefix + key))
        return missing;
    return value;
}

// The mini-game scene instance, null without one or for another class.
IStage::ISMiniGameScene* GameSceneOf(_XUIOBJ* scene) { return IStage::ISObjectCast<IStage::ISMiniGameScene>(scene); }

// The book layer was emptied for the game: the engine's spread comes back
// through the loading page, as the engine loads a spread.
void RestoreSpread()
{
    const Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    ISCore_LoadXuiResource(engine.getCurSpreadIndex(), engine.getCurPageIndex(), 1);
}

// Makes the game's scene: from the record when it names a file, else the
// stage's own mini-game host scene, initialised with nearest, clamped
// textures loaded in the queue.
XUIRESULT CreateGameScene(ISSceneInitData* record, _XUIOBJ** scene)
{
    *scene = nullptr;
    if (record) {
        if (!record->szSceneFile || !*record->szSceneFile) {
            TRACE_ALWAYS("ISCore_LoadMiniGame: the game's scene record names no file");
            return XUI_E_FAIL;
        }
        return XuiSceneCreate(record->szBasePath, record->szSceneFile, record, scene);
    }
    XUIRESULT hr = XuiCreateObject(IStage::ISMiniGameScene::kClassName, scene);
    if (XUI_FAILED(hr) || !*scene) {
        *scene = nullptr;
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    if (_XUIOBJ* canvas = ISCore_GetCanvas())
        XuiSendMessageData(canvas, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    XuiElementSetBounds(*scene, bounds.width, bounds.height);
    const GLTexture::TextureParam nearest = {GL_NEAREST, 0, GL_CLAMP_TO_EDGE};
    TextureSettingsGuard textures(kQueuedLoading, &nearest);
    XUIMessage init;
    XuiMessage(&init, XM_INIT);
    XuiSendMessage(XuiGetOuter(*scene), &init);
    return XUI_S_OK;
}

}  // namespace

int ISCore_EnterMiniGame(int game, int)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    if (engine.getCurrentStateId() == Tomora::ESS_MiniGame) {
        TRACE_ALWAYS("Minigame is already running!");
        return kISCoreFail;
    }
    if (ISCore_InTransition(IStage::NavID_Book)) {
        TRACE_ALWAYS("Book is transiting!");
        return kISCoreFail;
    }
    if (engine.getReadMode() == Tomora::ERM_ReadToMe || engine.getReadToMeWish())
        engine.setReadMode(Tomora::ERM_ReadOnMyOwn, true);
    if (ISCore_LaunchMiniGame(game) < 0)
        return kISCoreFail;
    ISUI_ShowMenu(0);
    return 0;
}

int ISCore_LaunchMiniGame(int game)
{
    if (ISCore_InTransition(IStage::NavID_Book))
        return kISCoreFail;
    const std::string book = ISCore_GetBookName() ? ISCore_GetBookName() : "";
    const std::string gameNum = "MiniGame" + std::string(1, static_cast<char>('1' + game));
    const std::string prefix = "Book." + book + "." + gameNum + ".";
    const std::string name = Value(prefix, "Name");
    const std::string type = Value(prefix, "Type");
    const std::string path = Value(prefix, "Path");
    if (type != "XUI" && type != "XUI2" && type != "GE2D") {
        trace(__FILE__, __LINE__, false, false, false, "ISCore_LaunchMiniGame: game %d has the unknown type \"%s\"",
              game, type.c_str());
        return kISCoreFail;
    }
    // The game's intro and tutorial ask whether it was played before, and
    // mark it played, under its number.
    ISCore_SetCurrentMiniGameId(game);
    std::map<std::string, std::string> params = {{"GameNum", gameNum}, {"GameName", name}, {"GameType", type}};

    if (type == "XUI") {
        params["SpreadIndex"] = Value(prefix, "SpreadIndex", "-1");
        params["PageIndex"] = Value(prefix, "PageIndex", "-1");
        // Such a game has no scene file of its own: it runs in the stage's
        // mini-game host scene.
        return ISCore_LoadMiniGame(name.c_str(), &params, nullptr);
    }
    if (type == "XUI2") {
        std::string base = Value(prefix, "BasePath", "MiniGames/");
        if (!base.empty() && base.back() != '/' && base.back() != '\\')
            base += '/';
        base = "Data/" + book + "/" + base;
        params["Hud"] = base + Value(prefix, "Hud");
        params["HudSkin"] = base + Value(prefix, "HudSkin");
        params["HudSkin2"] = base + Value(prefix, "HudSkin2");
        params["Path"] = path;
        params["ConfigPathPrefix"] = prefix;
        params["ConfigFilePath"] = base + Value(prefix, "ConfigFilePath");
        params["Script"] = base + Value(prefix, "Script");
        // The record keeps the names' pointers until the scene is made.
        static std::string sSceneFile, sSkin;
        sSceneFile = base + Value(prefix, "XuiFile");
        sSkin = base + Value(prefix, "XuiSkin");
        ISSceneInitData record;
        ISSceneInitDataInit(&record, nullptr, sSceneFile.c_str(), sSkin.c_str(), nullptr, 0, -1, -1);
        return ISCore_LoadMiniGame(name.c_str(), &params, &record);
    }
    // "GE2D": the game's own keys have no dots and resolve in its section.
    ConfigPathGuard section(path);
    const std::string folder = "Data/" + book + "/" + Value(prefix, "BasePath");
    const std::string gef = Value(prefix, "GefPath");
    const std::string gefPath = folder + gef;
    params["MiniGameConfigPath"] = path;
    params["GefFile"] = gef;
    params["GefPath"] = gefPath;
    params["HudPath"] = Value(prefix, "HudPath");
    params["Script"] = gefPath + "/" + Value(prefix, "Script");
    params["Hud"] = folder + Value(prefix, "Hud");
    params["HudSkin"] = folder + Value(prefix, "HudSkin");
    params["HudSkin2"] = folder + Value(prefix, "HudSkin2");
    params["SaveRecord"] = Value(prefix, "SaveRecord", "false");
    return ISCore_LoadMiniGame(name.c_str(), &params, nullptr);
}

int ISCore_LoadMiniGame(const char* name, const std::map<std::string, std::string>* params, ISSceneInitData* scene)
{
    const int closed = ISCore_CloseSpread();
    if (closed < 0)
        return closed;

    // The records keep the names' pointers while the layer navigates.
    static std::string sBasePath, sSceneFile, sSkin, sDefaultSkin, sLoadingScene, sLoadingSkin;
    sBasePath = scene && scene->szBasePath ? scene->szBasePath : "";
    sSceneFile = scene && scene->szSceneFile ? scene->szSceneFile : "";
    sSkin = scene && scene->szSkin ? scene->szSkin : "";
    sDefaultSkin = scene && scene->szDefaultSkin ? scene->szDefaultSkin : "";
    ISSceneInitData game;
    ISSceneInitDataInit(&game, sBasePath.c_str(), sSceneFile.c_str(), sSkin.c_str(), sDefaultSkin.c_str(), 0, -1,
                        -1);

    _XUIOBJ* hScene = nullptr;
    XUIRESULT hr = CreateGameScene(scene, &hScene);
    if (XUI_FAILED(hr)) {
        trace(__FILE__, __LINE__, false, false, false, "ISCore_LoadMiniGame: no scene for \"%s\" (0x%08x)",
              name ? name : "", unsigned(hr));
        RestoreSpread();
        return hr;
    }
    hScene = XuiGetOuter(hScene);
    game.hScene = hScene;
    {
        TextureSettingsGuard textures(kQueuedLoading, nullptr);
        ISMiniGameParams data = {name ? name : "", params ? *params : std::map<std::string, std::string>()};
        XUIMessage message;
        XuiMessage(&message, XM_IS_SET_MINI_GAME_PARAMS);
        message.pvData = &data;
        XuiBroadcastMessage(game.hScene, &message);
    }

    const Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    sLoadingScene = engine.getLoadingSceneFile();
    sLoadingSkin = engine.getLoadingSceneSkinFile();
    ISSceneInitData loading;
    ISSceneInitDataInit(&loading, nullptr, sLoadingScene.c_str(), sLoadingSkin.c_str(), "", 0, -1, -1);
    const int result = ISCore_LoadLoadingPage(IStage::NavID_MiniGame, &game, &loading);
    if (result < 0) {
        // A loading page that was made keeps the game scene: it must not take
        // it along a second time.
        IStage::ISAutoNavigateScene* page = IStage::ISAutoNavigateScene::FromHandle(game.hScene);
        if (page && page->m_hNextScene == hScene) {
            page->m_hNextScene = nullptr;
            page->m_bPending = 0;
        }
        XuiDestroyObject(hScene);
        RestoreSpread();
        return result;
    }
    // The usage log's game period: the game under its configured name.
    ISCore_LogGameStart(name);
    return result;
}

int ISCore_ExitMiniGame()
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    if (engine.getCurrentStateId() != Tomora::ESS_MiniGame) {
        TraceCategoryGuard category(1);
        trace(__FILE__, __LINE__, false, false, false, "MiniGame exit Failed! Invalid game state.\n");
        return kISCoreFail;
    }
    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_MiniGame);
    if (!scene) {
        TRACE_ALWAYS("MiniGame::Scene missing!");
    } else if (!GameSceneOf(scene)) {
        XUIClass info = {};
        XuiGetClass(XuiGetObjectClass(scene), &info);
        TRACE_ALWAYS("Current scene(%s) isn't derived from ISMiniGameScene! \nIt's a %s \n",
                     Xui::XuiObjectId(scene), info.szClassName ? info.szClassName : "");
    }
    int result = 0;
    if (scene) {
        result = ISCore_NavigateNewPage(IStage::NavID_MiniGame, nullptr);
        if (result < 0) {
            TraceCategoryGuard category(1);
            trace(__FILE__, __LINE__, false, false, false, "MiniGame exit Failed!\n");
            return result;
        }
    }
    // A game that ends through its world's exit leaves its HUD up: it goes
    // with the game.
    if (ISCore_CurrentScene(IStage::NavID_MiniGame_HUD))
        ISCore_NavigateNewPage(IStage::NavID_MiniGame_HUD, nullptr);
    ISUI_ShowMenu(0);
    if (auto* state = dynamic_cast<Tomora::MiniGamingState*>(engine.getState(Tomora::ESS_MiniGame)))
        state->mGameExited = true;
    ISCore_LogGameExit();
    return result;
}
