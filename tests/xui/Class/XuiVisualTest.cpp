#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XuiClassTestSupport.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiObjectDataBinary.h"

namespace {

using xuitest::PlayedRange;
using xuitest::XuiSkinTest;

class XuiVisualTest : public XuiSkinTest {};

int32_t WidthOf(_XUIOBJ* hObj)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    return element ? int32_t(element->m_Width) : -1;
}

TEST_F(XuiVisualTest, SkinsAreFoundByPrefixAndTheFirstServesWithoutOne)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("ControlSkin.xui", nullptr));
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "P"));
    XUIObjectData* node = nullptr;
    XUIObjectData* root = nullptr;
    EXPECT_EQ(XUI_S_OK, XuiVisualFind("Knob", nullptr, &node, &root));
    EXPECT_EQ(Xui::g_Skins[0].pRootData, root);
    EXPECT_EQ(XUI_S_OK, XuiVisualFind("Knob", "", &node, nullptr));
    EXPECT_EQ(XUI_S_OK, XuiVisualFind("XuiButton", "P", &node, &root));
    EXPECT_EQ(Xui::g_Skins[1].pRootData, root);

    struct Case {
        const char* name;
        const char* prefix;
        XUIRESULT expected;
    } cases[] = {
        {"XuiButton", nullptr, XUI_E_VISUAL_NOT_FOUND},
        // Only visuals count, however they are named.
        {"NotAVisual", nullptr, XUI_E_VISUAL_NOT_FOUND},
        {"Knob", "Q", XUI_E_VISUAL_NOT_FOUND},
        {nullptr, nullptr, XUI_E_VISUAL_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, XuiVisualFind(c.name, c.prefix, &node, nullptr)) << (c.name ? c.name : "null");
        EXPECT_EQ(nullptr, node);
    }
    // The skin directory ends with its separator.
    EXPECT_EQ(mDir.Path(""), XuiVisualGetBasePath("P"));
    EXPECT_STREQ("", XuiVisualGetBasePath("Q"));
    EXPECT_EQ(XUI_S_OK, XuiVisualSetBasePath("Data\\", "P"));
    EXPECT_STREQ("Data\\", XuiVisualGetBasePath("P"));
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualSetBasePath("x/", "Q"));
}

TEST_F(XuiVisualTest, OnePrefixTakesOneFileAndAFailedLoadCanBeRepeated)
{
    EXPECT_TRUE(XUI_FAILED(XuiLoadVisualFromText(mDir.Path("missing.xui").c_str(), "P")));
    // The skin stays registered, empty.
    EXPECT_EQ(XUI_E_UNEXPECTED, XuiVisualFind("Knob", "P", nullptr, nullptr));
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "P"));
    EXPECT_EQ(XUI_E_FAIL, LoadSkin("SceneSkin2.xui", "P"));
    EXPECT_EQ(XUI_E_FAIL, LoadSkin("SceneSkin.xui", "P"));
    EXPECT_EQ(1u, Xui::g_Skins.size());
    EXPECT_TRUE(XUI_FAILED(XuiLoadVisualFromText("", nullptr)));
    // No file name: the first skin's data again, under another prefix.
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(nullptr, "Q"));
    EXPECT_EQ(Xui::g_Skins[0].pRootData, Xui::g_Skins[1].pRootData);
    EXPECT_EQ(Xui::g_Skins[0].file, Xui::g_Skins[1].file);
}

TEST_F(XuiVisualTest, PrefixesSharingAFileShareItsDataUntilTheLastGoes)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "A"));
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "B"));
    XUIObjectData *rootA = nullptr, *rootB = nullptr;
    XuiVisualFind("Knob", "A", nullptr, &rootA);
    XuiVisualFind("Knob", "B", nullptr, &rootB);
    ASSERT_NE(nullptr, rootA);
    EXPECT_EQ(rootA, rootB);
    EXPECT_EQ(2, rootA->nRef);

    XuiFreeVisuals("A");
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualFind("Knob", "A", nullptr, nullptr));
    _XUIOBJ* knob = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("Knob", "B", &knob));
    EXPECT_EQ(2, WidthOf(knob));
    XuiFreeVisuals("B");
    EXPECT_TRUE(Xui::g_Skins.empty());
    // The visual keeps its own data when its skin is gone.
    EXPECT_EQ(2, WidthOf(knob));
    XuiDestroyObject(knob);
    XuiFreeVisuals("gone");
}

