// The loading page: its step sequence, the any-input counter it holds, the
// progress slider and the navigation timer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BaseFramework/AppGameManager.h"
#include "CameraSceneTestSupport.h"
#include "GERender/FTFont.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISCore.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Core/XuiFocus.h"

namespace {

using IStage::ISAutoNavigateScene;

class ISAutoNavigateSceneTest : public stagetest::CameraSceneTest {
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        mInputBefore = appGet()->GetAnyInputCounter();
        mPageObject = Make("ISAutoNavigateScene", 0, 0, 480, 272);
        ASSERT_NE(nullptr, mPageObject);
        mPage = ISAutoNavigateScene::FromHandle(mPageObject);
        ASSERT_NE(nullptr, mPage);
    }

    void Render()
    {
        XUIMessageRender data;
        XUIMessage message;
        XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
        XuiSendMessage(mPageObject, &message);
    }

    void NavigateEnd()
    {
        _XUIOBJ* from = nullptr;
        XuiSendMessageData(mPageObject, XM_NAVIGATE_END, &from, sizeof(from));
    }

    int mInputBefore = 0;
    _XUIOBJ* mPageObject = nullptr;
    ISAutoNavigateScene* mPage = nullptr;
};

TEST_F(ISAutoNavigateSceneTest, NavigationEndWithoutPendingSceneStartsNothing)
{
    EXPECT_EQ(mInputBefore + 1, appGet()->GetAnyInputCounter());
    NavigateEnd();
    Render();
    EXPECT_EQ(ISAutoNavigateScene::Status_Idle, mPage->m_nStatus);
}

TEST_F(ISAutoNavigateSceneTest, FailedCreationStopsTheStepsAndReleasesInput)
{
    XuiSceneInitData next = {nullptr, "Missing.xui", nullptr, nullptr, nullptr};
    mPage->SetNextSceneData(next);
    NavigateEnd();
    EXPECT_EQ(ISAutoNavigateScene::Status_Start, mPage->m_nStatus);
    const int expected[] = {ISAutoNavigateScene::Status_LoadData, ISAutoNavigateScene::Status_PrepareCreation,
                            ISAutoNavigateScene::Status_CreateScene, ISAutoNavigateScene::Status_Failed,
                            ISAutoNavigateScene::Status_Failed};
    for (int status : expected) {
        Render();
        EXPECT_EQ(status, mPage->m_nStatus);
    }
    // A page stuck on failure must not swallow every touch for ever.
    EXPECT_EQ(mInputBefore, appGet()->GetAnyInputCounter());
    XuiDestroyObject(mPageObject);
    mRoots.clear();
    EXPECT_EQ(mInputBefore, appGet()->GetAnyInputCounter());
}

TEST_F(ISAutoNavigateSceneTest, DestroyingThePageLowersTheInputCounterOnce)
{
    XuiDestroyObject(mPageObject);
    mRoots.clear();
    EXPECT_EQ(mInputBefore, appGet()->GetAnyInputCounter());
}

TEST_F(ISAutoNavigateSceneTest, SliderShowsRealProgressOrACycle)
{
    _XUIOBJ* slider = Make("XuiSlider", 0, 0, 100, 10, mPageObject);
    ASSERT_NE(nullptr, slider);
    mPage->m_hSlider = slider;
    mPage->m_bRealProgress = 1;
    EXPECT_EQ(1, mPage->SetProgressValue(150));
    EXPECT_EQ(0, mPage->UpdateProgress());
    mPage->m_bRealProgress = 0;
    EXPECT_EQ(0, mPage->SetProgressValue(50));
    mPage->m_nAnimCounter = 99;
    EXPECT_EQ(1, mPage->UpdateProgress());
    EXPECT_EQ(100, mPage->m_nAnimCounter);
    // Without a slider the page loads with no progress shown.
    mPage->m_hSlider = nullptr;
    EXPECT_EQ(0, mPage->SetProgressValue(10));
    EXPECT_EQ(0, mPage->UpdateProgress());
}

TEST_F(ISAutoNavigateSceneTest, OtherTimersAreIgnored)
{
    XUIMessageTimer timer = {7};
    XUIMessage message;
    XuiMessage(&message, XM_TIMER);
    message.cbData = sizeof(timer);
    message.pvData = &timer;
    XuiSendMessage(mPageObject, &message);
    EXPECT_EQ(0, message.bHandled);
    EXPECT_EQ(ISAutoNavigateScene::Status_Idle, mPage->m_nStatus);
}

#if defined(__SANITIZE_ADDRESS__)
#define SB_SYSTEM_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SB_SYSTEM_HEAP 0
#endif
#endif
#ifndef SB_SYSTEM_HEAP
#define SB_SYSTEM_HEAP 1
#endif

// Resident bytes of this process.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

