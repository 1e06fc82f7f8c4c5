/*
 * Tests the module that starts the runtime, owns the canvas and passes raw input on to elements.
 * The fixture hands its probe classes to the module before Init, since registration happens there.
 * Each probe's message callback adds the input and timer messages it gets to one static list, so a
 * test sends something in and then compares who saw it, in what order and with which values.
 * Teardown runs the other way round: objects are destroyed while their classes are still
 * registered, then the module is stopped and the count of live probes must be zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "XuiSceneTestSupport.h"
#include "XuiTestSupport.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimer.h"

using namespace xuitest;

namespace {

// A module whose classes are the test's probe classes.
class TestModule : public Xui::XuiModule {
public:
    // Passes the module's canvas as the root and no mapped position, so the coordinates in the
    // message itself apply. Tests that want another root call XuiProcessInputMessage directly.
    XUIRESULT ProcessInput(const void* input) override
    {
        return XuiProcessInputMessage(m_hCanvas, static_cast<const InputMessage*>(input), nullptr);
    }
    // Stops at the first probe that fails. registerResult is returned only after every probe has
    // registered, so a test can make the start fail without a broken class.
    XUIRESULT RegisterXuiClasses() override
    {
        for (ProbeClass* probe : probes) {
            XUIRESULT hr = RegisterProbe(probe);
            if (XUI_FAILED(hr))
                return hr;
        }
        return registerResult;
    }
    XUIRESULT UnregisterXuiClasses() override
    {
        for (ProbeClass* probe : probes)
            XuiUnregisterClass(probe->name.c_str());
        return XUI_S_OK;
    }

    // Borrowed pointers: the fixture's mStore owns the probes, which have to outlive Uninit
    // because unregistering reads their names.
    std::vector<ProbeClass*> probes;
    XUIRESULT registerResult = XUI_S_OK;
};

// One recorded message. who is the class name and message number, such as "Root:36". word0 is the
// key code, the orientation, the mouse button or the timer id, depending on the message; x and y
// stay 0 except for pointer messages.
struct Seen {
    std::string who;
    uint32_t word0;
    float x, y;
};

class XuiModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are shared by all tests in the process, so leftovers from an earlier test would
        // spoil the counts and orders checked here.
        g_log.clear();
        g_liveProbes = 0;
        s_seen.clear();
        for (const char* name : {"Root", "Early", "Late", "Leaf"})
            AddProbe(name, "XuiElement");
        AddProbe("Ctl", "XuiControl");
        ASSERT_EQ(XUI_S_OK, mModule.Init(nullptr));
    }

    void TearDown() override
    {
        // The filter goes first, so that the destruction below does not pass through one that a
        // test installed.
        XuiSetMessageFilter(nullptr);
        for (_XUIOBJ* root : mRoots)
            XuiDestroyObject(root);
        XuiElementSetFocus(nullptr);
        mModule.Uninit();
        // Counted after Uninit, so that objects hanging under the canvas, which are not in mRoots,
        // are included.
        EXPECT_EQ(0, g_liveProbes);
        EXPECT_EQ(nullptr, XuiFindClass("XuiElement"));
        g_probeClasses.clear();
    }

    // Only probes added before Init become classes. The returned pointer stays valid when mStore
    // grows, because the vector moves the unique_ptr and not the probe.
    ProbeClass* AddProbe(const char* name, const char* base)
    {
        mStore.emplace_back(new ProbeClass());
        ProbeClass* cls = mStore.back().get();
        cls->name = name;
        cls->base = base;
        cls->onMessage = &Record;
        g_probeClasses[name] = cls;
        mModule.probes.push_back(cls);
        return cls;
    }

    ProbeClass* Cls(const char* name) { return g_probeClasses.at(name); }

    // Input messages as each object saw them.
    static void Record(_XUIOBJ* hObj, XUIMessage* message)
    {
        const uint32_t id = message->dwMessage;
        std::string who = std::string(ClassOfPart(hObj)->name) + ":" + std::to_string(id);
        // An orientation change carries its value in the same structure as a key, so a turn set to
        // 3 is recorded with word0 = 3. Messages outside these groups leave no entry.
        if (id == XM_KEY_DOWN || id == XM_KEY_UP || id == XM_ORIENTATION_CHANGED) {
            s_seen.push_back({who, static_cast<XUIMessageInput*>(message->pvData)->dwKeyCode, 0, 0});
        } else if (id == XM_MOUSE_DOWN || id == XM_MOUSE_UP || id == XM_MOUSE_MOVE || id == XM_INPUT_TYPE_8) {
            const XUIMessageMouse* mouse = static_cast<XUIMessageMouse*>(message->pvData);
            s_seen.push_back({who, mouse->dwButton, mouse->x, mouse->y});
        } else if (id == XM_TIMER) {
            s_seen.push_back({who, static_cast<XUIMessageTimer*>(message->pvData)->nId, 0, 0});
        }
    }

    std::vector<std::string> Who()
    {
        std::vector<std::string> names;
        for (const Seen& s : s_seen)
            names.push_back(s.who);
        return names;
    }

    _XUIOBJ* Create(const char* className)
    {
        _XUIOBJ* hObj = nullptr;
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(className, &hObj)) << className;
        return hObj;
    }

    // Root > [Early, Late > [Leaf]], destroyed at the end.
    _XUIOBJ* Tree()
    {
        _XUIOBJ* root = Create("Root");
        _XUIOBJ* late = Create("Late");
        // The order of adding matters: Early comes first, which makes Late the later sibling that
        // the broadcast tests expect to be visited first.
        XuiElementAddChild(root, Create("Early"));
        XuiElementAddChild(root, late);
        XuiElementAddChild(late, Create("Leaf"));
        // Only the root is listed, because destroying it takes its children along.
        mRoots.push_back(root);
        return root;
    }

    static InputMessage Input(uint32_t type, uint32_t value, int16_t x = 0, int16_t y = 0)
    {
        InputMessage input;
        input.type = type;
        input.value = value;
        input.x = x;
        input.y = y;
        return input;
    }

    TestModule mModule;
    // Members are destroyed in reverse order, so the probes go before mModule; TearDown must have
    // stopped the module by then.
    std::vector<std::unique_ptr<ProbeClass>> mStore;
    std::vector<_XUIOBJ*> mRoots;
    // Static because Record is a plain callback with no fixture instance to write to.
    static inline std::vector<Seen> s_seen;
};

TEST_F(XuiModuleTest, CanvasIsCreatedOnceAtScreenSize)
{
    _XUIOBJ* canvas = mModule.GetCanvas();
    ASSERT_NE(nullptr, canvas);
    // Init has already made the canvas, so a second request is refused and the first canvas stays.
    EXPECT_EQ(XUI_E_UNEXPECTED, mModule.CreateMainCanvas());
    EXPECT_EQ(canvas, mModule.GetCanvas());
    XUIMessageGetBounds bounds = {0, 0};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.pvData = &bounds;
    XuiSendMessage(canvas, &message);
    EXPECT_EQ(480.0f, bounds.width);
    EXPECT_EQ(272.0f, bounds.height);
}

TEST_F(XuiModuleTest, FailedClassRegistrationUndoesTheStart)
{
    // While the fixture's module runs, XuiElement is registered, and the look-up below could not
    // show that the failed start was undone.
    mModule.Uninit();
    TestModule failing;
    failing.registerResult = XUI_E_FAIL;
    EXPECT_EQ(XUI_E_FAIL, failing.Init(nullptr));
    EXPECT_EQ(nullptr, failing.GetCanvas());
    EXPECT_EQ(nullptr, XuiFindClass("XuiElement"));
    // Not started: no canvas can be made.
    EXPECT_EQ(XUI_E_UNEXPECTED, failing.CreateMainCanvas());
    ASSERT_EQ(XUI_S_OK, mModule.Init(nullptr));
}

TEST_F(XuiModuleTest, InputValuesMapToKeyCodes)
{
    // A single bit n gives code n + 1, as 16 (bit 4) gives 5, except that 4 and 8 are swapped: 4
    // gives 4 and 8 gives 3. No bit, two bits together (3) or a bit above 1024 gives 0.
    const uint32_t cases[][2] = {{1, 1},    {2, 2},     {4, 4},     {8, 3},      {16, 5}, {32, 6},
                                 {64, 7},   {128, 8},   {256, 9},   {512, 10},   {1024, 11},
                                 {0, 0},    {3, 0},     {2048, 0},  {0x80000000u, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], XuiInputKeyCode(c[0])) << "value " << c[0];
}

TEST_F(XuiModuleTest, KeysGoToTheRootAlone)
{
    _XUIOBJ* root = Tree();
    // Value 8 maps to key code 3, which is what the root should receive.
    InputMessage down = Input(1, 8);
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(root, &down, nullptr));
    InputMessage up = Input(2, 4);
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(root, &up, nullptr));
    ASSERT_EQ(2u, s_seen.size());
    EXPECT_EQ("Root:36", s_seen[0].who);
    EXPECT_EQ(3u, s_seen[0].word0);
    EXPECT_EQ("Root:37", s_seen[1].who);
    EXPECT_EQ(4u, s_seen[1].word0);
}

TEST_F(XuiModuleTest, RefusedInputTypesReachNoElement)
{
    _XUIOBJ* root = Tree();
    g_log.clear();
    for (uint32_t type : {0u, 3u, 7u, 10u, 11u}) {
        InputMessage input = Input(type, 1);
        EXPECT_EQ(XUI_E_FAIL, XuiProcessInputMessage(root, &input, nullptr)) << type;
    }
    EXPECT_TRUE(g_log.empty());
    // Type 4 is accepted elsewhere, so the failures below come from the null root and the null
    // input.
    InputMessage input = Input(4, 1);
    EXPECT_EQ(XUI_E_FAIL, XuiProcessInputMessage(nullptr, &input, nullptr));
    EXPECT_EQ(XUI_E_FAIL, XuiProcessInputMessage(root, nullptr, nullptr));
}

TEST_F(XuiModuleTest, BroadcastVisitsTheLaterSiblingFirstAndStopsWhenHandled)
{
    _XUIOBJ* root = Tree();
    InputMessage input = Input(8, 2, 12, 34);
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(root, &input, nullptr));
    // A parent comes before its children and the last child before the first, so Late and its Leaf
    // are done before Early.
    EXPECT_EQ((std::vector<std::string>{"Root:52", "Late:52", "Leaf:52", "Early:52"}), Who());
    EXPECT_EQ(2u, s_seen[0].word0);
    EXPECT_EQ(12.0f, s_seen[0].x);
    EXPECT_EQ(34.0f, s_seen[0].y);

    s_seen.clear();
    // Marked as handled, the message ends at Leaf and Early never sees it.
    Cls("Leaf")->replies[XM_INPUT_TYPE_8] = Reply{XUI_S_OK, true};
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(root, &input, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Root:52", "Late:52", "Leaf:52"}), Who());

    // A failure stops the broadcast too and is returned.
    s_seen.clear();
    Cls("Leaf")->replies[XM_INPUT_TYPE_8] = Reply{XUI_E_FAIL, false};
    EXPECT_EQ(XUI_E_FAIL, XuiProcessInputMessage(root, &input, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Root:52", "Late:52", "Leaf:52"}), Who());
}

TEST_F(XuiModuleTest, PointerPositionAndOrientationAreBroadcast)
{
    _XUIOBJ* root = Tree();
    // The root handles the message, so exactly one entry is recorded.
    Cls("Root")->replies[XM_MOUSE_DOWN] = Reply{XUI_S_OK, true};
    InputMessage touch = Input(4, 1, 100, 50);
    // A mapped position replaces the message's own 100, 50.
    tMath::tVector<float, 2> mapped(7.5f, 8.5f);
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(root, &touch, &mapped));
    ASSERT_EQ(1u, s_seen.size());
    EXPECT_EQ(7.5f, s_seen[0].x);
    EXPECT_EQ(8.5f, s_seen[0].y);

    s_seen.clear();
    InputMessage turn = Input(9, 0);
    turn.setWord(3);
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(root, &turn, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Root:54", "Late:54", "Leaf:54", "Early:54"}), Who());
    EXPECT_EQ(3u, s_seen[0].word0);

    // The canvas keeps pointer messages to itself.
    s_seen.clear();
    // Not added to mRoots, since it goes away with the canvas.
    _XUIOBJ* child = Create("Early");
    XuiElementAddChild(mModule.GetCanvas(), child);
    EXPECT_EQ(XUI_S_OK, mModule.ProcessInput(&touch));
    EXPECT_TRUE(s_seen.empty());
}

TEST_F(XuiModuleTest, ResizeSendsSizeEvenWhenUnchanged)
{
    // Static because the filter lambda captures nothing and could not reach a local vector.
    static std::vector<XUIMessageSizeChanging> sizes;
    sizes.clear();
    XuiSetMessageFilter([](_XUIOBJ*, XUIMessage* message) -> XUIRESULT {
        if (message->dwMessage == XM_SIZE)
            sizes.push_back(*static_cast<XUIMessageSizeChanging*>(message->pvData));
        return XUI_S_OK;
    });
    EXPECT_EQ(XUI_S_OK, mModule.Resize(480, 272));
    EXPECT_EQ(XUI_S_OK, mModule.Resize(240, 136));
    XuiSetMessageFilter(nullptr);
    ASSERT_EQ(2u, sizes.size());
    EXPECT_EQ(480.0f, sizes[0].fOldWidth);
    EXPECT_EQ(272.0f, sizes[0].fOldHeight);
    EXPECT_EQ(480.0f, sizes[0].fNewWidth);
    EXPECT_EQ(272.0f, sizes[0].fNewHeight);
    EXPECT_EQ(480.0f, sizes[1].fOldWidth);
    EXPECT_EQ(136.0f, sizes[1].fNewHeight);
}

TEST_F(XuiModuleTest, RunFrameDestroysQueuedObjectsAndRunsTimers)
{
    _XUIOBJ* doomed = Create("Early");
    // Kept out of mRoots: RunFrame destroys it, and TearDown would otherwise destroy it again.
    Xui::XuiDeferDestroyObject(doomed);
    _XUIOBJ* ticking = Create("Late");
    mRoots.push_back(ticking);
    XuiSetTimer(ticking, 9, 0);
    // Taken after the deferral, so the drop by one shows that the object lived until the frame
    // ran.
    const int before = g_liveProbes;
    EXPECT_EQ(XUI_S_OK, mModule.RunFrame(16));
    EXPECT_EQ(before - 1, g_liveProbes);
    EXPECT_EQ((std::vector<std::string>{"Late:39"}), Who());
}

class XuiModuleSceneTest : public XuiModuleTest {
protected:
    // Scene paths are read relative to the title's data folder (a leading
    // separator is dropped); the root stands in for that folder here.
    void SetUp() override
    {
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        // With the leading separator dropped, a path like "/tmp/x/page.xui" is opened as
        // "tmp/x/page.xui", which only resolves from the root.
        ASSERT_EQ(0, chdir("/"));
        XuiModuleTest::SetUp();
    }
    void TearDown() override
    {
        XuiModuleTest::TearDown();
        EXPECT_EQ(0, chdir(mCwd));
    }

    void WriteScene(const char* name)
    {
        WriteText(mDir.Path(name), Canvas("<XuiScene><Properties><Id>Page</Id></Properties>"
                                          "<Ctl><Properties><Id>Go</Id></Properties></Ctl></XuiScene>\n"));
    }

    ScratchDir mDir;
    char mCwd[4096] = {};
};

TEST_F(XuiModuleSceneTest, FirstSceneGoesToTheUserThatHasFocus)
{
    WriteScene("page.xui");
    struct Case {
        int focusedUser;  // -1: nobody has focus
        uint32_t asked;
        uint32_t expected;
    };
    // Asking for 253 picks the user that has focus, or 0 when nobody has; the 1 in the last case
    // is taken as it is.
    const Case cases[] = {{-1, 253, 0}, {2, 253, 2}, {255, 253, 255}, {-1, 1, 1}};
    for (const Case& c : cases) {
        _XUIOBJ* holder = nullptr;
        if (c.focusedUser >= 0) {
            holder = Create("Ctl");
            mRoots.push_back(holder);
            ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(holder, uint32_t(c.focusedUser)));
        }
        _XUIOBJ* scene = nullptr;
        ASSERT_EQ(XUI_S_OK, mModule.LoadFirstScene(mDir.Path("").c_str(), "page.xui", nullptr, &scene, c.asked));
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.expected, Xui::XuiSceneFromHandle(scene)->m_nFocusUser) << c.asked << " " << c.focusedUser;
        _XUIOBJ* parent = nullptr;
        XuiElementGetParent(scene, &parent);
        // The parent may be an inner part of the canvas object, so its outer object is compared.
        EXPECT_EQ(mModule.GetCanvas(), XuiGetOuter(parent));
        XuiDestroyObject(scene);
        // Clears the focus for the next case, as the last one needs nobody to have it.
        XuiElementSetFocus(nullptr);
    }
}

TEST_F(XuiModuleSceneTest, MissingSceneOrCanvasFailsWithoutAScene)
{
    // Starts as a non-null value to show that a failed load writes null.
    _XUIOBJ* scene = reinterpret_cast<_XUIOBJ*>(1);
    EXPECT_TRUE(XUI_FAILED(mModule.LoadFirstScene(mDir.Path("").c_str(), "none.xui", nullptr, &scene, 0)));
    EXPECT_EQ(nullptr, scene);
    // This file exists and parses, but holds no scene.
    WriteText(mDir.Path("empty.xui"), Canvas("<Root/>\n"));
    EXPECT_TRUE(XUI_FAILED(mModule.LoadFirstScene(mDir.Path("").c_str(), "empty.xui", nullptr, &scene, 0)));
    EXPECT_EQ(nullptr, scene);
    _XUIOBJ* child = nullptr;
    // A failed load must not leave a half-made scene under the canvas.
    XuiElementGetFirstChild(mModule.GetCanvas(), &child);
    EXPECT_EQ(nullptr, child);

    WriteScene("page.xui");
    ASSERT_EQ(XUI_S_OK, mModule.DestroyCanvas());
    EXPECT_EQ(XUI_E_UNEXPECTED, mModule.LoadFirstScene(mDir.Path("").c_str(), "page.xui", nullptr, &scene, 0));
    EXPECT_EQ(nullptr, scene);
}

TEST_F(XuiModuleSceneTest, SkinRegistersItsVisualsUnderThePrefix)
{
    EXPECT_TRUE(XUI_FAILED(mModule.LoadSkin(mDir.Path("missing.xui").c_str(), "")));
    // The second object has an id but is no XuiVisual, so it must not be found as a visual.
    WriteText(mDir.Path("skin.xui"), Canvas("<XuiVisual><Properties><Id>Knob</Id></Properties></XuiVisual>\n"
                                            "<Root><Properties><Id>NotAVisual</Id></Properties></Root>\n"));
    ASSERT_EQ(XUI_S_OK, mModule.LoadSkin(mDir.Path("skin.xui").c_str(), "Big"));
    XUIObjectData* node = nullptr;
    EXPECT_EQ(XUI_S_OK, XuiVisualFind("Knob", "Big", &node, nullptr));
    EXPECT_NE(nullptr, node);
    // Knob was registered under "Big" only, so a search without the prefix fails.
    EXPECT_TRUE(XUI_FAILED(XuiVisualFind("Knob", nullptr, &node, nullptr)));
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualFind("NotAVisual", "Big", &node, nullptr));
}

}  // namespace
