// The fixture of the run-time container tests: a running stage whose default
// skin has small visuals of known sizes (letters, boxes with the six box
// looks, a background, a tile with the focus ranges) over the sample's button
// picture, and helpers that make containers by class name and read back
// where their children stand and which range their visuals play.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISDynamicContainer.h"
#include "RunningStageTestSupport.h"
#include "StageScreenSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

namespace stagetest {

// Start frames of the named ranges of the test visuals.
constexpr int kNormalFrame = 0;
constexpr int kFocusFrame = 10;
constexpr int kKillFocusFrame = 20;
constexpr int kPressFrame = 30;
// The box looks start at 100, 110, ... in the order of their names.
constexpr int kFirstLookFrame = 100;

inline std::string ContainerSkinVisual(const std::string& id, int w, int h, bool picture)
{
    std::string v = "<XuiVisual><Properties><Id>" + id + "</Id><Width>" + std::to_string(w) + "</Width><Height>" +
                    std::to_string(h) + "</Height></Properties>";
    if (picture)
        v += "<XuiImage><Properties><Id>Face</Id><Width>" + std::to_string(w) + "</Width><Height>" +
             std::to_string(h) + "</Height><ImagePath>Images/button.png</ImagePath></Properties></XuiImage>";
    else
        v += "<XuiGroup><Properties><Id>Face</Id></Properties></XuiGroup>";
    v += "<Timelines><NamedFrames>";
    auto range = [&](const std::string& name, int frame) {
        v += "<NamedFrame><Name>" + name + "</Name><Time>" + std::to_string(frame) +
             "</Time></NamedFrame><NamedFrame><Name>End" + name + "</Name><Time>" + std::to_string(frame + 1) +
             "</Time><Command>stop</Command></NamedFrame>";
    };
    range("Normal", kNormalFrame);
    range("Focus", kFocusFrame);
    range("KillFocus", kKillFocusFrame);
    range("Press", kPressFrame);
    const char* const looks[] = {"White_Box1", "White_Box2", "White_Box3", "Red_Box1", "Red_Box2", "Red_Box3"};
    for (int i = 0; i < 6; ++i)
        range(looks[i], kFirstLookFrame + 10 * i);
    // A timeline is as long as its last key frame: one keeps every range in.
    return v + "</NamedFrames><Timeline><Id>Face</Id><TimelineProp>Opacity</TimelineProp>"
               "<KeyFrame><Time>0</Time><Prop>1</Prop></KeyFrame><KeyFrame><Time>200</Time><Prop>1</Prop></KeyFrame>"
               "</Timeline></Timelines></XuiVisual>\n";
}

inline std::string ContainerSkin()
{
    std::string skin = "<?xml version=\"1.0\"?>\n<XuiCanvas>\n";
    skin += ContainerSkinVisual("XuiButton", 40, 20, false);
    skin += ContainerSkinVisual("Tile", 40, 40, true);
    skin += ContainerSkinVisual("Box60", 60, 40, true);
    skin += ContainerSkinVisual("Bg200", 200, 40, false);
    // Word letters of different sizes.
    skin += ContainerSkinVisual("L_a", 30, 50, true);
    skin += ContainerSkinVisual("L_b", 40, 60, true);
    skin += ContainerSkinVisual("L_c", 30, 50, true);
    for (const char* letter : {"P_a", "P_b", "P_c", "P_t", "P_#"})
        skin += ContainerSkinVisual(letter, 20, 30, false);
    // Half as wide as the answer that shows it.
    skin += ContainerSkinVisual("Answer", 50, 40, false);
    return skin + "</XuiCanvas>\n";
}

class RunTimeContainerTest : public ISCoreStage {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        ISCoreStage::SetUp();
    }

    const char* Group() const override { return "RunTimeContainer"; }

    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << ContainerSkin();
        ASSERT_EQ(0, std::system((std::string("mkdir -p Data/UI/Images && cp '") + SB_SOURCE_DIR +
                                 "/sample/Data/UI/Images/button.png' Data/UI/Images/").c_str()));
    }

    void TearDown() override
    {
        for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
            XuiDestroyObject(*it);
        mRoots.clear();
        ISCoreStage::TearDown();
    }

    // An object of the class at (x, y) with the size and, unless empty, the
    // visual; it gets Init and InitResources as a scene's objects do.
    _XUIOBJ* Make(const char* className, float x, float y, float w, float h, const char* visual = "")
    {
        _XUIOBJ* object = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(className, &object)) << className;
        if (!object)
            return nullptr;
        mRoots.push_back(object);
        XuiElementSetBounds(object, w, h);
        const XUIVector position = {x, y, 0.0f};
        XuiElementSetPosition(object, &position);
        Xui::XuiControlFromHandle(object)->m_Visual = visual;
        XUIMessageInit init = {nullptr};
        XuiSendMessageData(object, XM_INIT, &init, sizeof(init));
        XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
        return object;
    }

    static XUIVector Position(_XUIOBJ* object)
    {
        XUIVector position = {-1.0f, -1.0f, -1.0f};
        XuiElementGetPosition(object, &position);
        return position;
    }

    static float Width(_XUIOBJ* object) { return Xui::XuiElementFromHandle(object)->m_Width; }
    static float Height(_XUIOBJ* object) { return Xui::XuiElementFromHandle(object)->m_Height; }

    // The start frame of the range the control's visual plays; -1 without a
    // visual or timeline.
    static int PlayingFrom(_XUIOBJ* control)
    {
        _XUIOBJ* visual = nullptr;
        XUITimeline* timeline = nullptr;
        if (XUI_FAILED(XuiControlGetVisual(control, &visual)) || !visual ||
            XUI_FAILED(XuiElementGetTimeline(visual, &timeline)) || !timeline)
            return -1;
        return timeline->ctl.nStartFrame;
    }

    // The element children of the object, outer handles, in child order.
    static std::vector<_XUIOBJ*> Children(_XUIOBJ* object)
    {
        std::vector<_XUIOBJ*> children;
        Xui::XuiElement_ForEach(
            object, [&](_XUIOBJ* child) { children.push_back(XuiGetOuter(child)); }, false);
        return children;
    }

    static const char* VisualName(_XUIOBJ* control) { return Xui::XuiControlFromHandle(control)->m_Visual.c_str(); }

    std::vector<_XUIOBJ*> mRoots;
};

}  // namespace stagetest
