#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "XuiClassTestSupport.h"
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

}  // namespace
