// The dynamic container: children made at run time start hidden and are the
// only ones it draws; the pointer goes to the topmost child under it, which
// takes the focus look from the others; removal touches only its own
// children, and failures of creation, Init and destruction leave nothing
// behind in the list or the tree.
#include <string>
#include <vector>

#include "IStage/ISNoFocusControl.h"
#include "RunTimeContainerTestSupport.h"

namespace {

using IStage::ISCastTo;
using IStage::ISDynamicContainer;

// Pointer messages that reached an object, as "id object".
struct HeardMouse {
    uint32_t id;
    _XUIOBJ* target;
    float x, y;
};
std::vector<HeardMouse> g_Mouse;

XUIRESULT RecordMouse(_XUIOBJ* hObj, XUIMessage* message)
{
    const uint32_t id = message->dwMessage;
    if ((id == XM_MOUSE_DOWN || id == XM_MOUSE_UP || id == XM_MOUSE_MOVE) && message->pvData) {
        const XUIMessageMouse* mouse = static_cast<XUIMessageMouse*>(message->pvData);
        g_Mouse.push_back({id, XuiGetOuter(hObj), mouse->x, mouse->y});
    }
    return XUI_S_OK;
}

// A control whose Init fails, and one whose destruction fails while
// sStubborn is set.
class FailingInitControl : public XuiObjectImplBase<FailingInitControl> {
public:
    static constexpr const char* kClassName = "FailingInitControl";
    static constexpr const char* kBaseClassName = "XuiControl";
    XUIRESULT OnInit(XUIMessageInit*, int32_t& handled)
    {
        handled = 1;
        return XUI_E_FAIL;
    }
};

class StubbornControl : public XuiObjectImplBase<StubbornControl> {
public:
    static constexpr const char* kClassName = "StubbornControl";
    static constexpr const char* kBaseClassName = "XuiControl";
    XUIRESULT OnDestroy() { return sStubborn ? XUI_E_FAIL : XUI_S_OK; }
    static bool sStubborn;
};
bool StubbornControl::sStubborn = false;

class ISDynamicContainerTest : public stagetest::RunTimeContainerTest {
protected:
    void SetUp() override
    {
        RunTimeContainerTest::SetUp();
        ASSERT_EQ(XUI_S_OK, FailingInitControl::Register());
        ASSERT_EQ(XUI_S_OK, StubbornControl::Register());
        XuiBuildInheritingTree();
        g_Mouse.clear();
        mObject = Make(ISDynamicContainer::kClassName, 100, 50, 200, 100);
        mContainer = ISCastTo<ISDynamicContainer>(mObject);
        ASSERT_NE(nullptr, mContainer);
    }
    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        StubbornControl::sStubborn = false;
        RunTimeContainerTest::TearDown();
        FailingInitControl::Unregister();
        StubbornControl::Unregister();
    }

    // A shown "Tile" child made by the container at (x, y) in its space.
    _XUIOBJ* AddTile(float x, float y)
    {
        _XUIOBJ* tile = nullptr;
        mContainer->AddControlWithVisual("Tile", &tile);
        const XUIVector position = {x, y, 0.0f};
        XuiElementSetPosition(tile, &position);
        return tile;
    }

    // Pixels of the button picture inside the screen rectangle.
    static int Painted(const std::vector<gltest::Rgba>& pixels, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
                count += c.r > 100 && c.g > 60;
            }
        return count;
    }

    _XUIOBJ* mObject = nullptr;
    ISDynamicContainer* mContainer = nullptr;
};