TEST_F(ISAutoNavigateSceneTest, FirstStepHandsThePreviousPagesFreedHeapBack)
{
    if (!SB_SYSTEM_HEAP)
        GTEST_SKIP() << "the sanitizer's allocator keeps its own free lists";
    // What a released page leaves: blocks freed between blocks still in use,
    // which the heap cannot give back from its top.
    const size_t kBlock = 32 * 1024;
    const int kBlocks = 256;
    std::vector<char*> freed, kept;
    for (int i = 0; i < kBlocks; ++i) {
        freed.push_back(static_cast<char*>(malloc(kBlock)));
        kept.push_back(static_cast<char*>(malloc(64)));
        ASSERT_NE(nullptr, freed.back());
        memset(freed.back(), 1, kBlock);
    }
    for (char* block : freed)
        free(block);
    const long before = ResidentBytes();
    ASSERT_GT(before, 0);

    XuiSceneInitData next = {nullptr, "Missing.xui", nullptr, nullptr, nullptr};
    mPage->SetNextSceneData(next);
    NavigateEnd();
    Render();
    EXPECT_EQ(ISAutoNavigateScene::Status_LoadData, mPage->m_nStatus);
    // Nearly all of the 8 MiB: each freed block keeps its partial pages.
    EXPECT_GT(before - ResidentBytes(), long(kBlocks * kBlock * 3 / 4));
    for (char* block : kept)
        free(block);
}

// A font left idle since before the load before this one (a page two pages
// back) goes as the load begins.
TEST_F(ISAutoNavigateSceneTest, FirstStepReleasesTheFontsOfPagesBeforeTheLastOne)
{
    const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const bool started = !FTF_HasInitialized();
    if (started) {
        ASSERT_EQ(1, FTF_Initialize(nullptr));
    }
    FTFGenConfig config;
    FTF_InitConfig(&config);
    config.resolution = 96;
    config.pointSize = 13;
    config.preload = 1;
    config.lastChar = 127;
    _FTFont* font = FTF_CreateFont(kMono, &config);
    ASSERT_NE(nullptr, font);
    const uint32_t serial = FTF_Internal::_info(font)->serial;
    FTF_DestroyFont(font);
    FTF_ReleaseStaleFonts(); // the load of the page between

    XuiSceneInitData next = {nullptr, "Missing.xui", nullptr, nullptr, nullptr};
    mPage->SetNextSceneData(next);
    NavigateEnd();
    Render();
    EXPECT_EQ(ISAutoNavigateScene::Status_LoadData, mPage->m_nStatus);
    _FTFont* again = FTF_CreateFont(kMono, &config);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(serial, FTF_Internal::_info(again)->serial);
    FTF_DestroyFont(again);
    if (started)
        FTF_Uninitialize();
}

}  // namespace

#include <fstream>
#include <vector>

#include "GERender/GLTextureManager.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "RunningStageTestSupport.h"

namespace {

const char kLoadingScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Loading</Id><ClassOverride>ISAutoNavigateScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <XuiSlider><Properties><Id>Progress</Id><Width>200</Width><Height>20</Height><RangeMin>0</RangeMin><RangeMax>100</RangeMax></Properties></XuiSlider>
  </XuiScene>
</XuiCanvas>
)";

const char kNextScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene><Properties><Id>Next</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties></XuiScene>
</XuiCanvas>
)";

// The look of the loading page's slider: one frame of its body per value,
// so the value it shows can be read back.
const char kLoadingSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiSlider</Id><Width>200</Width><Height>20</Height></Properties>
    <XuiElement><Properties><Id>SliderBody</Id><Width>200</Width><Height>20</Height></Properties>
      <Timelines><NamedFrames>
        <NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndNormal</Name><Time>100</Time><Command>stop</Command></NamedFrame>
      </NamedFrames></Timelines>
    </XuiElement>
  </XuiVisual>
</XuiCanvas>
)";

// A next page with three pictures: three textures to load.
const char kPicturesScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene><Properties><Id>Pictures</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <XuiImage><Properties><Id>A</Id><Width>24</Width><Height>24</Height><ImagePath>marker.png</ImagePath></Properties></XuiImage>
    <XuiImage><Properties><Id>B</Id><Width>32</Width><Height>32</Height><ImagePath>frame.png</ImagePath></Properties></XuiImage>
    <XuiImage><Properties><Id>C</Id><Width>160</Width><Height>48</Height><ImagePath>button.png</ImagePath></Properties></XuiImage>
  </XuiScene>
</XuiCanvas>
)";

class LoadingOnStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "LoadingOnStage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Loading.xui") << kLoadingScene;
        std::ofstream("Data/UI/Next.xui") << kNextScene;
        std::ofstream("Data/UI/Pictures.xui") << kPicturesScene;
        std::ofstream("Data/UI/LoadingSkin.xui") << kLoadingSkin;
        const std::string images = std::string(SB_SAMPLE_DIR) + "/Data/UI/Images/";
        for (const char* name : {"marker.png", "frame.png", "button.png"})
            ASSERT_EQ(0, system(("cp '" + images + name + "' Data/UI/").c_str())) << name;
    }

    // Opens the loading page in front of the scene file and renders frames
    // until its steps are over: the status after each frame and the
    // slider's value with it.
    void Load(const char* file, std::vector<int>& statuses, std::vector<int>& progress)
    {
        const unsigned layer = IStage::NavID_PopUp_Aux;
        ISSceneInitDataInit(&mNext, "Data/UI/", file, nullptr, nullptr, 0, -1, -1);
        ISSceneInitDataInit(&mLoading, "Data/UI/", "Loading.xui", "Data/UI/LoadingSkin.xui", nullptr, 0, -1, -1);
        ASSERT_LE(0, ISCore_LoadLoadingPage(layer, &mNext, &mLoading));
        mPage = IStage::ISObjectCast<ISAutoNavigateScene>(ISCore_CurrentScene(layer));
        ASSERT_NE(nullptr, mPage);
        ASSERT_NE(nullptr, mPage->m_hSlider);
        // Arrival: the steps start with the navigation's end.
        if (mPage->m_nStatus == ISAutoNavigateScene::Status_Idle) {
            _XUIOBJ* from = nullptr;
            XuiSendMessageData(XuiGetOuter(mPage->m_hObj), XM_NAVIGATE_END, &from, sizeof(from));
        }
        ASSERT_EQ(ISAutoNavigateScene::Status_Start, mPage->m_nStatus);
        for (int frame = 0; frame < 20 && mPage->m_nStatus != ISAutoNavigateScene::Status_Idle; ++frame) {
            XUIMessageRender data;
            XUIMessage message;
            XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
            XuiSendMessage(XuiGetOuter(mPage->m_hObj), &message);
            statuses.push_back(mPage->m_nStatus);
            int32_t value = -1;
            XuiSliderGetValue(mPage->m_hSlider, &value);
            progress.push_back(value);
        }
    }

    ISSceneInitData mNext = {}, mLoading = {};
    ISAutoNavigateScene* mPage = nullptr;
};

TEST_F(LoadingOnStage, ThreeQueuedTexturesLoadOnePerFrame)
{
    std::vector<int> statuses, progress;
    testing::internal::CaptureStdout();
    Load("Pictures.xui", statuses, progress);
    const std::string out = testing::internal::GetCapturedStdout();
    // The page reports the pooled strings' memory when it is made.
    EXPECT_NE(std::string::npos, out.find("XuiPoolString memoryUsed = ")) << out;
    const std::vector<int> expected = {2, 3, 4, 5, 5, 5, 6, 7, 0};
    EXPECT_EQ(expected, statuses);
    // 1 of 3, 2 of 3, then the last one finds the count reached and counts one
    // more to come (3 of 4) before the queue is found empty; 100 while the
    // page waits for its layer.
    const std::vector<int> shown = {0, 0, 0, 0, 33, 66, 75, 100, 100};
    EXPECT_EQ(shown, progress);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1], progress[i]) << i;
}

// Nothing queued and the texture budget nearly used: the loading ends at
// its first texture step and counts as complete (it divided by the zero
// textures expected before).
TEST_F(LoadingOnStage, NothingQueuedWithTheBudgetNearlyUsedShowsFullProgress)
{
    const int budget = GLTextureManager::s_MaxVRamSize;
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem);
    std::vector<int> statuses, progress;
    Load("Next.xui", statuses, progress);
    GLTextureManager::s_MaxVRamSize = budget;
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7, 0}), statuses);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 100, 100, 100}), progress);
}

// A loading page whose file holds another kind of scene is refused, and the
// scene made from it is destroyed (it was left behind; the leak checker
// finds it in the sanitizer build); the layer keeps what it showed.
TEST_F(LoadingOnStage, ALoadingPageThatIsNoLoadingSceneIsDestroyed)
{
    const unsigned layer = IStage::NavID_PopUp_Aux;
    _XUIOBJ* shown = ISCore_CurrentScene(layer);
    ISSceneInitDataInit(&mNext, "Data/UI/", "Pictures.xui", nullptr, nullptr, 0, -1, -1);
    ISSceneInitDataInit(&mLoading, "Data/UI/", "Next.xui", nullptr, nullptr, 0, -1, -1);
    testing::internal::CaptureStdout();
    EXPECT_GT(0, ISCore_LoadLoadingPage(layer, &mNext, &mLoading));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("ISLoadLoadingPage: no loading scene for layer")) << out;
    EXPECT_EQ(nullptr, mLoading.hScene);
    EXPECT_EQ(nullptr, mNext.hScene);
    EXPECT_EQ(shown, ISCore_CurrentScene(layer));
}

TEST_F(LoadingOnStage, StepsRunOncePerFrameWithProgressNeverFalling)
{
    std::vector<int> statuses, progress;
    Load("Next.xui", statuses, progress);
    // An enabled slider shows real progress and is then disabled, so it cannot be dragged.
    EXPECT_EQ(1, mPage->m_bRealProgress);
    EXPECT_EQ(0, XuiControlIsEnabled(mPage->m_hSlider));
    // No texture queued: the first texture step ends the loading.
    const std::vector<int> expected = {2, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(expected, statuses);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 100, 100}), progress);
    EXPECT_NE(nullptr, mPage->m_Creation.hScene);
}

}  // namespace
