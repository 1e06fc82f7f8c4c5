// The fixture of the catch item and factory tests: a running stage showing a
// small sea scene (an item layer "LettersWillAppearInThisLayer" and four
// placed "ISCatchObjectItemFrame"s "Fish1" to "Fish4"), a skin whose visual
// "Item" has every range the items play and a child "Body" that the jump
// moves by (30, -20), the parameter reader loaded from the test's own file,
// and frames on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "../IStage/RunningStageTestSupport.h"
#include "CatchObjectTestSupport.h"
#include "GEBase/Math/tRandom.h"
#include "GEBase/sys.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "Selk/HostControl.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

namespace catchtest {

// Named frames of the visual "Item" (at 60 frames a second).
inline std::string ItemSkin()
{
    std::string frames;
    auto range = [&](const char* name, int from, int to) {
        frames += std::string("<NamedFrame><Name>") + name + "</Name><Time>" + std::to_string(from) +
                  "</Time></NamedFrame><NamedFrame><Name>End" + name + "</Name><Time>" + std::to_string(to) +
                  "</Time><Command>stop</Command></NamedFrame>";
    };
    range("Normal", 0, 1);
    range("Caught", 10, 20);
    range("Jump", 30, 40);
    range("Disappear", 50, 60);
    range("Fall", 70, 80);
    range("Reset", 90, 100);
    range("Effect", 110, 120);
    frames += "<NamedFrame><Name>EffectMid</Name><Time>115</Time></NamedFrame>";
    range("TurnBack", 130, 140);
    return "<?xml version=\"1.0\"?>\n<XuiCanvas>\n"
           "<XuiVisual><Properties><Id>Item</Id><Width>20</Width><Height>10</Height></Properties>"
           "<XuiGroup><Properties><Id>Body</Id><Width>20</Width><Height>10</Height></Properties></XuiGroup>"
           "<Timelines><NamedFrames>" +
           frames +
           "</NamedFrames><Timeline><Id>Body</Id><TimelineProp>Position</TimelineProp>"
           "<KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>"
           "<KeyFrame><Time>30</Time><Prop>0,0,0</Prop></KeyFrame>"
           "<KeyFrame><Time>40</Time><Prop>30,-20,0</Prop></KeyFrame>"
           "<KeyFrame><Time>41</Time><Prop>0,0,0</Prop></KeyFrame>"
           "<KeyFrame><Time>150</Time><Prop>0,0,0</Prop></KeyFrame>"
           "</Timeline></Timelines></XuiVisual>\n</XuiCanvas>\n";
}

inline std::string SeaScene(bool withLayer)
{
    std::string scene = "<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>Sea</Id><Width>480</Width>"
                        "<Height>272</Height></Properties>\n";
    if (withLayer)
        scene += "<XuiGroup><Properties><Id>LettersWillAppearInThisLayer</Id></Properties></XuiGroup>\n";
    for (int i = 1; i <= 4; ++i)
        scene += "<ISCatchObjectItemFrame><Properties><Id>Fish" + std::to_string(i) +
                 "</Id><Width>20</Width><Height>10</Height><Position>" + std::to_string(40 * i) +
                 ",100,0</Position><Visual>Item</Visual></Properties></ISCatchObjectItemFrame>\n";
    return scene + "</XuiScene></XuiCanvas>\n";
}

class CatchStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "CatchStage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << ItemSkin();
        std::ofstream("Data/UI/Sea.xui") << SeaScene(true);
        std::ofstream("Data/UI/BareSea.xui") << SeaScene(false);
    }

    void SetUp() override
    {
        ISCoreStage::SetUp();
        sys::startGlobalTimer();
        tMath::iRandomSeed(1);
        mScene = Show(IStage::NavID_Book, "Sea.xui");
        ASSERT_NE(nullptr, mScene);
        mScene = XuiGetOuter(mScene);
    }

    // Loads the parameters into the game's reader.
    static void LoadParams(const std::vector<Param>& params)
    {
        catchtest::WriteConfig("Data/Catch.xml", params);
        ASSERT_TRUE(CatchObjectParams::instance().Load("Data/Catch"));
    }

    // One frame of ms milliseconds: the game clock moves on, then the stage runs.
    static void Frame(int ms)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000u);
        sys::updateGlobalTimer();
        ISCore_RunFrame(ms);
    }

    static void Frames(int count, int ms = 16)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }

    static CatchObjectItemFrame* FrameOf(_XUIOBJ* obj) { return IStage::ISObjectCast<CatchObjectItemFrame>(obj); }

    _XUIOBJ* Placed(int n) const
    {
        return XuiGetOuter(Xui::XuiFindChild(mScene, ("Fish" + std::to_string(n)).c_str(), nullptr));
    }

    static XUIVector PositionOf(_XUIOBJ* obj)
    {
        XUIVector p = {};
        XuiElementGetPosition(obj, &p);
        return p;
    }

    // The current time (ms) of the item's visual timeline; -1 without one.
    static int VisualTime(_XUIOBJ* obj)
    {
        _XUIOBJ* visual = nullptr;
        XUITimeline* timeline = nullptr;
        if (XUI_FAILED(XuiControlGetVisual(obj, &visual)) || !visual ||
            XUI_FAILED(XuiElementGetTimeline(visual, &timeline)) || !timeline)
            return -1;
        return timeline->nTime;
    }

    _XUIOBJ* mScene = nullptr;
};

}  // namespace catchtest
