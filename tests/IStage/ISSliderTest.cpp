// The stage's sliders: the dial, whose value follows the finger's angle
// around its centre and is committed on release, and the notifiable slider,
// which reports presses, jumps to the touched whole pixel and never commits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CameraSceneTestSupport.h"
#include "ScratchDir.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Class/XuiVisualClass.h"

namespace {

using Xui::XuiSlider;

// One notification as the parent received it. For codes other than the two value notifications,
// words stays empty.
struct Heard {
    uint32_t code;
    std::vector<int32_t> words;  // of the value notifications
    bool operator==(const Heard& o) const { return code == o.code && words == o.words; }
};

// googletest prints values with this operator, so a failed comparison shows codes and words
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Heard& h)
{
    os << h.code << " {";
    for (int32_t w : h.words)
        os << " " << w;
    return os << " }";
}

// One list shared by the parent object, which XUI creates, and the tests. It outlives each test,
// so it has to be cleared before new notifications are compared.
std::vector<Heard>& HeardList()
{
    static std::vector<Heard> heard;
    return heard;
}

// The sliders' parent: writes down the notifications that reach it.
class SliderParent : public XuiObjectImplBase<SliderParent> {
public:
    static constexpr const char* kClassName = "SliderTestParent";
    static constexpr const char* kBaseClassName = "XuiElement";

    XUIRESULT OnNotify(XUINotify* notify, int32_t& handled)
    {
        handled = 1;
        Heard heard{notify->dwNotify, {}};
        if (notify->dwNotify == XN_VALUE_CHANGING || notify->dwNotify == XN_VALUE_CHANGED) {
            const int32_t* words = static_cast<const int32_t*>(notify->pvData);
            // dwData is the payload's size in bytes: 8 bytes give two words, the old and the new
            // value of a change in progress, and 4 bytes give the single committed value.
            heard.words.assign(words, words + notify->dwData / sizeof(int32_t));
        }
        HeardList().push_back(heard);
        return XUI_S_OK;
    }
};

// A 100 x 100 visual whose "SliderBody" shows the values on frames 0 to 200.
const char* const kSliderSkin =
    "<XuiCanvas><XuiVisual><Properties><Id>Dial</Id><Width>100</Width><Height>100</Height></Properties>"
    "<XuiElement><Properties><Id>SliderBody</Id><Width>100</Width><Height>100</Height></Properties>"
    "<XuiElement><Properties><Id>knob</Id><Width>10</Width><Height>10</Height></Properties></XuiElement>"
    "<Timelines><NamedFrames><NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>"
    "<NamedFrame><Name>EndNormal</Name><Time>200</Time><Command>stop</Command></NamedFrame></NamedFrames>"
    "<Timeline><Id>knob</Id><TimelineProp>Position</TimelineProp><KeyFrame><Time>0</Time><Prop>0,0,0</Prop>"
    "</KeyFrame><KeyFrame><Time>200</Time><Prop>90,0,0</Prop></KeyFrame></Timeline></Timelines>"
    "</XuiElement></XuiVisual></XuiCanvas>\n";

class SliderTest : public stagetest::CameraSceneTest {
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // The class must be registered before the tree is rebuilt and before Make asks for it by
        // name.
        ASSERT_EQ(XUI_S_OK, SliderParent::Register());
        XuiBuildInheritingTree();
        std::ofstream(mDir.path("Dial.xui")) << kSliderSkin;
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(mDir.path("Dial.xui").c_str(), ""));
        mParent = Make("SliderTestParent", 0, 0, 480, 272);
        HeardList().clear();
    }

    void TearDown() override
    {
        // Objects are destroyed last to first, while the visuals and the parent's class they use
        // still exist. Clearing the list then keeps the destroyed handles from the base class's
        // teardown.
        for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
            XuiDestroyObject(*it);
        mRoots.clear();
        XuiFreeVisuals("");
        SliderParent::Unregister();
        CameraSceneTest::TearDown();
    }

    // A slider of the class at (100, 50), 100 x 100 unless told, over the
    // range 0 to rangeMax, with the "Dial" visual.
    _XUIOBJ* MakeSlider(const char* className, int32_t rangeMax = 100, float width = 100)
    {
        _XUIOBJ* slider = Make(className, 100, 50, width, 100, mParent);
        Of(slider)->m_RangeMax = rangeMax;
        // The visual's name has to be set before XM_INIT_RESOURCES is sent, which is when the
        // control sets up its resources. The list is cleared afterwards so that tests see only
        // what their own input causes.
        Xui::XuiControlFromHandle(slider)->m_Visual = "Dial";
        XuiSendMessageData(slider, XM_INIT_RESOURCES, nullptr, 0);
        HeardList().clear();
        return slider;
    }

    // Gets the XuiSlider part of an object of a derived class, where the range and value fields
    // live. The handle must belong to a slider, as the cast's result is used directly.
    static XuiSlider* Of(_XUIOBJ* slider)
    {
        return static_cast<XuiSlider*>(XuiDynamicCast(slider, XuiSlider::s_hClass)->pInstance);
    }

    // Sends one mouse message at screen coordinates and returns whether it was handled. The
    // structs can live on the stack because the send finishes before bHandled is read.
    static int32_t Pointer(_XUIOBJ* slider, uint32_t id, float x, float y)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XUIMessage message;
        XuiMessage(&message, id);
        message.pvData = &mouse;
        message.cbData = sizeof(mouse);
        XuiSendMessage(slider, &message);
        return message.bHandled;
    }

    scratch::ScratchDir mDir{"sbslider"};
    _XUIOBJ* mParent = nullptr;
};