TEST_F(XuiVisualTest, FreeingKeepsTheOrderOfTheOthers)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("ControlSkin.xui", "A"));
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "B"));
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin2.xui", "C"));
    // Without a prefix the first skin goes.
    XuiFreeVisuals(nullptr);
    ASSERT_EQ(2u, Xui::g_Skins.size());
    EXPECT_EQ("B", Xui::g_Skins[0].prefix);
    EXPECT_EQ("C", Xui::g_Skins[1].prefix);
    _XUIOBJ* knob = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("Knob", nullptr, &knob));
    EXPECT_EQ(2, WidthOf(knob));
    XuiDestroyObject(knob);
}

TEST_F(XuiVisualTest, AutoPrefixesCountUpInOneBuffer)
{
    const char* first = Xui::XuiGenAutoVisualPrefix();
    int n = -1;
    ASSERT_EQ(1, sscanf(first, "[AutoVisualPrefix : %d]", &n));
    std::string copy = first;
    const char* second = Xui::XuiGenAutoVisualPrefix();
    EXPECT_EQ(first, second);
    EXPECT_EQ("[AutoVisualPrefix : " + std::to_string(n + 1) + "]", second);
    EXPECT_EQ("[AutoVisualPrefix : " + std::to_string(n) + "]", copy);
}

TEST_F(XuiVisualTest, RegisteredVisualsAreFoundByNameAndKeepTheirData)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "P"));
    XUIObjectData* extra = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(Fixture("SceneSkin2.xui").c_str(), &extra));
    XUIObjectData_AddRef(extra);
    XUIObjectData* knob = static_cast<XUIObjectData*>(extra->pChildren->At(0));

    EXPECT_EQ(XUI_E_FAIL, XuiVisualRegister("Extra", extra, "P"));
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualRegister("Extra", knob, "Q"));
    ASSERT_EQ(XUI_S_OK, XuiVisualRegister("Extra", knob, "P"));
    // A name the skin has already is not added again.
    EXPECT_EQ(XUI_S_OK, XuiVisualRegister("Extra", knob, "P"));
    EXPECT_EQ(1u, Xui::g_Skins[0].visuals.size());
    // The caller's reference can go: the skin holds the node's tree.
    XUIObjectData_Release(extra);

    _XUIOBJ* created = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("Extra", "P", &created));
    EXPECT_EQ(3, WidthOf(created));
    XuiDestroyObject(created);
    EXPECT_EQ(XUI_S_OK, XuiVisualUnregister("Extra"));
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualUnregister("Extra"));
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualFind("Extra", "P", nullptr, nullptr));
}

TEST_F(XuiVisualTest, CreatedVisualsAnswerTheirSkinsBasePath)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("ControlSkin.xui", nullptr));
    _XUIOBJ* visual = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("XuiControl", nullptr, &visual));
    _XUIOBJ* text = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetFirstChild(visual, &text));
    const char* path = nullptr;
    XUIMessage message;
    XuiMessage(&message, XM_GET_BASE_PATH);
    message.pvData = &path;
    EXPECT_EQ(XUI_S_OK, XuiBubbleMessage(text, &message));
    EXPECT_EQ(mDir.Path(""), path ? path : "null");

    // Without an owner there is no prefix to pass on.
    XUIMessageGetSetVisualPrefix prefix = {nullptr};
    EXPECT_EQ(XUI_E_FAIL, XuiSendMessageData(visual, XM_GET_VISUAL_PREFIX, &prefix, sizeof(prefix)));
    XuiDestroyObject(visual);
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiVisualCreateInstance("Missing", nullptr, &visual));
    EXPECT_EQ(nullptr, visual);
}

