/*
 * Exercises the Xui class registry and the life of the objects built from it: registering,
 * finding, casting, creating, deferring and destroying. An object is a chain of parts linked
 * through hBase, outermost first, and the tests often walk that chain to see what creation
 * produced. Probe registers a test class whose behaviour can be changed through the returned
 * ProbeClass, and Create makes an object through the fixture. The probes report through shared
 * globals such as g_liveProbes, g_createStates and g_log, so a test that compares a whole log
 * clears it first. The last test uses no fixture, because it starts and stops the runtime itself.
 */
#include "xui/Core/XuiObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "XuiTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiProperty.h"

namespace {

using xuitest::ProbeClass;
using xuitest::XuiRuntimeTest;

class XuiObjectTest : public XuiRuntimeTest {};

TEST_F(XuiObjectTest, BuiltinClassesWithTheirBasesAndTables)
{
    // A null base marks a class with no base, which only XuiElement has here.
    struct Case {
        const char* name;
        const char* base;
        uint32_t properties;
    };
    // The counts cover a class's own properties, not inherited ones: XuiBackButton has 0 although
    // its base XuiButton has 1.
    const Case cases[] = {
        {"XuiElement", nullptr, 16},          {"XuiFigure", "XuiElement", 4},
        {"XuiCanvas", "XuiElement", 0},       {"XuiControl", "XuiElement", 12},
        {"XuiDragableItem", "XuiControl", 3}, {"XuiDragableContainer", "XuiControl", 2},
        {"XuiSlider", "XuiControl", 7},       {"XuiScene", "XuiControl", 7},
        {"XuiImage", "XuiElement", 3},        {"XuiImagePresenter", "XuiElement", 2},
        {"XuiVisual", "XuiElement", 0},       {"XuiButton", "XuiControl", 1},
        {"XuiBackButton", "XuiButton", 0},    {"XuiNavButton", "XuiButton", 4},
        {"XuiGroup", "XuiElement", 0},        {"XuiText", "XuiElement", 7},
        {"XuiSound", "XuiElement", 4},        {"XuiSoundXAudio", "XuiSound", 1},
        {"XuiTextPresenter", "XuiElement", 6}, {"XuiTabScene", "XuiScene", 6},
        {"XuiLabel", "XuiControl", 0},        {"XuiCheckbox", "XuiControl", 0},
        {"XuiRadioButton", "XuiControl", 0},  {"XuiRadioGroup", "XuiControl", 0},
        {"XuiMessageBox", "XuiScene", 0},     {"XuiNineGrid", "XuiElement", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _XUICLASS* hClass = XuiFindClass(c.name);
        ASSERT_NE(nullptr, hClass);
        XUIClass desc = {};
        ASSERT_EQ(XUI_S_OK, XuiGetClass(hClass, &desc));
        EXPECT_STREQ(c.name, desc.szClassName);
        if (c.base)
            EXPECT_STREQ(c.base, desc.szBaseClassName);
        else
            EXPECT_EQ(nullptr, desc.szBaseClassName);
        EXPECT_EQ(c.properties, desc.dwPropDefCount);
        EXPECT_EQ(0u, desc.dwExtensionFlag);
        // Ids must equal the table index and names must rise strictly in strcmp order, so a
        // duplicate name fails as well. For XuiSlider the ids run from 0 to 6.
        for (uint32_t i = 0; i < desc.dwPropDefCount; ++i) {
            EXPECT_EQ(i, desc.pPropDefs[i].dwId);
            if (i > 0) {
                EXPECT_LT(strcmp(desc.pPropDefs[i - 1].szPropName, desc.pPropDefs[i].szPropName), 0);
            }
        }
        _XUIOBJ* hObj = Create(c.name);
        EXPECT_EQ(1, XuiIsInstanceOf(hObj, hClass));
    }
    EXPECT_EQ(XuiFindClass("XuiControl"), Xui::XuiControl::s_hClass);
}

TEST_F(XuiObjectTest, RegistrationRefusals)
{
    _XUICLASS* first = XuiFindClass("XuiButton");
    // The name is copied so that its address differs from the one already registered; the refusal
    // must then come from comparing the text.
    std::string copy = "XuiButton";
    XUIClass desc = {};
    desc.szClassName = copy.c_str();
    desc.szBaseClassName = "XuiElement";
    // A junk value that is not null, so the null check below proves that the failed call wrote to
    // the output.
    _XUICLASS* out = reinterpret_cast<_XUICLASS*>(0x1);
    EXPECT_EQ(XUI_E_CLASS_EXISTS, XuiRegisterClass(&desc, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(first, XuiFindClass("XuiButton"));
    // The refused descriptor named XuiElement as base; finding XuiControl here shows that the
    // registered class was not overwritten.
    EXPECT_STREQ("XuiControl", first->szBaseClassName);

    EXPECT_EQ(XUI_E_POINTER, XuiRegisterClass(nullptr, &out));
    EXPECT_EQ(XUI_E_CLASS_NOT_FOUND, XuiUnregisterClass("NoSuchClass"));
    EXPECT_EQ(XUI_E_CLASS_NOT_FOUND, XuiUnregisterClass(nullptr));
    _XUIOBJ* hObj = reinterpret_cast<_XUIOBJ*>(0x1);
    EXPECT_EQ(XUI_E_CLASS_NOT_FOUND, XuiCreateObject("NoSuchClass", &hObj));
    EXPECT_EQ(nullptr, hObj);

    // A class registered after the start is an extension.
    Probe("Extension");
    XUIClass got = {};
    XuiGetClass(XuiFindClass("Extension"), &got);
    EXPECT_EQ(1u, got.dwExtensionFlag);
}

TEST_F(XuiObjectTest, FindClassByPointerThenByText)
{
    // The copy has an address of its own, so this lookup can succeed only by comparing text.
    std::string copy = "XuiSlider";
    EXPECT_EQ(XuiFindClass("XuiSlider"), XuiFindClass(copy.c_str()));
    // Without this check the comparison above would also pass if both lookups returned null.
    EXPECT_NE(nullptr, XuiFindClass(copy.c_str()));
    EXPECT_EQ(nullptr, XuiFindClass(nullptr));
    // A name that is only a prefix of a registered one must not match.
    EXPECT_EQ(nullptr, XuiFindClass("XuiSlide"));
}

TEST_F(XuiObjectTest, InstanceTestsAndCasts)
{
    _XUICLASS* control = XuiFindClass("XuiControl");
    _XUICLASS* scene = XuiFindClass("XuiScene");
    _XUIOBJ* button = Create("XuiButton");
    // The answers concern the whole object, not the part that is passed in: even the XuiElement
    // part of a button counts as an XuiControl, and each part leads back to the same outer handle.
    for (_XUIOBJ* part = button; part; part = part->hBase) {
        EXPECT_EQ(1, XuiIsInstanceOf(part, control));
        EXPECT_EQ(0, XuiIsInstanceOf(part, scene));
        EXPECT_EQ(button, XuiGetOuter(part));
    }

    _XUIOBJ* tabScene = Create("XuiTabScene");
    // The chain here is XuiTabScene, XuiScene, XuiControl, XuiElement. The cast returns the part
    // that carries the requested class, so its pInstance is what XuiControlFromHandle gives for
    // the outer handle.
    _XUIOBJ* controlPart = XuiDynamicCast(tabScene, control);
    ASSERT_NE(nullptr, controlPart);
    EXPECT_EQ(control, XuiGetObjectClass(controlPart));
    EXPECT_EQ(Xui::XuiControlFromHandle(tabScene), controlPart->pInstance);
    EXPECT_EQ(nullptr, XuiDynamicCast(tabScene, XuiFindClass("XuiSlider")));
    // From a base part the search also goes toward the outer part.
    _XUIOBJ* root = tabScene;
    while (root->hBase)
        root = root->hBase;
    EXPECT_EQ(tabScene, XuiDynamicCast(root, XuiFindClass("XuiTabScene")));
    EXPECT_NE(nullptr, Xui::XuiSceneFromHandle(root));
    EXPECT_EQ(255u, Xui::XuiSceneFromHandle(root)->m_nFocusUser);
    EXPECT_EQ(nullptr, Xui::XuiSceneFromHandle(button));

    EXPECT_EQ(1, XuiClassDerivesFrom(XuiFindClass("XuiTabScene"), control));
    // Derivation is strict: a class does not derive from itself, while XuiIsInstanceOf does accept
    // an object's own class.
    EXPECT_EQ(0, XuiClassDerivesFrom(control, control));
    // The order of arguments matters: the inner part is a descendant of the outer one, but not the
    // reverse.
    EXPECT_EQ(1, XuiElementIsDescendant(controlPart, tabScene));
    EXPECT_EQ(0, XuiElementIsDescendant(tabScene, controlPart));
}

TEST_F(XuiObjectTest, ClassRegisteredBeforeItsBase)
{
    // LateChild names a base that does not exist yet, and registering that base afterwards does
    // not link the two: XuiGetBaseClass still succeeds but yields null.
    ProbeClass* child = Probe("LateChild", "LateBase");
    Probe("LateBase");
    _XUICLASS* base = nullptr;
    EXPECT_EQ(XUI_S_OK, XuiGetBaseClass(XuiFindClass("LateChild"), &base));
    EXPECT_EQ(nullptr, base);

    // The chain is taken by name at creation: the object is complete.
    _XUIOBJ* hObj = Create("LateChild");
    ASSERT_NE(nullptr, hObj);
    int parts = 0;
    for (_XUIOBJ* part = hObj; part; part = part->hBase)
        ++parts;
    // The three parts are LateChild, LateBase and XuiElement, the base Probe uses when none is
    // named.
    EXPECT_EQ(3, parts);
    EXPECT_EQ(child, xuitest::ClassOfPart(hObj));
    // Outside the class tree no instance test succeeds.
    EXPECT_EQ(0, XuiIsInstanceOf(hObj, XuiFindClass("LateChild")));
    EXPECT_EQ(0, XuiIsInstanceOf(hObj, XuiFindClass("LateBase")));
    EXPECT_EQ(0, XuiIsInstanceOf(hObj, XuiFindClass("XuiElement")));
}

// The class names of an object's parts, outer first.
std::vector<std::string> PartClasses(_XUIOBJ* hObj)
{
    std::vector<std::string> names;
    for (_XUIOBJ* part = hObj; part; part = part->hBase)
        names.push_back(part->hClass->szClassName);
    return names;
}

// The chain an object is built from is kept in its class; every
// registration and unregistration in between must show in the next object.
TEST_F(XuiObjectTest, ClassChainFollowsEveryRegistration)
{
    using Names = std::vector<std::string>;
    // The before function sets up the classes and change alters them between two creations; first
    // and second are the part names expected before and after. When Kid's base is not registered,
    // creation still succeeds and the chain ends at Kid.
    struct Case {
        const char* what;
        std::function<void()> before, change;
        Names first, second;
    };
    const Case cases[] = {
        {"base registered after the first object", [this]() { Probe("Kid", "Mid"); },
         [this]() { Probe("Mid"); }, Names{"Kid"}, Names{"Kid", "Mid", "XuiElement"}},
        {"base unregistered",
         [this]() {
             Probe("Mid");
             Probe("Kid", "Mid");
         },
         []() { EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("Mid")); },
         Names{"Kid", "Mid", "XuiElement"}, Names{"Kid"}},
        {"base registered again on another base",
         [this]() {
             Probe("Mid");
             Probe("Kid", "Mid");
         },
         [this]() {
             EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("Mid"));
             Probe("Mid", "XuiControl");
         },
         Names{"Kid", "Mid", "XuiElement"}, Names{"Kid", "Mid", "XuiControl", "XuiElement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Round 0 makes Kid build its chain and round 1 creates again after the change, so a chain
        // kept from round 0 without being refreshed would show up as wrong part names.
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                c.change();
            _XUIOBJ* hObj = nullptr;
            ASSERT_EQ(XUI_S_OK, XuiCreateObject("Kid", &hObj));
            EXPECT_EQ(round == 0 ? c.first : c.second, PartClasses(hObj));
            // The parts carry the classes registered now, not freed ones.
            EXPECT_EQ(XuiFindClass("Kid"), hObj->hClass);
            // Where Kid stands alone there is no base part to look at.
            if (hObj->hBase) {
                EXPECT_EQ(XuiFindClass("Mid"), hObj->hBase->hClass);
            }
            // Destroyed within the round, so no object is alive when change unregisters one of its
            // classes.
            EXPECT_EQ(XUI_S_OK, XuiDestroyObject(hObj));
        }
        EXPECT_EQ(0, xuitest::g_liveProbes);
        // Both names must be free for the next case. The results are ignored because Mid may
        // already be gone, as in the case that unregisters it.
        XuiUnregisterClass("Kid");
        XuiUnregisterClass("Mid");
    }
}

TEST_F(XuiObjectTest, ClassChainThatLoopsIsRefused)
{
    // Each class names the other as its base. Following the names would never end, so creation has
    // to fail, clear the output and leave no probe instance behind.
    Probe("LoopA", "LoopB");
    Probe("LoopB", "LoopA");
    _XUIOBJ* hObj = reinterpret_cast<_XUIOBJ*>(0x1);
    EXPECT_EQ(XUI_E_FAIL, XuiCreateObject("LoopA", &hObj));
    EXPECT_EQ(nullptr, hObj);
    EXPECT_EQ(0, xuitest::g_liveProbes);
}

TEST_F(XuiObjectTest, CreateFailureMidChainLeavesNothing)
{
    // ChainA lies beneath ChainB, so its instance already exists when ChainB refuses and has to be
    // rolled back.
    Probe("ChainA");
    ProbeClass* b = Probe("ChainB", "ChainA");
    Probe("ChainC", "ChainB");
    const XUIRESULT kRefused = static_cast<XUIRESULT>(0x80001234u);
    b->createResult = kRefused;
    // A destroy-instance failure during the roll-back is reported, not fatal.
    xuitest::g_probeClasses.at("ChainA")->destroyInstanceResult = XUI_E_FAIL;

    testing::internal::CaptureStdout();
    _XUIOBJ* hObj = reinterpret_cast<_XUIOBJ*>(0x1);
    // The caller gets the code of the class that refused, not the XUI_E_FAIL that the roll-back
    // meets in ChainA.
    EXPECT_EQ(kRefused, XuiCreateObject("ChainC", &hObj));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, hObj);
    EXPECT_EQ(0, xuitest::g_liveProbes);
    EXPECT_NE(std::string::npos, out.find("[Xui Runtime] Error: XuiCreateObject Fatal error!")) << out;
    // The failure path must also put the state back, or the system would still count as creating.
    EXPECT_EQ(Xui::XUI_OBJECT_SYSSTATE_IDLE, Xui::XuiGetCurrentObjectSystemState());
    // The element part and every property object are freed: LeakSanitizer
    // reports anything left.
}

TEST_F(XuiObjectTest, ObjectSystemStateWhileCreatingAndDestroying)
{
    ProbeClass* p = Probe("StateProbe");
    // Static, so that the lambda below can write to it without a capture.
    static Xui::XUI_OBJECT_SYSSTATE_TYPE stateAtDestroy;
    p->onMessage = [](_XUIOBJ*, XUIMessage* m) {
        if (m->dwMessage == XM_DESTROY)
            stateAtDestroy = Xui::XuiGetCurrentObjectSystemState();
    };
    _XUIOBJ* hObj = Create("StateProbe");
    ASSERT_EQ(1u, xuitest::g_createStates.size());
    EXPECT_EQ(Xui::XUI_OBJECT_SYSSTATE_CREATING, xuitest::g_createStates[0]);
    // The test destroys the object itself, so the fixture is told to forget it first.
    Forget(hObj);
    EXPECT_EQ(XUI_S_OK, XuiDestroyObject(hObj));
    EXPECT_EQ(Xui::XUI_OBJECT_SYSSTATE_DESTROYING, stateAtDestroy);
    EXPECT_EQ(Xui::XUI_OBJECT_SYSSTATE_IDLE, Xui::XuiGetCurrentObjectSystemState());
}

TEST_F(XuiObjectTest, RefusedDestroyKeepsTheObjectUsable)
{
    ProbeClass* p = Probe("Stubborn");
    const XUIRESULT kNo = static_cast<XUIRESULT>(0x80005555u);
    p->replies[XM_DESTROY] = {kNo, false};
    _XUIOBJ* hObj = Create("Stubborn", "keep");
    // The handler's own code comes back unchanged, and the object keeps its handle and its
    // instance.
    EXPECT_EQ(kNo, XuiDestroyObject(hObj));
    EXPECT_EQ(1, XuiHandleIsValid(hObj));
    EXPECT_EQ(1, xuitest::g_liveProbes);
    XUIMessage m;
    XuiMessage(&m, XM_USER + 7);
    EXPECT_EQ(XUI_S_OK, XuiSendMessage(hObj, &m));
    // Log entries read class@id:message, so this one proves that the message still reached the
    // object after the refusal.
    EXPECT_EQ("Stubborn@keep:" + std::to_string(XM_USER + 7), xuitest::g_log.back());
    // Refused from the queue as well: it simply stays alive.
    Xui::XuiDeferDestroyObject(hObj);
    Xui::XuiDestroyObjectInQueue();
    EXPECT_EQ(1, XuiHandleIsValid(hObj));
    // The object is still alive; with the reply left in place it would go on refusing when it is
    // cleaned up.
    p->replies.clear();
}

TEST_F(XuiObjectTest, DestroyQueue)
{
    ProbeClass* p = Probe("Queued");
    static _XUIOBJ* deferredByHandler;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    deferredByHandler = nullptr;
    p->onMessage = [](_XUIOBJ*, XUIMessage* m) {
        // The first XM_DESTROY that reaches any Queued object defers b. Clearing the pointer makes
        // that happen once only.
        if (m->dwMessage == XM_DESTROY && deferredByHandler) {
            Xui::XuiDeferDestroyObject(deferredByHandler);
            deferredByHandler = nullptr;
        }
    };
    _XUIOBJ* a = Create("Queued", "a");
    _XUIOBJ* b = Create("Queued", "b");
    _XUIOBJ* c = Create("Queued", "c");
    Forget(a);
    Forget(b);
    Forget(c);
    deferredByHandler = b;

    Xui::XuiDeferDestroyObject(a);
    Xui::XuiDeferDestroyObject(a->hBase);  // the same object again, through another part
    Xui::XuiDeferDestroyObject(c);
    Xui::XuiDeferDestroyObject(nullptr);
    // Destroyed at once while it waits in the queue: it leaves the queue.
    EXPECT_EQ(XUI_S_OK, XuiDestroyObject(c));
    // Only c is gone; a and b still wait to be destroyed.
    EXPECT_EQ(2, xuitest::g_liveProbes);

    // Drops the entry for c, so that the comparison below sees only what the queue run does.
    xuitest::g_log.clear();
    Xui::XuiDestroyObjectInQueue();
    // b, deferred while the queue was being emptied, went in the same run;
    // a was destroyed once.
    EXPECT_EQ(0, xuitest::g_liveProbes);
    // The double parentheses stop the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{"Queued@a:10", "Queued@b:10"}), xuitest::g_log);
}

TEST_F(XuiObjectTest, HandleAccessorsOnBadHandles)
{
    void* instance = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiObjectFromHandle(nullptr, &instance));
    EXPECT_EQ(nullptr, instance);
    EXPECT_EQ(0, XuiHandleIsValid(nullptr));
    EXPECT_EQ(nullptr, Xui::XuiPropObjFromHandle(nullptr));
    EXPECT_EQ(nullptr, XuiGetOuter(nullptr));
    // Destroying null is a successful no-op, unlike XuiObjectFromHandle, which reports an invalid
    // object and clears its output.
    EXPECT_EQ(XUI_S_OK, XuiDestroyObject(nullptr));
    EXPECT_EQ(0, XuiIsInstanceOf(nullptr, XuiFindClass("XuiElement")));
    EXPECT_EQ(nullptr, XuiDynamicCast(nullptr, XuiFindClass("XuiElement")));

    _XUIOBJ* hObj = Create("XuiText", "label");
    EXPECT_EQ(XUI_S_OK, XuiObjectFromHandle(hObj, &instance));
    EXPECT_EQ(hObj->pInstance, instance);
    _XUIOBJ* base = nullptr;
    EXPECT_EQ(XUI_S_OK, XuiGetBaseObject(hObj, &base));
    // XuiText derives directly from XuiElement, so the base object is the element part.
    EXPECT_EQ(XuiFindClass("XuiElement"), XuiGetObjectClass(base));
    EXPECT_STREQ("label", Xui::XuiObjectId(hObj));
    EXPECT_NE(nullptr, Xui::XuiPropObjFromHandle(hObj));
}

TEST_F(XuiObjectTest, BuildTreeWithoutTheRootClassFails)
{
    // With the runtime down no class is registered, so the tree has no root to start from. XuiInit
    // then restores the runtime that the fixture expects to find at teardown.
    XuiUninit();
    EXPECT_EQ(XUI_E_CLASS_NOT_FOUND, XuiBuildInheritingTree());
    XuiInit();
}

TEST(XuiRuntime, InitAndUninitTwiceLeaveNoClass)
{
    // The second round shows that a shutdown leaves nothing behind that would hinder a new start.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(XUI_S_OK, XuiInit());
        EXPECT_NE(nullptr, XuiFindClass("XuiNineGrid"));
        EXPECT_NE(nullptr, Xui::XuiControl::s_hClass);
        ASSERT_EQ(XUI_S_OK, XuiUninit());
        for (const char* name : xuitest::kBuiltinClasses)
            EXPECT_EQ(nullptr, XuiFindClass(name)) << name;
        // The cached class handle has to be cleared along with the registry, or it would point to
        // a class that no longer exists.
        EXPECT_EQ(nullptr, Xui::XuiControl::s_hClass);
    }
}

}  // namespace