TEST_F(ISDynamicContainerTest, AChildStartsHiddenAndOnlyRunTimeChildrenAreDrawn)
{
    _XUIOBJ* child = nullptr;
    ASSERT_TRUE(XUI_SUCCEEDED(mContainer->Add(IStage::ISNoFocusControl::kClassName, &child, nullptr)));
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(std::vector<_XUIOBJ*>{child}, mContainer->m_Children);
    EXPECT_EQ(std::vector<_XUIOBJ*>{child}, Children(mObject));
    EXPECT_EQ(0, XuiElementIsShown(child));
    Xui::XuiControlFromHandle(child)->m_Visual = "Tile";
    XuiSendMessageData(child, XM_INIT_RESOURCES, nullptr, 0);

    // A child the container got otherwise (as from its scene file) is not
    // drawn by it.
    _XUIOBJ* sceneChild = Make(IStage::ISNoFocusControl::kClassName, 100, 0, 40, 40, "Tile");
    mRoots.pop_back();
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(mObject, sceneChild));

    std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(mObject);
    EXPECT_EQ(0, Painted(pixels, 100, 50, 140, 90));
    EXPECT_EQ(0, Painted(pixels, 200, 50, 240, 90));

    XuiElementSetShow(child, 1);
    pixels = stagetest::DrawAndReadScreen(mObject);
    EXPECT_GT(Painted(pixels, 100, 50, 140, 90), 400);
    EXPECT_EQ(0, Painted(pixels, 200, 50, 240, 90));

    // A hidden container draws nothing.
    XuiElementSetShow(mObject, 0);
    pixels = stagetest::DrawAndReadScreen(mObject);
    EXPECT_EQ(0, Painted(pixels, 100, 50, 140, 90));
}

TEST_F(ISDynamicContainerTest, ThePointerGoesToTheTopmostChildWhichTakesTheFocusLook)
{
    _XUIOBJ* first = AddTile(0, 0);
    _XUIOBJ* second = AddTile(20, 0);
    _XUIOBJ* apart = AddTile(120, 0);
    XuiSetMessageFilter(&RecordMouse);

    // In the overlap the later child gets the pointer, the coordinates cut
    // to whole numbers; every other child plays "KillFocus".
    XUIMessageMouse mouse = {};
    mouse.dwButton = 7;
    mouse.x = 130.75f;
    mouse.y = 70.5f;
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(mObject, XM_MOUSE_DOWN, &mouse, sizeof(mouse)));
    ASSERT_EQ(2u, g_Mouse.size());
    EXPECT_EQ(mObject, g_Mouse[0].target);
    EXPECT_EQ(second, g_Mouse[1].target);
    EXPECT_EQ(uint32_t(XM_MOUSE_DOWN), g_Mouse[1].id);
    EXPECT_FLOAT_EQ(130.0f, g_Mouse[1].x);
    EXPECT_FLOAT_EQ(70.0f, g_Mouse[1].y);
    EXPECT_EQ(stagetest::kFocusFrame, PlayingFrom(second));
    EXPECT_EQ(stagetest::kKillFocusFrame, PlayingFrom(first));
    EXPECT_EQ(stagetest::kKillFocusFrame, PlayingFrom(apart));

    // Moving onto the first child alone moves the focus look there.
    g_Mouse.clear();
    mouse.x = 105.0f;
    XuiSendMessageData(mObject, XM_MOUSE_MOVE, &mouse, sizeof(mouse));
    ASSERT_EQ(2u, g_Mouse.size());
    EXPECT_EQ(first, g_Mouse[1].target);
    EXPECT_EQ(stagetest::kFocusFrame, PlayingFrom(first));
    EXPECT_EQ(stagetest::kKillFocusFrame, PlayingFrom(second));

    // Over no child: nobody gets it, everybody loses the look.
    g_Mouse.clear();
    mouse.x = 190.0f;
    XuiSendMessageData(mObject, XM_MOUSE_UP, &mouse, sizeof(mouse));
    EXPECT_EQ(1u, g_Mouse.size());
    EXPECT_EQ(stagetest::kKillFocusFrame, PlayingFrom(first));

    // The container is hit where a child is, and wants focus.
    XUIMessageHittest hit = {125.0f, 60.0f, 0};
    XuiSendMessageData(mObject, XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(1, hit.bHit);
    EXPECT_EQ(second, mContainer->PickChild(tMath::tVector<float, 2>(125.0f, 60.0f)));
    EXPECT_EQ(nullptr, mContainer->PickChild(tMath::tVector<float, 2>(400.0f, 60.0f)));
    int32_t want = 0;
    XuiSendMessageData(mObject, XM_WANT_FOCUS, &want, sizeof(want));
    EXPECT_EQ(1, want);
}

