/*
 * Checks the ways a message reaches objects: a send runs from the derived part down to the base
 * parts, a bubble climbs the parents, and a broadcast walks the whole subtree. Probe classes write
 * "class@object:message" lines to g_log, and their replies table and onMessage hook decide what an
 * object returns or marks as handled. The tests compare that log and the returned result. Further
 * tests cover the message filter, which runs ahead of delivery, the render delegates, the replies
 * of built-in classes and the destruction of a tree.
 */
#include "xui/Core/XuiMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XuiTestSupport.h"

namespace {

using xuitest::g_log;
using xuitest::ProbeClass;
using xuitest::XuiRuntimeTest;

// The logs below show this id in decimal, as 134217730.
const uint32_t kPing = XM_USER + 1;
const XUIRESULT kBroken = static_cast<XUIRESULT>(0x80007777u);

class XuiMessageTest : public XuiRuntimeTest {
protected:
    // Builds a new message for each send, because receivers leave bHandled set in the caller's
    // struct and a reused one would start out as handled.
    XUIMessage Msg(uint32_t id)
    {
        XUIMessage m;
        XuiMessage(&m, id);
        return m;
    }
};

TEST_F(XuiMessageTest, HandledFlagStopsTheBaseParts)
{
    ProbeClass* base = Probe("Base");
    ProbeClass* derived = Probe("Derived", "Base");
    _XUIOBJ* hObj = Create("Derived", "o");

    XUIMessage m = Msg(kPing);
    EXPECT_EQ(XUI_S_OK, XuiSendMessage(hObj, &m));
    EXPECT_EQ((std::vector<std::string>{"Derived@o:134217730", "Base@o:134217730"}), g_log);

    g_log.clear();
    derived->replies[kPing] = {5, true};
    m = Msg(kPing);
    // The handler's own result, 5, comes back to the sender, and Base is not called once bHandled
    // is set.
    EXPECT_EQ(5, XuiSendMessage(hObj, &m));
    EXPECT_EQ(1, m.bHandled);
    EXPECT_EQ((std::vector<std::string>{"Derived@o:134217730"}), g_log);

    // A failure stops delivery as well and is returned.
    g_log.clear();
    derived->replies[kPing] = {kBroken, false};
    m = Msg(kPing);
    EXPECT_EQ(kBroken, XuiSendMessage(hObj, &m));
    EXPECT_EQ(1u, g_log.size());

    // Sent to a base part, the message starts there.
    g_log.clear();
    base->replies.clear();
    m = Msg(kPing);
    // hBase is the base part of the same object, so the log still shows the id "o" but no Derived
    // line.
    EXPECT_EQ(XUI_S_OK, XuiSendMessage(hObj->hBase, &m));
    EXPECT_EQ((std::vector<std::string>{"Base@o:134217730"}), g_log);

    m = Msg(kPing);
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSendMessage(nullptr, &m));
}

TEST_F(XuiMessageTest, BubbleVisitsEveryAncestor)
{
    ProbeClass* node = Probe("Node");
    _XUIOBJ* root = Create("Node", "root");
    _XUIOBJ* mid = Create("Node", "mid");
    _XUIOBJ* leaf = Create("Node", "leaf");
    Link(root, mid);
    Link(mid, leaf);

    XUIMessage m = Msg(kPing);
    EXPECT_EQ(XUI_S_OK, XuiBubbleMessage(leaf, &m));
    EXPECT_EQ((std::vector<std::string>{"Node@leaf:134217730", "Node@mid:134217730", "Node@root:134217730"}), g_log);

    // Handled by the object itself: the parent never sees it.
    g_log.clear();
    // The hook captures nothing, so whatever it reads has to be static. The assignment is separate
    // so that it runs each time the test does.
    static _XUIOBJ* handler;
    handler = leaf;
    node->onMessage = [](_XUIOBJ* hObj, XUIMessage* msg) {
        if (hObj == handler)
            msg->bHandled = 1;
    };
    m = Msg(kPing);
    XuiBubbleMessage(leaf, &m);
    EXPECT_EQ((std::vector<std::string>{"Node@leaf:134217730"}), g_log);

    // A failing ancestor ends the bubble with its result and a log line.
    g_log.clear();
    handler = nullptr;
    // Puts an entry for the message in the table, whose result the hook below then changes for
    // each object.
    node->replies[kPing] = {XUI_S_OK, false};
    static ProbeClass* nodeClass;
    nodeClass = node;
    node->onMessage = [](_XUIOBJ* hObj, XUIMessage*) {
        // The hook runs before the reply is read, so the result set here belongs to the object now
        // being called. Otherwise mid's failure would show up one object later, at root.
        nodeClass->replies[kPing].result = strcmp(Xui::XuiObjectId(hObj), "mid") == 0 ? kBroken : XUI_S_OK;
    };
    testing::internal::CaptureStdout();
    m = Msg(kPing);
    EXPECT_EQ(kBroken, XuiBubbleMessage(leaf, &m));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("XuiBubbleMessage : message = 134217730")) << out;
    EXPECT_EQ((std::vector<std::string>{"Node@leaf:134217730", "Node@mid:134217730"}), g_log);
}

