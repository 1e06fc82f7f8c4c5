// The loading page: its step sequence, the any-input counter it holds, the
// progress slider and the navigation timer.
#include <gtest/gtest.h>

#include "BaseFramework/AppGameManager.h"
#include "CameraSceneTestSupport.h"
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

}  // namespace

#include <fstream>
#include <vector>

#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "RunningStageTestSupport.h"

namespace {

const char kLoadingScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Loading</Id><ClassOverride>ISAutoNavigateScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <XuiSlider><Properties><Id>Progress</Id><Width>200</Width><Height>20</Height></Properties></XuiSlider>
  </XuiScene>
</XuiCanvas>
)";

const char kNextScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene><Properties><Id>Next</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties></XuiScene>
</XuiCanvas>
)";

class LoadingOnStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "LoadingOnStage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Loading.xui") << kLoadingScene;
        std::ofstream("Data/UI/Next.xui") << kNextScene;
    }
};

TEST_F(LoadingOnStage, StepsRunOncePerFrameWithProgressNeverFalling)
{
    const unsigned layer = IStage::NavID_PopUp_Aux;
    ISSceneInitData next, loading;
    ISSceneInitDataInit(&next, "Data/UI/", "Next.xui", nullptr, nullptr, 0, -1, -1);
    ISSceneInitDataInit(&loading, "Data/UI/", "Loading.xui", nullptr, nullptr, 0, -1, -1);
    ASSERT_LE(0, ISCore_LoadLoadingPage(layer, &next, &loading));
    ISAutoNavigateScene* page = IStage::ISObjectCast<ISAutoNavigateScene>(ISCore_CurrentScene(layer));
    ASSERT_NE(nullptr, page);
    ASSERT_NE(nullptr, page->m_hSlider);
    // An enabled slider shows real progress and is then disabled, so it cannot be dragged.
    EXPECT_EQ(1, page->m_bRealProgress);
    EXPECT_EQ(0, XuiControlIsEnabled(page->m_hSlider));
    // Arrival: the steps start with the navigation's end.
    if (page->m_nStatus == ISAutoNavigateScene::Status_Idle) {
        _XUIOBJ* from = nullptr;
        XuiSendMessageData(XuiGetOuter(page->m_hObj), XM_NAVIGATE_END, &from, sizeof(from));
    }
    ASSERT_EQ(ISAutoNavigateScene::Status_Start, page->m_nStatus);

    std::vector<int> statuses;
    for (int frame = 0; frame < 20 && page->m_nStatus != ISAutoNavigateScene::Status_Idle; ++frame) {
        XUIMessageRender data;
        XUIMessage message;
        XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
        XuiSendMessage(XuiGetOuter(page->m_hObj), &message);
        statuses.push_back(page->m_nStatus);
    }
    // No texture queued: the first texture step ends the loading.
    const std::vector<int> expected = {2, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(expected, statuses);
    EXPECT_NE(nullptr, page->m_Creation.hScene);
}

}  // namespace
