// The fixture of the tests that run the sample book's first spread on the GL
// pbuffer with the book engine started on a copy of the title: the spread's
// scene loaded with its skin at reading level 1, frames of the stage module
// on the virtual clock, and the red ink of the narration's Focus look.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GERender/FTFont.h"
#include "IStage/ISActiveText.h"
#include "IStage/IStageModule.h"
#include "Selk/HostControl.h"
#include "StageScreenSupport.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiRender.h"

namespace stagetest {

class SampleSpreadRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        Quorvel::Selk::Host::UseVirtualClock(true);
        // A copy of the title, so that the scene caches stay out of the sources.
        EnterSampleTitleCopy(Group(), mDir, mCwd, mChanged);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        testing::internal::CaptureStdout();
        Tomora::QzEngine::startUp();
        testing::internal::GetCapturedStdout();
        mStarted = true;
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
        mModule = new IStage::IStageModule();
        ASSERT_EQ(XUI_S_OK, mModule->Init(nullptr));
    }

    void TearDown() override
    {
        if (mScene)
            XuiDestroyObject(mScene);
        XuiFreeVisuals(Prefix());
        if (mModule) {
            mModule->Uninit();
            delete mModule;
        }
        FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
        if (mStarted) {
            testing::internal::CaptureStdout();
            Tomora::QzEngine::shutDown();
            testing::internal::GetCapturedStdout();
        }
        gConfigFile.unload();
        if (mChanged) {
            EXPECT_EQ(0, chdir(mCwd));
        }
    }

    virtual const char* Group() const = 0;
    virtual const char* Prefix() const = 0;

    // Loads the spread's scene with its skin and readies its resources.
    void LoadSpread()
    {
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        ASSERT_TRUE(engine.internal_LoadSpreadData(0, 0));
        if (engine.getReadLevel() != Tomora::ELI_Level1) {
            ASSERT_TRUE(engine.internal_ChangeReadLevel(Tomora::ELI_Level1));
        }
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(engine.getXuiSkinPath(0).c_str(), Prefix()));
        ASSERT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, engine.getXuiPath(0).c_str(), nullptr, &mScene));
        ASSERT_NE(nullptr, mScene);
        XUIMessageGetSetVisualPrefix prefix = {Prefix()};
        XuiSendMessageData(mScene, XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
        XUIMessage message;
        XuiMessage(&message, XM_INIT_RESOURCES);
        XuiBroadcastMessage(mScene, &message);
    }

    // The red pixels of the Focus look inside the word's box on the screen.
    static int RedInk(const std::vector<gltest::Rgba>& pixels, const IStage::ISActiveText* word, float left,
                      float top)
    {
        Xui::XuiElement* element = Xui::XuiElementFromHandle(word->m_hObj);
        const int x0 = int(left + element->m_Position.x), y0 = int(top + element->m_Position.y);
        int red = 0;
        for (int y = std::max(0, y0 - 2); y < std::min(272, y0 + int(element->m_Height) + 2); ++y) {
            for (int x = std::max(0, x0); x < std::min(480, x0 + int(element->m_Width)); ++x) {
                const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
                red += c.r > 150 && c.g < 90 && c.b < 90;
            }
        }
        return red;
    }

    std::string mDir;
    char mCwd[4096] = {};
    bool mChanged = false;
    bool mStarted = false;
    IStage::IStageModule* mModule = nullptr;
    _XUIOBJ* mScene = nullptr;
};

}  // namespace stagetest
