/*
 * Starts, runs, saves and ends the stage of a book. ISCore_Init_Context creates the context with
 * its module and publishes it in g_pIStageContext; ISCore_Init_ZuziDorWithGL then loads the skins
 * and installs the first scene of ten layers, and ISCore_RunFrame drives scripts, engine, module
 * and sound. The order matters, because the second step fails without the context. A failed
 * resource load destroys the context, after which frames do nothing and still return 0. Other
 * functions pause and resume the book, save progress and work out names and paths from the
 * configuration.
 */
#include "IStage/ISStageContext.h"

#include <algorithm>
#include <cstdio>

#include <boost/shared_ptr.hpp>

#include "GEBase/Math/tVector.h"
#include "GEBase/trace.h"
#include "GERender/TilingTexture.h"
#include "GESound/GESoundAPI.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISBookImageList.h"
#include "IStage/ISCore.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageScriptGlue.h"
#include "IStage/IStageModule.h"
#include "PKM/JSonFile.h"
#include "ScriptManager/ScriptApi.h"
#include "Selk/AppManager.h"
#include "Selk/SystemData.h"
#include "Tomora/ArchiveResource.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTexture.h"

using Quorvel::Selk::CSystemData;

namespace IStage {

// Null until ISCore_Init_Context has finished and again after DestroyContext, so code that may run
// at those times has to test it.
IStageContext* g_pIStageContext = nullptr;
// In ms; both stay 0 until ISCore_LoadGlobalConfigs finds a range for the book.
int GAmbientAnimIdleTimeRangeMin = 0;
int GAmbientAnimIdleTimeRangeMax = 0;

}  // namespace IStage

namespace {

// The longest step a stage frame hands on, in ms.
constexpr int kMaxFrameStep = 300;
// The player whose progress is never saved.
constexpr int kNoSavePlayer = 3;

std::string gBookName;

// The first scene of a layer: its class, whether it takes the canvas's
// bounds and whether it is sent Init.
struct FirstScene {
    unsigned layer;
    const char* className;
    bool canvasBounds;
    bool init;
};

// In the order they are installed.
const FirstScene kFirstScenes[] = {
    {IStage::NavID_Book, "XuiScene", true, false},
    {IStage::NavID_BookSFX, "ISDynamicVisualScene", false, false},
    {IStage::NavID_Menu, "XuiScene", true, false},
    {IStage::NavID_PopUp_Aux, "ISRootPopupScene", true, false},
    {IStage::NavID_Menu_Aux, "XuiScene", false, false},
    {IStage::NavID_PopUp, "ISRootPopupScene", true, true},
    {IStage::NavID_MiniGame, "XuiScene", false, false},
    {IStage::NavID_MiniGame_HUD, "XuiScene", false, false},
    {IStage::NavID_PopUpEx, "ISRootPopupScene", true, false},
    {IStage::NavID_TransAction, "ISVisualTransActionScene", false, true},
};

void ToForwardSlashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
}

// A colour key's hexadecimal text into colour; a missing key keeps it.
void ReadColour(const char* key, uint32_t& colour)
{
    std::string text;
    unsigned value = 0;
    if (ZuziDorConfig::GetParam(text, key) && sscanf(text.c_str(), "%x", &value) == 1)
        colour = value;
}

// A configured time truncated to whole ms, negative times (and NaN) as 0; a
// value past the int range would not convert, so it is capped.
int NonNegativeMs(float value)
{
    if (!(value > 0.0f))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one, 2147483648, no longer fits an int.
    // In the normal case 1500.9 becomes 1500.
    return value >= 2147483520.0f ? 2147483520 : int(value);
}

// Shuts the context down and frees it; the global is cleared.
void DestroyContext()
{
    // Takes things down in order: page textures and the system data archive, then the canvas, then
    // the module, and last the context, whose destructor deletes the module. The global is cleared
    // at the end, so code called on the way still finds it set. A second call finds null and does
    // nothing.
    IStage::IStageContext* context = IStage::g_pIStageContext;
    if (!context)
        return;
    // The textures held for a page and the system data archive go with the
    // stage.
    ISCore_EndTrackResource();
    if (ArchiveResource::exists())
        ArchiveResource::release();
    if (IStage::IStageModule* module = context->m_pModule) {
        module->DestroyCanvas();
        module->Uninit();
    }
    delete context;
    IStage::g_pIStageContext = nullptr;
}

}  // namespace