TEST_F(XuiMessageTest, BroadcastGoesOnAfterHandledAndFailures)
{
    ProbeClass* node = Probe("Node");
    _XUIOBJ* root = Create("Node", "root");
    _XUIOBJ* a = Create("Node", "a");
    _XUIOBJ* a1 = Create("Node", "a1");
    _XUIOBJ* b = Create("Node", "b");
    Link(root, a);
    Link(a, a1);
    Link(root, b);
    static ProbeClass* nodeClass;
    nodeClass = node;
    // The root marks it handled, "a" fails: every object still hears it.
    node->onMessage = [](_XUIOBJ* hObj, XUIMessage* msg) {
        std::string id = Xui::XuiObjectId(hObj);
        // The table entry is rewritten only for the broadcast message, so other messages the
        // probes receive leave it alone.
        if (msg->dwMessage != XM_INIT_RESOURCES)
            return;
        if (id == "root")
            msg->bHandled = 1;
        nodeClass->replies[XM_INIT_RESOURCES].result = id == "a" ? kBroken : XUI_S_OK;
    };
    node->replies[XM_INIT_RESOURCES] = {XUI_S_OK, false};

    testing::internal::CaptureStdout();
    XUIMessage m = Msg(XM_INIT_RESOURCES);
    // The result stays XUI_S_OK although "a" fails; the failure is visible only in the captured
    // output.
    EXPECT_EQ(XUI_S_OK, XuiBroadcastMessage(root, &m));
    std::string out = testing::internal::GetCapturedStdout();
    // A parent comes before its children, and a whole branch before the next sibling: a1 is
    // visited ahead of b.
    EXPECT_EQ((std::vector<std::string>{"Node@root:41", "Node@a:41", "Node@a1:41", "Node@b:41"}), g_log);
    EXPECT_NE(std::string::npos, out.find("XuiBroadcastMessage : message = 41")) << out;
    EXPECT_NE(std::string::npos, out.find("XM_INIT_RESOURCES failed!")) << out;
}

TEST_F(XuiMessageTest, FilterSpeaksFirst)
{
    Probe("Node");
    _XUIOBJ* hObj = Create("Node", "o");
    static int filterCalls;
    // Reset by hand because a static keeps its count if the test runs again in the same process.
    filterCalls = 0;
    PFN_XUIMESSAGEFILTER refuse = [](_XUIOBJ*, XUIMessage*) -> XUIRESULT {
        ++filterCalls;
        return kBroken;
    };
    // Setting a filter returns the one it replaces, which is null here and lets the later calls
    // check refuse and swallow in turn.
    EXPECT_EQ(nullptr, XuiSetMessageFilter(refuse));
    XUIMessage m = Msg(kPing);
    EXPECT_EQ(kBroken, XuiSendMessage(hObj, &m));
    m = Msg(kPing);
    EXPECT_EQ(kBroken, XuiBubbleMessage(hObj, &m));
    m = Msg(kPing);
    // A refusal by the filter is returned even from a broadcast, unlike the failure of a single
    // object.
    EXPECT_EQ(kBroken, XuiBroadcastMessage(hObj, &m));
    // A filter that refuses the Destroy message keeps the object alive.
    EXPECT_EQ(kBroken, XuiDestroyObject(hObj));
    EXPECT_EQ(1, XuiHandleIsValid(hObj));
    EXPECT_TRUE(g_log.empty());
    // One filter call each for the send, the bubble, the broadcast and the destroy.
    EXPECT_EQ(4, filterCalls);

    PFN_XUIMESSAGEFILTER swallow = [](_XUIOBJ*, XUIMessage* msg) -> XUIRESULT {
        msg->bHandled = 1;
        return 3;
    };
    EXPECT_EQ(refuse, XuiSetMessageFilter(swallow));
    m = Msg(kPing);
    EXPECT_EQ(3, XuiSendMessage(hObj, &m));
    EXPECT_TRUE(g_log.empty());
    // Handled by the filter, Destroy skips the procedures but the object goes.
    Forget(hObj);
    // The filter's result of 3 is not passed on here: a destroy that goes through reports
    // XUI_S_OK.
    EXPECT_EQ(XUI_S_OK, XuiDestroyObject(hObj));
    EXPECT_TRUE(g_log.empty());
    // The filter applies to all objects, so it must be removed before the teardown and the next
    // test.
    EXPECT_EQ(swallow, XuiSetMessageFilter(nullptr));
}

// A render target that records its calls.
struct Painter {
    std::vector<std::string>* log;
    const char* name;
    XUIRESULT result;
    bool handle;
    // Logs the painter's name and the blend mode, as in "top:7", and sets the handled flag only on
    // request, so a test can let the call go on to the base parts or end it.
    XUIRESULT OnRender(XUIMessageRender* data, int32_t& handled)
    {
        log->push_back(std::string(name) + ":" + std::to_string(data->nBlendMode));
        if (handle)
            handled = 1;
        return result;
    }
};