TEST_F(XuiVisualTest, RangeEndsFallBackToTheEndOfTheFrameActuallyPlayed)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("ControlSkin.xui", nullptr));
    _XUIOBJ* full = nullptr;
    _XUIOBJ* fallback = nullptr;
    _XUIOBJ* knob = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("XuiControl", nullptr, &full));
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("Fallback", nullptr, &fallback));
    ASSERT_EQ(XUI_S_OK, XuiVisualCreateInstance("Knob", nullptr, &knob));
    struct Case {
        _XUIOBJ* visual;
        const char* name;
        const char* start;
        const char* end;
        int32_t loop;
        PlayedRange expected;
    } cases[] = {
        {full, "Focus", nullptr, nullptr, 0, {40, 50, 0}},
        {full, "Focus", nullptr, "EndPress", 1, {40, 80, 1}},
        {full, "Focus", nullptr, "Missing", 0, {40, 50, 0}},
        // The start name moves only the first frame shown.
        {full, "Normal", "Focus", nullptr, 1, {0, 10, 1}},
        // NormalDisable falls back to Normal, so EndNormal ends it, not
        // the EndNormalDisable the visual also has.
        {fallback, "NormalDisable", nullptr, nullptr, 1, {0, 10, 1}},
        // Focus falls back to Normal as well.
        {fallback, "Focus", nullptr, nullptr, 0, {0, 10, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XUI_S_OK, XuiVisualPlayRangeEx(c.visual, c.name, c.start, c.end, c.loop)) << c.name;
        EXPECT_EQ(c.expected, Played(c.visual)) << c.name << " to " << (c.end ? c.end : "null");
    }
    EXPECT_EQ(XUI_S_OK, XuiVisualPlayRange(full, "KillFocus", nullptr, nullptr));
    // No end frame of its own: to the end of the timeline, looping.
    EXPECT_EQ((PlayedRange{60, -1, 1}), Played(full));

    EXPECT_EQ(XUI_E_FAIL, XuiVisualPlayRangeEx(full, "Unknown", nullptr, nullptr, 0));
    EXPECT_EQ(XUI_E_FAIL, XuiVisualPlayRangeEx(knob, "Normal", nullptr, nullptr, 0));
    EXPECT_EQ(XUI_E_FAIL, XuiVisualPlayRangeEx(nullptr, "Normal", nullptr, nullptr, 0));
    for (_XUIOBJ* visual : {full, fallback, knob})
        XuiDestroyObject(visual);
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class XuiVisualNestingTest : public XuiVisualTest {
protected:
    // The cycle skin as the default skin and under the scene's prefix "P";
    // spelt otherwise for the default skin, the file gives two skin data.
    void LoadCycleSkin(bool twoSpellings)
    {
        const std::string file = Fixture("VisualCycleSkin.xui");
        mDefaultFile = twoSpellings ? mDir.Path(".") + "/VisualCycleSkin.xui" : file;
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(mDefaultFile.c_str(), nullptr));
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(file.c_str(), "P"));
        ASSERT_EQ(twoSpellings, Xui::g_Skins[0].pRootData != Xui::g_Skins[1].pRootData);
        xuitest::g_hostPrefix = "P";
        mScene = Create("Host", "scene");
    }

    // A button of the scene drawn with the visual, and what the loads traced.
    _XUIOBJ* Button(const char* visual, std::string* traced)
    {
        testing::internal::CaptureStdout();
        _XUIOBJ* button = MakeControl("XuiButton", visual, mScene, "button");
        *traced = testing::internal::GetCapturedStdout();
        return button;
    }

    // The ids of the visuals made one inside another: the control's, then
    // that of the control "Inner" inside it, and so on down.
    static std::vector<std::string> NestedVisuals(_XUIOBJ* control)
    {
        std::vector<std::string> ids;
        for (_XUIOBJ* visual = VisualOf(control); visual && ids.size() < 100;) {
            ids.push_back(Xui::XuiObjectId(visual));
            _XUIOBJ* inner = Xui::XuiFindChildAll(visual, "Inner", nullptr);
            visual = inner ? VisualOf(inner) : nullptr;
        }
        return ids;
    }

    std::string mDefaultFile;
    _XUIOBJ* mScene = nullptr;
};