namespace IStage {

IStageContext::IStageContext() : m_pModule(new IStageModule()) {}

IStageContext::~IStageContext()
{
    delete m_pModule;
}

// Because this is noexcept, a null block makes the new expression yield null without running the
// constructor, instead of throwing; ISCore_Init_Context tests for that.
void* IStageContext::operator new(size_t size) noexcept
{
    return XuiAllocTaggedFunc(size, "IStage/ISStageContext", "ISCore_Init_Context", __LINE__);
}

void IStageContext::operator delete(void* block)
{
    XuiFree(block);
}

// Reads the settings, loads the skins, then fills the layers in the order of kFirstScenes. It
// stops at the first failure of the default skin, the second skin or a layer and does not undo the
// earlier work; ISCore_Init_ZuziDorWithGL then destroys the whole context.
XUIRESULT IStageContext::Init_ZuziDor_Resource(void*)
{
    const std::string book = ISCore_GetBookName();
    std::string defaultSkin, secondSkin, basePath, hudFile;
    ZuziDorConfig::GetParam(defaultSkin, "Root.XuiDefaultSkin");
    ZuziDorConfig::GetBookParam(secondSkin, "HUDSkin_2", book);
    ZuziDorConfig::GetParam(basePath, "Root.UIBasePath");
    ZuziDorConfig::GetParam(hudFile, "Root.HUD");
    for (std::string* path : {&defaultSkin, &secondSkin, &basePath, &hudFile})
        ToForwardSlashes(*path);

    ReadColour("Root.SISIColorWhite", ISActiveText::m_nSISIColorWhite);
    ReadColour("Root.SISIColorBlack", ISActiveText::m_nSISIColorBlack);
    ReadColour("Root.ICRWordColor", ISActiveText::m_nICRWordColor);

    std::string key;
    ZuziDorConfig::BuildBookEngineConfigPath(key, "XuiImage_TiledAlphaBlock", book);
    bool tiledAlphaBlock = false;
    if (ZuziDorConfig::GetParam(tiledAlphaBlock, key))
        Xui::XuiTiledAlphaBlockEnable(tiledAlphaBlock ? 1 : 0);

    bool branchEnable = false;
    int culpritId = 0;
    ZuziDorConfig::GetBookParam(branchEnable, "BranchEnable", book);
    ZuziDorConfig::GetBookParam(culpritId, "CulpritID", book);
    ArchiveReadingPath* readingPath = GetTitleArchiver()->data_of<ArchiveReadingPath>();
    readingPath->mBranchEnabled = branchEnable;
    // Turns an id counted from 1 into an index from 0: id 3 gives 2, and an id of 0 gives -1.
    readingPath->mCulpritIndex = culpritId - 1;

    const std::string skinPath = basePath + defaultSkin;
    XUIRESULT hr = m_pModule->LoadSkin(skinPath.c_str(), nullptr);
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("Load default skin %s failed!", skinPath.c_str());
        return hr;
    }
    // Unlike the default skin, this path is used without basePath in front. An empty value or
    // "NONE" means the book has no second skin.
    if (!secondSkin.empty() && secondSkin != "NONE") {
        hr = m_pModule->LoadSkin(secondSkin.c_str(), "skin2");
        if (XUI_FAILED(hr)) {
            TRACE_ALWAYS("Load default skin2 %s failed!", secondSkin.c_str());
            return hr;
        }
    }

    std::string startBook, sisiType;
    ZuziDorConfig::GetParam(startBook, "Root.StartBook");
    ZuziDorConfig::GetBookParam(sisiType, "SISIType", startBook);
    // The glossary skin is the optional one: if it fails to load, that is traced and start-up goes
    // on.
    if (sisiType == "GlobalSISI") {
        std::string glossarySkin;
        ZuziDorConfig::GetParam(glossarySkin, "Book." + startBook + ".VDSkin");
        ToForwardSlashes(glossarySkin);
        if (!glossarySkin.empty() && XUI_FAILED(m_pModule->LoadSkin(glossarySkin.c_str(), "GlossaryPrefix")))
            TRACE_ALWAYS("Load VD skin %s failed!", glossarySkin.c_str());
    }

    XUIMessageGetBounds bounds = {480.0f, 272.0f};
    XuiSendMessageData(m_pModule->GetCanvas(), XM_GET_BOUNDS, &bounds, sizeof(bounds));

