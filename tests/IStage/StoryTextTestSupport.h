// The fixture of the story-text tests: the stage's classes on the GL context,
// the title's monospace font, and a skin whose word look has the narration's
// named frames ("Focus" turns the text red). Story texts are made by class
// name and given that look before their resources are initialised.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../GERender/GLTestSupport.h"
#include "CameraSceneTestSupport.h"
#include "GEBase/TestFiles.h"
#include "GERender/FTFont.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISMediaText.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiVisualClass.h"

namespace stagetest {

// Looks that differ only in their text style and size: one line (0x120),
// one line centred across (0x520), and one line in larger letters.
inline std::string StoryTextSkin()
{
    std::string skin = "<?xml version=\"1.0\"?>\n<XuiCanvas>\n";
    const struct {
        const char* id;
        int style;
        int pointSize;
    } looks[] = {{"WordLook", 0x120, 16}, {"CentredLook", 0x520, 16}, {"BigWordLook", 0x120, 28}};
    for (const auto& look : looks) {
        skin += std::string("<XuiVisual><Properties><Id>") + look.id +
                "</Id><Width>200</Width><Height>40</Height></Properties>"
                "<XuiTextPresenter><Properties><Id>Words</Id><Width>200</Width><Height>40</Height>"
                "<PointSize>" + std::to_string(look.pointSize) + "</PointSize><TextColor>ffffffff</TextColor><TextStyle>" +
                std::to_string(look.style) +
                "</TextStyle></Properties></XuiTextPresenter>"
                "<Timelines><NamedFrames>"
                "<NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>"
                "<NamedFrame><Name>EndNormal</Name><Time>1</Time><Command>stop</Command></NamedFrame>"
                "<NamedFrame><Name>Focus</Name><Time>10</Time></NamedFrame>"
                "<NamedFrame><Name>EndFocus</Name><Time>11</Time><Command>stop</Command></NamedFrame>"
                "<NamedFrame><Name>KillFocus</Name><Time>20</Time></NamedFrame>"
                "<NamedFrame><Name>EndKillFocus</Name><Time>21</Time><Command>stop</Command></NamedFrame>"
                "</NamedFrames><Timeline><Id>Words</Id><TimelineProp>TextColor</TimelineProp>"
                "<KeyFrame><Time>0</Time><Interpolation>1</Interpolation><Prop>ffffffff</Prop></KeyFrame>"
                "<KeyFrame><Time>10</Time><Interpolation>1</Interpolation><Prop>ffff0000</Prop></KeyFrame>"
                "<KeyFrame><Time>20</Time><Interpolation>1</Interpolation><Prop>ffffffff</Prop></KeyFrame>"
                "<KeyFrame><Time>21</Time><Prop>ffffffff</Prop></KeyFrame>"
                "</Timeline></Timelines></XuiVisual>\n";
    }
    return skin + "</XuiCanvas>\n";
}

class StoryTextTest : public CameraSceneTest {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        mDir = freshTestFolder("StoryText");
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, std::system(("mkdir -p '" + mDir + "/Data/Fonts' && cp '" + SB_SOURCE_DIR +
                                  "/sample/Data/Fonts/DefaultMono.ttf' '" + mDir + "/Data/Fonts/'")
                                     .c_str()));
        std::ofstream(mDir + "/Skin.xui") << StoryTextSkin();
        ASSERT_EQ(0, chdir(mDir.c_str()));
        mChanged = true;
        CameraSceneTest::SetUp();
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText("Skin.xui", ""));
    }

    void TearDown() override
    {
        CameraSceneTest::TearDown();
        XuiFreeVisuals("");
        FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
        if (mChanged) {
            EXPECT_EQ(0, chdir(mCwd));
        }
    }

    // A story text of the look and size at (x, y); level 0 shows it on every
    // page and level.
    IStage::ISMediaText* MakeText(const char* look, float w, float h, int level = 0, float x = 0, float y = 0,
                                  _XUIOBJ* parent = nullptr)
    {
        _XUIOBJ* object = Make(IStage::ISMediaText::kClassName, x, y, w, h, parent);
        if (!object)
            return nullptr;
        Xui::XuiControlFromHandle(object)->m_Visual = look;
        IStage::ISMediaText* text = IStage::ISCastTo<IStage::ISMediaText>(object);
        text->m_nLevel = level;
        XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
        return text;
    }

    static _XUIOBJ* Outer(const IStage::ISActiveText* word) { return XuiGetOuter(word->m_hObj); }

    static XUIVector Position(const IStage::ISActiveText* word)
    {
        XUIVector position = {-1.0f, -1.0f, -1.0f};
        XuiElementGetPosition(Outer(word), &position);
        return position;
    }

    std::string mDir;
    char mCwd[4096] = {};
    bool mChanged = false;
};

}  // namespace stagetest