// A control inside a visual that asks for a visual already being loaded
// above it goes without one, with a line naming the visual, the control and
// the visuals above; everything above it keeps its visual.
TEST_F(XuiVisualNestingTest, AVisualBeingLoadedAboveAControlIsNotLoadedAgainInsideIt)
{
    LoadCycleSkin(false);
    const struct Case {
        const char* visual;  // of the button in the scene
        std::vector<std::string> nested;
        const char* refused;  // "visual \"V\" of FILE refused for " this
        const char* above;    // the visuals being loaded
    } cases[] = {
        {"Self", {"Self"}, "Self/Inner", "Self"},
        {"A", {"A", "B"}, "B/Body/Inner", "A > B"},
        {"C1", {"C1", "C2", "C3"}, "C3/Inner", "C1 > C2 > C3"},
        // No Visual: the button's class names it.
        {"", {"XuiButton"}, "XuiButton/Inner", "XuiButton"},
        // "PPrefixed" is Prefixed of the skin of prefix "P".
        {"Prefixed", {"Prefixed"}, "Prefixed/Inner", "Prefixed"},
        // "skin2Twin" is Twin of the default skin, the same data.
        {"Twin", {"Twin"}, "Twin/Inner", "Twin"},
    };
    for (const Case& c : cases) {
        std::string traced;
        _XUIOBJ* button = Button(c.visual, &traced);
        EXPECT_EQ(c.nested, NestedVisuals(button)) << c.visual;
        const std::string asked = c.nested.front();
        const std::string line = "[Xui] Error: visual \"" + asked + "\" of " + mDefaultFile + " refused for " +
                                 c.refused + ", which goes without it: it is being loaded above it already " +
                                 "(visuals being loaded: " + c.above + ")\n";
        EXPECT_NE(std::string::npos, traced.find(line)) << c.visual << "\n" << traced;
        EXPECT_EQ(1u, Count(traced, "refused")) << c.visual << "\n" << traced;
    }

    // Side by side, one visual is loaded for each of its controls.
    std::string traced;
    _XUIOBJ* visual = VisualOf(Button("Pair", &traced));
    EXPECT_EQ(std::string::npos, traced.find("refused")) << traced;
    for (const char* id : {"Left", "Right"})
        EXPECT_EQ("Leaf", VisualId(Xui::XuiFindChildAll(visual, id, nullptr))) << id;
    // Visual names are exact: "case" is no other name of "Case".
    EXPECT_EQ((std::vector<std::string>{"Case"}), NestedVisuals(Button("Case", &traced)));
    EXPECT_EQ(std::string::npos, traced.find("refused")) << traced;
    EXPECT_NE(std::string::npos, traced.find("load visual case failed!")) << traced;
    // Nothing stays marked as being loaded.
    EXPECT_EQ((std::vector<std::string>{"Self"}), NestedVisuals(Button("Self", &traced)));
}

// The same skin file under two spellings is two skin data: "Twin" of the
// scene's skin holds Twin of the default skin, which is refused inside itself.
TEST_F(XuiVisualNestingTest, ASkinFileSpeltTwoWaysEndsOneVisualFurtherDown)
{
    LoadCycleSkin(true);
    std::string traced;
    EXPECT_EQ((std::vector<std::string>{"Twin", "Twin"}), NestedVisuals(Button("Twin", &traced)));
    EXPECT_NE(std::string::npos, traced.find("refused for Twin/Inner, which goes without it: it is being loaded "
                                             "above it already (visuals being loaded: Twin > Twin)"))
        << traced;
}