    for (const FirstScene& first : kFirstScenes) {
        _XUIOBJ* scene = nullptr;
        hr = XuiCreateObject(first.className, &scene);
        if (XUI_FAILED(hr) || !scene) {
            trace(__FILE__, __LINE__, false, false, false, "Init_ZuziDor_Resource: no %s for layer %u (0x%08x)",
                  first.className, first.layer, unsigned(hr));
            // A create call that succeeds but gives no scene has to be turned into a failure here,
            // or the caller would take its code for success.
            return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
        }
        if (first.canvasBounds)
            XuiElementSetBounds(scene, bounds.width, bounds.height);
        if (first.init) {
            XUIMessage message;
            XUIMessageInit data;
            XuiMessageInit(&message, &data, nullptr);
            XuiSendMessage(scene, &message);
        }
        ISSceneInitData init = {};
        init.hScene = scene;
        hr = m_pModule->ISLoadFirstScene(first.layer, &init);
        // A scene the module refused still belongs to this function, so it is destroyed here.
        if (XUI_FAILED(hr)) {
            XuiDestroyObject(scene);
            return hr;
        }
        if (first.layer == NavID_Menu) {
            ISSceneInitData hud = {};
            ISSceneInitDataInit(&hud, basePath.c_str(), hudFile.c_str(), nullptr, nullptr, 0, -1, -1);
            m_pModule->ISNavigateForward(NavID_Menu, &hud);
        }
    }
    return hr;
}

}  // namespace IStage

// Creates the context and its module, sets up the scripts, then publishes the context. A second
// call fails and leaves the existing context alone; a failed module start frees the new one and
// leaves the global null.
int ISCore_Init_Context(void*)
{
    if (IStage::g_pIStageContext) {
        trace(__FILE__, __LINE__, false, false, false, "ISCore_Init_Context: the stage context exists already");
        return XUI_E_FAIL;
    }
    IStage::IStageContext* context = new IStage::IStageContext();
    XUIRESULT hr = context && context->m_pModule ? context->m_pModule->Init(nullptr) : XUI_E_OUTOFMEMORY;
    if (XUI_FAILED(hr)) {
        // A stage without its module is no stage: the book runs without one.
        TRACE_ALWAYS("init IStageModule failed!");
        delete context;
        return XUI_E_FAIL;
    }
    std::string bookMode;
    ZuziDorConfig::GetParam(bookMode, "Root.BookMode");
    context->m_bPortrait = bookMode == "272x480" ? 1 : 0;
    ISStageScriptGlue_Init();
    crim::cmExecute();
    // Only now: the script glue and the start-up script see no context yet.
    IStage::g_pIStageContext = context;
    return 0;
}

int ISCore_Init_ZuziDorWithGL()
{
    if (!IStage::g_pIStageContext) {
        TRACE_ALWAYS("Init_ZuziDor_Resource failed!");
        return XUI_E_FAIL;
    }
    std::string tixPath, tixFile;
    ZuziDorConfig::GetParam(tixPath, "Root.TixPath");
    ZuziDorConfig::GetParam(tixFile, "Root.TixFileName");
    Tix_LoadDataBase(tixPath.c_str(), tixFile.c_str());
    XUIRESULT hr = IStage::g_pIStageContext->Init_ZuziDor_Resource(nullptr);
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("Init_ZuziDor_Resource failed!");
        // With the context gone, ISCore_RunFrame returns early, so the book can go on without a
        // stage.
        DestroyContext();
        return XUI_E_FAIL;
    }
    return 0;
}

int ISCore_Init_ZuziDorWithoutGL(void*)
{
    // The engine is started before its instance is asked for; the frame, pause, resume and save
    // functions all work through that instance.
    Tomora::QzEngine::startUp();
    Tomora::QzEngine::instance();
    ISCore_LoadBookImageList();
    return 0;
}

int ISCore_RunFrame(int ms)
{
    IStage::IStageContext* context = IStage::g_pIStageContext;
    // After a failed start-up the book runs without a stage.
    if (!context || !context->m_pModule)
        return 0;
    ISInput_PreProcess(nullptr);
    // A long gap is cut, not caught up: 1000 ms becomes 300, and scripts, engine, module and sound
    // all get the same 300, so they advance by equal steps.
    ms = std::min(ms, kMaxFrameStep);
    crim::cmRun(ms);
    Tomora::QzEngine::instance().step(ms);
    context->m_pModule->RunFrame(ms);
    ISSnd_RunSequencer(ms);
    GESound::sndUpdate(float(ms));
    ISUI_RunFrameUICheck(ms);
    return 0;
}

void ISCore_PauseBook()
{
    if (_XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_Book)) {
        XUIMessage message;
        XuiMessage(&message, XM_TIMELINE_PAUSE);
        XuiSendMessage(XuiGetOuter(scene), &message);
    }
    Tomora::MusicAndAmbient* player = Tomora::QzEngine::instance().getMusicAndAmbient();
    if (!player)
        return;
    // Pauses one of the two: ambient sound is paused only when no music plays.
    if (player->isMusicPlaying())
        player->pauseMusic();
    else if (player->isAmbientPlaying())
        player->pauseAmbient();
}