TEST_F(SliderTest, TheDialReadsTheFingersAngleClockwiseFromTwelve)
{
    // The dial's centre is (150, 100) on screen.
    struct Case {
        const char* where;
        float x, y;
        int32_t value;
    };
    // The value is the clockwise angle's share of the range: three o'clock is 90 of 360 degrees,
    // so 25. Half past ten is 315 degrees, 87.5, and rounds to 88. Exactly twelve counts as a full
    // turn, 100, while a touch just right of it gives 0; the centre, which has no angle, reads
    // 100.
    const Case cases[] = {
        {"twelve o'clock", 150, 60, 100},
        {"a hair right of twelve", 150.01f, 60, 0},
        {"three o'clock", 190, 100, 25},
        {"six o'clock", 150, 140, 50},
        {"nine o'clock", 110, 100, 75},
        {"half past ten", 120, 70, 88},
        {"the centre", 150, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A new dial for each case, so m_Value starts at 0 and the check before release can tell
        // the dragged value from the committed one.
        _XUIOBJ* dial = MakeSlider("ISCircleSlider");
        EXPECT_EQ(1, Pointer(dial, XM_MOUSE_DOWN, c.x, c.y));
        EXPECT_EQ(1, Of(dial)->m_bDragging);
        EXPECT_EQ(c.value, Of(dial)->m_nCurrent);
        EXPECT_EQ(0, Of(dial)->m_Value);
        EXPECT_EQ(1, Pointer(dial, XM_MOUSE_UP, c.x, c.y));
        EXPECT_EQ(0, Of(dial)->m_bDragging);
        EXPECT_EQ(c.value, Of(dial)->m_Value);
    }
}

TEST_F(SliderTest, TheDialCommitsOnReleaseAndReportsOnlyAChangedValue)
{
    _XUIOBJ* dial = MakeSlider("ISCircleSlider");
    Pointer(dial, XM_MOUSE_DOWN, 190, 100);
    EXPECT_EQ(1, Pointer(dial, XM_MOUSE_MOVE, 150, 140));
    EXPECT_EQ(0, Of(dial)->m_Value);
    Pointer(dial, XM_MOUSE_UP, 150, 140);
    EXPECT_EQ(50, Of(dial)->m_Value);
    // Changes during the drag carry the old and new value, the commit only the final one. The
    // release at the point of the last move adds no further change in progress.
    EXPECT_EQ((std::vector<Heard>{{XN_VALUE_CHANGING, {0, 25}}, {XN_VALUE_CHANGING, {25, 50}},
                                  {XN_VALUE_CHANGED, {50}}}),
              HeardList());

    // The same value again: nothing to report.
    HeardList().clear();
    // The dial already stands at 50, so neither the press nor the commit changes anything.
    Pointer(dial, XM_MOUSE_DOWN, 150, 140);
    Pointer(dial, XM_MOUSE_UP, 150, 140);
    EXPECT_TRUE(HeardList().empty());
    EXPECT_EQ(50, Of(dial)->m_Value);
}

TEST_F(SliderTest, TheNotifiableSliderReportsPressesJumpsToWholePixelsAndNeverCommits)
{
    // 200 wide over 0 to 200: one value a pixel, so the fraction of a pixel
    // would round up to 51.
    _XUIOBJ* slider = MakeSlider("ISNotfiableSlider", 200, 200);
    EXPECT_EQ(1, Pointer(slider, XM_MOUSE_DOWN, 150.7f, 60.5f));
    // The slider's left edge is at x = 100, so the touch is 50.7 pixels in; the fraction is
    // dropped and the value is 50.
    EXPECT_EQ(50, Of(slider)->m_nCurrent);
    EXPECT_EQ((std::vector<Heard>{{XN_PRESS, {}}, {XN_VALUE_CHANGING, {0, 50}}}), HeardList());

    HeardList().clear();
    // Released ten pixels further right, yet the value does not follow to 60: the current value
    // stays 50, m_Value stays 0, and only the release is reported.
    EXPECT_EQ(1, Pointer(slider, XM_MOUSE_UP, 160.0f, 60.0f));
    EXPECT_EQ((std::vector<Heard>{{XN_PRESS_RELEASE, {}}}), HeardList());
    EXPECT_EQ(0, Of(slider)->m_Value);
    EXPECT_EQ(50, Of(slider)->m_nCurrent);
}

}  // namespace