// Visuals each holding a control drawn with the next, each as deep as a
// file allows: the one that would nest deeper than the limit is refused,
// and the stack holds up to it.
TEST_F(XuiVisualNestingTest, VisualsNestedDeeperThanTheLimitAreRefused)
{
    const size_t count = Xui::kXuiMaxVisualNesting + 2;
    const int depth = 250;
    std::string skin;
    for (size_t i = 0; i < count; ++i) {
        skin += "<XuiVisual><Properties><Id>V" + std::to_string(i) + "</Id></Properties>";
        for (int d = 0; d < depth; ++d)
            skin += "<XuiGroup><Properties><Id>G</Id></Properties>";
        skin += "<XuiButton><Properties><Id>Inner</Id><Visual>V" + std::to_string(i + 1) +
                "</Visual></Properties></XuiButton>";
        for (int d = 0; d < depth; ++d)
            skin += "</XuiGroup>";
        skin += "</XuiVisual>";
    }
    xuitest::WriteText(mDir.Path("Deep.xui"), xuitest::Canvas(skin));
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(mDir.Path("Deep.xui").c_str(), nullptr));
    std::string traced;
    _XUIOBJ* scene = Create("Host", "scene");
    testing::internal::CaptureStdout();
    _XUIOBJ* button = MakeControl("XuiButton", "V0", scene, "button");
    traced = testing::internal::GetCapturedStdout();
    const std::vector<std::string> nested = NestedVisuals(button);
    ASSERT_EQ(Xui::kXuiMaxVisualNesting, nested.size());
    EXPECT_EQ("V" + std::to_string(Xui::kXuiMaxVisualNesting - 1), nested.back());
    const std::string refused = "[Xui] Error: visual \"V" + std::to_string(Xui::kXuiMaxVisualNesting) + "\" of " +
                                mDir.Path("Deep.xui") + " refused for ";
    EXPECT_NE(std::string::npos, traced.find(refused)) << traced.substr(0, 2000);
    EXPECT_NE(std::string::npos,
              traced.find("which goes without it: it would nest visuals more than " +
                          std::to_string(Xui::kXuiMaxVisualNesting) + " deep (visuals being loaded: V0 > V1 > "))
        << traced.substr(0, 2000);
}

// The visuals made for a control: its own and, at any depth, those of the
// controls inside it.
size_t VisualsMadeFor(_XUIOBJ* control)
{
    _XUIOBJ* visual = nullptr;
    if (XUI_FAILED(XuiControlGetVisual(control, &visual)) || !visual)
        return 0;
    size_t made = 1;
    std::vector<_XUIOBJ*> pending = xuitest::ChildrenOf(visual);
    while (!pending.empty()) {
        _XUIOBJ* element = pending.back();
        pending.pop_back();
        made += VisualsMadeFor(element);
        for (_XUIOBJ* child : xuitest::ChildrenOf(element))
            pending.push_back(child);
    }
    return made;
}