void ISCore_ResumeBook()
{
    if (_XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_Book)) {
        XUIMessage message;
        XuiMessage(&message, XM_TIMELINE_RESUME);
        XuiSendMessage(XuiGetOuter(scene), &message);
    }
    Tomora::MusicAndAmbient* player = Tomora::QzEngine::instance().getMusicAndAmbient();
    // Ambient sound is tried first, and music is resumed when resumeAmbient reports false. This
    // fits ISCore_PauseBook, which pauses at most one of them.
    if (player && !player->resumeAmbient())
        player->resumeMusic();
}

// Gathers the engine's state into the profile before save writes it, so data added after that call
// would miss the file. Player 3 skips all of it and gets 3 back, which is neither 0 nor a failure
// code.
int ISCore_SaveAll()
{
    if (ISCore_GetPlayerId() == kNoSavePlayer)
        return kNoSavePlayer;
    PlayerProfile* profile = GetTitleArchiver();
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    engine.saveIcrDatabase();
    engine.updateLevelingToArchive();
    ArchiveMess* misc = profile->data_of<ArchiveMess>();
    misc->mLastSpread = engine.getCurSpreadIndex();
    misc->mLastPage = engine.getCurPageIndex();
    // A write that failed is a failure: the old file stays as it was.
    return profile->save() ? 0 : XUI_E_FAIL;
}

int ISCore_Uninit()
{
    DestroyContext();
    return 0;
}

const char* ISCore_GetBookName()
{
    // Read on first use and kept; while it is still empty, the next call asks the configuration
    // again. The returned pointer belongs to gBookName, so callers must not free it.
    if (gBookName.empty())
        ZuziDorConfig::GetParam(gBookName, "Root.StartBook");
    return gBookName.c_str();
}

int ISCore_LoadGlobalConfigs()
{
    const std::string book = ISCore_GetBookName();
    if (book.empty())
        return XUI_E_FAIL;
    tMath::tVector<float, 2> range;
    // A book without a range is no error: the globals keep their values and the result is 0.
    if (!ZuziDorConfig::GetBookParam(range, "AmbAnimIdleTimeRange", book))
        return 0;
    int low = NonNegativeMs(range[0]);
    int high = NonNegativeMs(range[1]);
    // Keeps the maximum from falling below a non-zero minimum: 5000 and 3000 become 5000 and 5000.
    // A minimum of 0 needs no such step, since NonNegativeMs gives no negative maximum.
    if (low != 0 && low >= high)
        high = low;
    IStage::GAmbientAnimIdleTimeRangeMin = low;
    IStage::GAmbientAnimIdleTimeRangeMax = high;
    return 0;
}

std::string ISCore_GetAudioPathByPlatform()
{
    const CSystemData& system = CSystemData::Instance();
    return system.GetLocalDataPath(system.GetCurrentPlayerID(), system.GetCurrentPackageID() + "/RecordAudios/");
}

std::string ISCore_GetGlobalBookArchivePathWithName()
{
    const CSystemData& system = CSystemData::Instance();
    return system.GetLocalDataPath(system.GetCurrentPlayerID(), "ZuziDor") + "/GlobalBook.dat";
}

std::string ISCore_GetSisiAudioPathByName(const std::string& name, const std::string&)
{
    // Drops the folders and searches by the bare name: "voice\en\hello.mp3" is looked up as
    // "hello.mp3". A file that is not found is traced and gives an empty path.
    std::string file = name;
    ToForwardSlashes(file);
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos)
        file.erase(0, slash + 1);
    std::string path = CSystemData::Instance().FindBookAudio(file);
    if (path.empty())
        TRACE_ALWAYS("Can't find SISI audio file %s in the audio pool.\n", file.c_str());
    return path;
}

// Returns false, with nothing started, when the widget is not found; otherwise pushes it with a
// settings block that names the recording file and the time limit. True means the widget was
// handed to the app manager, whose own result is not looked at.
bool ISCore_LoadMicrophoneWidget()
{
    const std::string widget = CSystemData::Instance().FindWidget("MicrophoneWidget");
    if (widget.empty())
        return false;
    boost::shared_ptr<PKM::CJSonFile> block(new PKM::CJSonFile());
    PKM::Value& root = block->GetRoot();
    root["usedopengl"] = PKM::Value(true);
    root["audiofilename"] = PKM::Value(ISCore_GetAudioPathByPlatform() + ISCore_GetAudioNameBySpread());
    int limit = 0;
    ZuziDorConfig::GetParam(limit, "Book.RecordTimeSecond");
    root["limittime"] = PKM::Value(limit);
    Quorvel::Selk::CAppManager::Instance().PushApp(widget, &block);
    return true;
}

bool _ISCore_IsFileExisted(const char* path)
{
    // Null is turned into an empty path first, because building a std::string from null is
    // undefined.
    return ISCore_IsFileExisted(std::string(path ? path : "")) != 0;
}