TEST_F(ISDynamicContainerTest, RemovalTouchesOnlyItsOwnChildrenAndKeepsTheOrder)
{
    EXPECT_EQ(XUI_S_OK, mContainer->RemoveAll());

    _XUIOBJ* a = AddTile(0, 0);
    _XUIOBJ* b = AddTile(40, 0);
    _XUIOBJ* c = AddTile(80, 0);
    _XUIOBJ* stranger = Make(IStage::ISNoFocusControl::kClassName, 0, 0, 10, 10);
    mRoots.pop_back();
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(mObject, stranger));

    // Not made by the container: 0, nothing changes.
    EXPECT_EQ(XUI_S_OK, mContainer->Remove(stranger, 1));
    EXPECT_EQ(XUI_S_OK, mContainer->Remove(nullptr, 1));
    EXPECT_EQ((std::vector<_XUIOBJ*>{a, b, c, stranger}), Children(mObject));

    EXPECT_EQ(XUI_S_OK, mContainer->Remove(b, 1));
    EXPECT_EQ((std::vector<_XUIOBJ*>{a, c}), mContainer->m_Children);
    EXPECT_EQ((std::vector<_XUIOBJ*>{a, c, stranger}), Children(mObject));
    // Removed once, the handle is a stranger now.
    EXPECT_EQ(XUI_S_OK, mContainer->Remove(b, 1));

    EXPECT_EQ(XUI_S_OK, mContainer->RemoveAll());
    EXPECT_TRUE(mContainer->m_Children.empty());
    EXPECT_EQ(std::vector<_XUIOBJ*>{stranger}, Children(mObject));

    // InitResources leaves the children alone.
    AddTile(0, 0);
    XuiSendMessageData(mObject, XM_INIT_RESOURCES, nullptr, 0);
    EXPECT_EQ(1u, mContainer->m_Children.size());
}

TEST_F(ISDynamicContainerTest, FailuresAreTracedAndLeaveNothingBehind)
{
    struct Case {
        const char* className;
        const char* trace;
    };
    const Case cases[] = {
        {"NoSuchClass", "Add Control create xui object failed. type: NoSuchClass"},
        {FailingInitControl::kClassName, "Add Control inti xui Object Failed."},
    };
    for (const Case& c : cases) {
        _XUIOBJ* child = mObject;
        testing::internal::CaptureStdout();
        const XUIRESULT hr = mContainer->Add(c.className, &child, nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(XUI_FAILED(hr)) << c.className;
        EXPECT_EQ(nullptr, child) << c.className;
        EXPECT_NE(std::string::npos, out.find(c.trace)) << out;
        EXPECT_TRUE(mContainer->m_Children.empty()) << c.className;
        EXPECT_TRUE(Children(mObject).empty()) << c.className;
    }

    // A destruction that fails is traced; the entry leaves the list and the
    // child the tree all the same.
    _XUIOBJ* stubborn = nullptr;
    ASSERT_TRUE(XUI_SUCCEEDED(mContainer->Add(StubbornControl::kClassName, &stubborn, nullptr)));
    Xui::XuiElementFromHandle(stubborn)->m_Id = "Mule";
    StubbornControl::sStubborn = true;
    testing::internal::CaptureStdout();
    const XUIRESULT hr = mContainer->Remove(stubborn, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(XUI_FAILED(hr));
    EXPECT_NE(std::string::npos, out.find("[Xui Runtime] Error: Mule XM_DESTROY message not handled!")) << out;
    EXPECT_TRUE(mContainer->m_Children.empty());
    EXPECT_TRUE(Children(mObject).empty());
    StubbornControl::sStubborn = false;
    EXPECT_EQ(XUI_S_OK, XuiDestroyObject(stubborn));
}

}  // namespace