// Visuals W0..W11, each but the last holding two buttons drawn with the
// next: within the nesting cap a tree of 255 visuals for one control. The
// control gets as many as one control may have; the visuals refused for
// depth and those refused for number each have one line, for this control
// and every later one drawn with W0.
TEST_F(XuiVisualNestingTest, AWideTreeOfVisualsIsCutAtTheNumberOneControlMayHaveWithOneLine)
{
    std::string skin;
    for (int i = 0; i < 12; ++i) {
        skin += "<XuiVisual><Properties><Id>W" + std::to_string(i) + "</Id></Properties>";
        for (const char* id : {"Inner", "Other"}) {
            if (i < 11)
                skin += std::string("<XuiButton><Properties><Id>") + id + "</Id><Visual>W" + std::to_string(i + 1) +
                        "</Visual></Properties></XuiButton>";
        }
        skin += "</XuiVisual>";
    }
    const std::string file = mDir.Path("Wide.xui");
    xuitest::WriteText(file, xuitest::Canvas(skin));
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(file.c_str(), nullptr));
    _XUIOBJ* scene = Create("Host", "scene");
    auto make = [&](const char* visual, const char* id, std::string* traced) {
        testing::internal::CaptureStdout();
        _XUIOBJ* control = MakeControl("XuiButton", visual, scene, id);
        *traced = testing::internal::GetCapturedStdout();
        return control;
    };
    const std::string many = "which goes without it: the visuals made for one control would number more than " +
                             std::to_string(Xui::kXuiMaxVisualsPerControl) + ", and the controls after it inside ";

    std::string traced;
    _XUIOBJ* first = make("W0", "first", &traced);
    EXPECT_EQ(Xui::kXuiMaxVisualsPerControl, VisualsMadeFor(first));
    // Depth first: the first line of buttons goes as deep as nesting allows.
    EXPECT_EQ(Xui::kXuiMaxVisualNesting, NestedVisuals(first).size());
    EXPECT_EQ(2u, Count(traced, "refused")) << traced.substr(0, 4000);
    // Nor does each control refused its visual add a line of its own.
    EXPECT_EQ(0u, Count(traced, "load visual failed")) << traced.substr(0, 4000);
    EXPECT_NE(std::string::npos, traced.find("[Xui] Error: visual \"W8\" of " + file +
                                             " refused for W7/Inner, which goes without it: it would nest visuals more "
                                             "than 8 deep (visuals being loaded: W0 > W1 > W2 > W3 > W4 > W5 > W6 > "
                                             "W7)\n"))
        << traced.substr(0, 4000);
    EXPECT_NE(std::string::npos, traced.find(many + "\"W0\" go without theirs too (visuals being loaded: W0 > "))
        << traced.substr(0, 4000);

    // Each control has a whole allowance; what was refused is not told again.
    _XUIOBJ* second = make("W0", "second", &traced);
    EXPECT_EQ(Xui::kXuiMaxVisualsPerControl, VisualsMadeFor(second));
    EXPECT_EQ(0u, Count(traced, "refused")) << traced.substr(0, 4000);
    // W4 is eight deep with the visuals below it: cut only for number, with
    // a line of its own.
    _XUIOBJ* lower = make("W4", "lower", &traced);
    EXPECT_EQ(Xui::kXuiMaxVisualsPerControl, VisualsMadeFor(lower));
    EXPECT_EQ(1u, Count(traced, "refused")) << traced.substr(0, 4000);
    EXPECT_NE(std::string::npos, traced.find(many + "\"W4\" go without theirs too")) << traced.substr(0, 4000);
}

// A message box is its visual's own tree: a control inside it drawn with
// that visual, or a box of it shown while it is initialised, is refused.
TEST_F(XuiVisualNestingTest, APopupIsNotOpenedOrDrawnInsideItself)
{
    static XUIRESULT reopened;
    static _XUIOBJ* reopener;
    reopened = XUI_S_OK;
    reopener = nullptr;
    Probe("Reopen")->onMessage = [](_XUIOBJ* hObj, XUIMessage* message) {
        if (message->dwMessage != XM_INIT || reopener)
            return;
        reopener = hObj;
        const Xui::XuiPopupFromVisual again = {"Again", "P", hObj, nullptr, "Reopen", "messagebox", true};
        reopened = Xui::XuiShowPopupFromVisual(again, nullptr);
    };
    LoadCycleSkin(false);
    struct Case {
        const char* visual;
        const char* refused;  // the asker named by the refusal
    } cases[] = {{"Loop", "scene/LoopBox/Inner"}, {"Again", "scene/AgainBox/Reopen"}};
    for (const Case& c : cases) {
        const Xui::XuiPopupFromVisual from = {c.visual, "P", mScene, nullptr, "test", "messagebox", true};
        _XUIOBJ* box = nullptr;
        testing::internal::CaptureStdout();
        Xui::XuiShowPopupFromVisual(from, &box);
        const std::string traced = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, box) << c.visual;
        EXPECT_EQ((std::vector<_XUIOBJ*>{box}), xuitest::ChildrenOf(mScene)) << c.visual;
        EXPECT_NE(std::string::npos, traced.find(std::string("[Xui] Error: visual \"") + c.visual + "\" of " +
                                                 mDefaultFile + " refused for " + c.refused + ", which goes "))
            << traced;
        EXPECT_EQ(1u, Count(traced, "refused")) << traced;
        _XUIOBJ* inner = Xui::XuiFindChildAll(box, "Inner", nullptr);
        EXPECT_EQ(nullptr, inner ? VisualOf(inner) : nullptr) << c.visual;
        XuiDestroyObject(box);
    }
    EXPECT_NE(nullptr, reopener);
    EXPECT_EQ(XUI_E_FAIL, reopened);
}

}  // namespace