TEST_F(XuiMessageTest, InvokeRenderSkipsEmptyDelegates)
{
    Probe("Top", "XuiControl");
    _XUIOBJ* hObj = Create("Top");
    std::vector<std::string> calls;
    Painter top = {&calls, "top", 1, false};
    Painter element = {&calls, "element", 2, false};
    XuiRenderDelegate d;
    d.Clear();
    d.Bind<Painter, &Painter::OnRender>(&top);
    EXPECT_EQ(XUI_S_OK, XuiSetRenderDelegate(hObj, &d));
    XuiRenderDelegate* slot = nullptr;
    _XUIOBJ* elementPart = XuiDynamicCast(hObj, XuiFindClass("XuiElement"));
    ASSERT_EQ(XUI_S_OK, XuiGetRenderDelegate(elementPart, &slot));
    // The getter hands out the object's own delegate, so binding through the pointer changes the
    // element part without a set call.
    slot->Bind<Painter, &Painter::OnRender>(&element);
    // The XuiControl part between them has an empty delegate.

    XUIMessage m;
    XUIMessageRender data;
    XuiMessageRender(&m, &data, nullptr, 0xffffffffu, 7);
    // Both painters run, derived part first, and the result is that of the last one called, 2.
    EXPECT_EQ(2, XuiInvokeRender(hObj, &m));
    EXPECT_EQ((std::vector<std::string>{"top:7", "element:7"}), calls);

    calls.clear();
    // The delegate holds a pointer to the painter, so this change takes effect without binding
    // again. The painter must therefore outlive the calls.
    top.handle = true;
    XuiMessageRender(&m, &data, nullptr, 0xffffffffu, 7);
    EXPECT_EQ(1, XuiInvokeRender(hObj, &m));
    EXPECT_EQ((std::vector<std::string>{"top:7"}), calls);

    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiGetRenderDelegate(nullptr, &slot));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSetRenderDelegate(nullptr, &d));
}

TEST_F(XuiMessageTest, AnswersOfTheBuiltinClasses)
{
    _XUIOBJ* button = Create("XuiButton");
    // Starts at a value that is neither 0 nor 1, so a query that left it unwritten would fail the
    // check.
    int32_t value = -1;
    XUIMessage m = Msg(XM_WANT_FOCUS);
    m.pvData = &value;
    EXPECT_EQ(XUI_S_OK, XuiSendMessage(button, &m));
    EXPECT_EQ(1, m.bHandled);
    EXPECT_EQ(1, value);

    int32_t hide = 0;
    m = Msg(XM_SET_SHOW_STATE);
    m.pvData = &hide;
    XuiSendMessage(button, &m);
    m = Msg(XM_WANT_FOCUS);
    m.pvData = &value;
    XuiSendMessage(button, &m);
    EXPECT_EQ(0, value);  // a hidden control does not want focus

    m = Msg(XM_GET_ENABLE_STATE);
    m.pvData = &value;
    XuiSendMessage(button, &m);
    EXPECT_EQ(1, m.bHandled);
    // The button is hidden at this point but still reports itself enabled; the two states are kept
    // apart.
    EXPECT_EQ(1, value);
    m = Msg(XM_SET_ENABLE_STATE);
    // The same zero serves as payload for both setters: not shown before, not enabled now.
    m.pvData = &hide;
    XuiSendMessage(button, &m);
    m = Msg(XM_GET_ENABLE_STATE);
    m.pvData = &value;
    XuiSendMessage(button, &m);
    EXPECT_EQ(0, value);

    _XUIOBJ* visual = Create("XuiVisual");
    m = Msg(XM_GET_SHOW_STATE);
    m.pvData = &value;
    XuiSendMessage(visual, &m);
    EXPECT_EQ(1, m.bHandled);
    EXPECT_EQ(1, value);

    // Key and pointer messages stop at the canvas part.
    _XUIOBJ* canvas = Create("XuiCanvas");
    for (uint32_t id : {XM_KEY_DOWN, XM_KEY_UP, XM_MOUSE_DOWN, XM_MOUSE_UP, XM_MOUSE_MOVE}) {
        m = Msg(id);
        EXPECT_EQ(XUI_S_OK, XuiSendMessage(canvas, &m));
        EXPECT_EQ(1, m.bHandled) << id;
    }
}

TEST_F(XuiMessageTest, DestroyingAParentDestroysItsChildren)
{
    Probe("Node");
    _XUIOBJ* root = Create("Node", "root");
    _XUIOBJ* child = Create("Node", "child");
    Link(root, child);
    Link(child, Create("Node", "grandchild"));
    Forget(root);
    // One live probe for each of the three nodes; destroying the root alone must bring the count
    // to zero.
    EXPECT_EQ(3, xuitest::g_liveProbes);
    EXPECT_EQ(XUI_S_OK, XuiDestroyObject(root));
    EXPECT_EQ(0, xuitest::g_liveProbes);
}

}  // namespace
