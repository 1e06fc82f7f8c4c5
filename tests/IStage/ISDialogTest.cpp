// The stage's popups, activity HUD texts, end-of-book buttons, the page-hint
// indicator and the draggable controls' collision test, on a running stage
// with the scenes and skins of Data/Dialogs.
#include "IStage/ISDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HUD/IndicatorScene.h"
#include "IStage/ISDragable.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/IStageModule.h"
#include "RunningStageTestSupport.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiObject.h"

namespace {

const int kDialogFail = static_cast<int>(XUI_E_FAIL);

// The init records popups received, copied while they were valid.
std::vector<ISActivityInitData> g_inits;

XUIRESULT RecordInits(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_INIT && message->pvData) {
        const XUIMessageInit* init = static_cast<const XUIMessageInit*>(message->pvData);
        const ISActivityInitData* data = static_cast<const ISActivityInitData*>(init->pvInitData);
        if (data && data->cbSize == sizeof(ISActivityInitData))
            g_inits.push_back(*data);
    }
    return XUI_S_OK;
}

class ISDialog : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISDialog"; }
    void PrepareFolder() override { stagetest::CopyFixture("Dialogs"); }

    // A scene of Data/UI made outside the layers; the caller destroys it.
    _XUIOBJ* Make(const char* file)
    {
        _XUIOBJ* scene = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiSceneCreate("Data/UI/", file, nullptr, &scene)) << file;
        return scene;
    }

    static std::string Text(_XUIOBJ* scene, const char* id)
    {
        Xui::XuiControl* label = Xui::XuiControlFromHandle(Xui::XuiFindChildAll(scene, id, nullptr));
        return label ? label->m_Text : "<no label>";
    }

    static std::string Id(_XUIOBJ* obj) { return obj ? Xui::XuiObjectId(obj) : "<none>"; }

    // The ids of the popup page's children, in order.
    static std::string PopupIds()
    {
        std::string ids;
        _XUIOBJ* child = nullptr;
        for (XuiElementGetFirstChild(ISCore_GetPopupPage(), &child); child; XuiElementGetNext(child, &child))
            ids += Id(child) + " ";
        return ids;
    }
};

TEST_F(ISDialog, ActivityHudTexts)
{
    _XUIOBJ* hud = Show(IStage::NavID_Menu_Aux, "ActivityHUD.xui");
    ASSERT_NE(nullptr, hud);
    struct Case {
        int ms;
        const char* text;
    };
    const Case times[] = {{125000, "02:05"}, {6000000, "99:00"}, {59999, "00:59"}, {1, "00:00"}, {0, ""}, {-5, ""}};
    for (const Case& c : times) {
        ISActivity_SetTimerText(125000);
        EXPECT_EQ(0, ISActivity_SetTimerText(c.ms));
        EXPECT_EQ(c.text, Text(hud, "ActivityTime")) << c.ms;
    }

    EXPECT_EQ(0, ISActivity_SetCAText(3));
    EXPECT_EQ(0, ISActivity_SetWaText(12));
    EXPECT_EQ("3", Text(hud, "CorrectAnswer"));
    EXPECT_EQ("12", Text(hud, "WrongAnswer"));
    EXPECT_EQ(0, ISActivity_SetWaText(0));
    EXPECT_EQ("", Text(hud, "WrongAnswer"));
    EXPECT_EQ("3", Text(hud, "CorrectAnswer"));

    // Without the HUD on its layer nothing is written and nothing fails.
    ASSERT_EQ(0, ISCore_NavigateNewPage(IStage::NavID_Menu_Aux, nullptr));
    EXPECT_EQ(0, ISActivity_SetCAText(5));
    EXPECT_EQ(0, ISActivity_SetTimerText(1000));
}

TEST_F(ISDialog, EndOfBookButtons)
{
    _XUIOBJ* scene = Make("EndOfBook.xui");
    ASSERT_NE(nullptr, scene);
    auto enabled = [scene](const char* id) { return XuiControlIsEnabled(Xui::XuiFindChildAll(scene, id, nullptr)); };

    // Index 3 of three buttons is past the last: all of them.
    EXPECT_EQ(0, ISActivity_EOB_EnableTexts(0, 3, scene));
    for (const char* id : {"EOB_Question1", "EOB_Question2", "EOB_Question3"})
        EXPECT_EQ(0, enabled(id)) << id;
    // Neither a plain button nor a stage button of another id counts.
    EXPECT_NE(0, enabled("EOB_QuestionPlain"));
    EXPECT_NE(0, enabled("Other"));
    // Index 1 is the second question button in child order.
    EXPECT_EQ(0, ISActivity_EOB_EnableTexts(1, 1, scene));
    EXPECT_NE(0, enabled("EOB_Question1"));
    EXPECT_EQ(0, enabled("EOB_Question3"));
    EXPECT_EQ(0, ISActivity_EOB_EnableTexts(1, -1, scene));
    EXPECT_NE(0, enabled("EOB_Question3"));

    EXPECT_EQ(0, ISActivity_EOB_ShowTexts(0, scene));
    EXPECT_EQ(0, XuiElementIsShown(Xui::XuiFindChildAll(scene, "EOB_Question2", nullptr)));
    EXPECT_NE(0, XuiElementIsShown(Xui::XuiFindChildAll(scene, "Other", nullptr)));

    int count = -1;
    _XUIOBJ** buttons = ISActivity_EOB_GetTexts(&count, scene);
    ASSERT_EQ(3, count);
    EXPECT_EQ("EOB_Question1 EOB_Question2 EOB_Question3 ",
              Id(buttons[0]) + " " + Id(buttons[1]) + " " + Id(buttons[2]) + " ");
    XuiDestroyObject(scene);

    // Nested buttons count for the list, only direct children for the rest.
    _XUIOBJ* nested = Make("Nested.xui");
    ASSERT_NE(nullptr, nested);
    buttons = ISActivity_EOB_GetTexts(&count, nested);
    ASSERT_EQ(3, count);
    EXPECT_EQ("EOB_Question0 EOB_Question4 EOB_Question5 ",
              Id(buttons[0]) + " " + Id(buttons[1]) + " " + Id(buttons[2]) + " ");
    EXPECT_EQ(0, ISActivity_EOB_EnableTexts(0, 0, nested));
    EXPECT_EQ(0, XuiControlIsEnabled(Xui::XuiFindChildAll(nested, "EOB_Question9", nullptr)));
    EXPECT_NE(0, XuiControlIsEnabled(Xui::XuiFindChildAll(nested, "EOB_Question4", nullptr)));
    XuiDestroyObject(nested);

    // The book scene has no question buttons.
    EXPECT_EQ(kDialogFail, ISActivity_EOB_EnableTexts(1, -1, nullptr));
    EXPECT_EQ(kDialogFail, ISActivity_EOB_ShowTexts(1, nullptr));
    ISActivity_EOB_GetTexts(&count, nullptr);
    EXPECT_EQ(0, count);
    EXPECT_EQ(kDialogFail, ISActivity_EOB_ResetTexts(nullptr));
    EXPECT_EQ(kDialogFail, ISActivity_SD_DropTexts());
}

TEST_F(ISDialog, TheIndicatorHearsOfAPageOnce)
{
    _XUIOBJ* hud = ISCore_CurrentScene(IStage::NavID_Menu);
    ASSERT_STREQ("HUD", Xui::XuiObjectId(hud));
    _XUIOBJ* indicator = Xui::XuiFindChildAll(hud, "Indicator", nullptr);
    ASSERT_NE(nullptr, IStage::ISObjectCast<IndicatorScene>(indicator));
    // The compact HUD starts with the indicator hidden.
    ASSERT_EQ(0, XuiElementIsShown(indicator));
    XuiElementSetShow(indicator, 1);

    // A page without hints hides the indicator when it is entered.
    ISCore_IndicatorEnterNewPage();
    EXPECT_EQ(0, XuiElementIsShown(indicator));
    XuiElementSetShow(indicator, 1);
    ISCore_IndicatorEnterNewPage();
    EXPECT_NE(0, XuiElementIsShown(indicator));
    ISCore_NotifyIndicatorDone(1);
}

TEST_F(ISDialog, ClosingNeedsAPopup)
{
    EXPECT_EQ(kDialogFail, ISUI_Close(nullptr));
    EXPECT_EQ(kDialogFail, ISUI_Close(ISCore_GetPopupPage()));

    // The topmost message box of the popup page goes.
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText("Data/UI/Popups.xui", "Popups"));
    ISUI_ShowActivity("TwoPopups", ISCore_GetPopupPage(), nullptr, 0, "Popups");
    ASSERT_EQ("FirstPopup ", PopupIds());
    EXPECT_EQ(XUI_S_OK, ISUI_Close(nullptr));
    // Closing again is refused by the box that has gone.
    EXPECT_NE(XUI_S_OK, ISUI_Close(nullptr));
    // The activity closers find nothing of their classes and do nothing.
    EXPECT_EQ(0, ISUI_CloseBinaryChoice());
    EXPECT_EQ(0, ISUI_CloseDragAndDrop());
    EXPECT_EQ(0, ISUI_CloseMarksman());
    EXPECT_EQ(0, ISUI_CloseShakeAndDrag());
}

TEST_F(ISDialog, MessageBoxesNeedTheirVisualAndAButtonCount)
{
    const char* captions[] = {"Yes", "No"};
    // The test skin has no "NotifyBox".
    EXPECT_EQ(kDialogFail, ISUI_MessageBox("Hello", "Yes or no?", 2, captions));
    EXPECT_EQ(kDialogFail, ISUI_MessageBox("Hello", "Yes or no?", -1, captions));
    EXPECT_EQ("", PopupIds());
}

TEST_F(ISDialog, ActivityStateOfTheEngine)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    EXPECT_FALSE(ISActivity_IsEnabled());
    engine.switchTo(Tomora::ESS_Activity);
    engine.step(0);
    EXPECT_TRUE(ISActivity_IsRunning());
    engine.switchTo(Tomora::ESS_Dummy);
    engine.step(0);
    EXPECT_FALSE(ISActivity_IsRunning());
}

TEST_F(ISDialog, ActivityPopupsAndTheirInitRecord)
{
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText("Data/UI/Popups.xui", "Popups"));
    _XUIOBJ* page = ISCore_GetPopupPage();
    int curriculum = 42;

    // Missing visual, parent or child.
    EXPECT_EQ(kDialogFail, ISUI_ShowActivity("Missing", page, nullptr, 0, "Popups"));
    EXPECT_EQ(kDialogFail, ISUI_ShowActivity("TwoPopups", nullptr, nullptr, 0, "Popups"));
    EXPECT_EQ(kDialogFail, ISUI_ShowActivity("EmptyPopup", page, nullptr, 0, "Popups"));
    EXPECT_EQ(kDialogFail, ISUI_ShowActivity(nullptr, page, nullptr, 0, nullptr));
    EXPECT_EQ("", PopupIds());

    // Several top-level objects: the first is used, with a line that says so.
    g_inits.clear();
    XuiSetMessageFilter(&RecordInits);
    testing::internal::CaptureStdout();
    const int result = ISUI_ShowActivity("TwoPopups", page, &curriculum, sizeof(curriculum), "Popups");
    const std::string out = testing::internal::GetCapturedStdout();
    XuiSetMessageFilter(nullptr);
    EXPECT_NE(std::string::npos, out.find("More than one children in Activity visual.\n")) << out;
    EXPECT_EQ("FirstPopup ", PopupIds());
    ASSERT_FALSE(g_inits.empty());
    const ISActivityInitData& init = g_inits.front();
    EXPECT_STREQ("TwoPopups", init.szVisual);
    EXPECT_STREQ("Popups", init.szPrefix);
    EXPECT_EQ(&curriculum, init.pvData);
    EXPECT_EQ(sizeof(curriculum), init.cbData);
    // Its opening transition plays; the box is shown and belongs to the page
    // that holds it.
    EXPECT_EQ(XUI_S_OK, result);
    Xui::XuiMessageBox* box = Xui::XuiMessageBoxFromHandle(Xui::XuiFindChildAll(page, "FirstPopup", nullptr));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(page, box->m_hOwner);
    EXPECT_EQ(Xui::XUI_MSGBOX_OPENING, box->m_nState);
}

TEST_F(ISDialog, ActivitySkinsFromTheCurriculumPath)
{
    _XUIOBJ* page = ISCore_GetPopupPage();
    struct Case {
        bool marksman;
        const char* path;
        // The popup that opens, empty when the skin did not load.
        const char* popup;
        const char* failedSkin;
    };
    const Case cases[] = {
        {true, "Data/Act/Marksman.xml", "MarksmanPopup", nullptr},
        {true, "Data/Act/Other.xml", "", "Data/Act/Other.xui"},
        // Shorter than the two characters it replaces.
        {true, "x", "", ""},
        {true, nullptr, "", ""},
        {false, "Data/Act/Curriculum.xml", "DragAndDropPopup", nullptr},
        {false, "Data/Act\\Curriculum.xml", "", "Data/Act\\DragAndDrop_Skin.xui"},
        {false, "Curriculum.xml", "", "DragAndDrop_Skin.xui"},
    };
    for (const Case& c : cases) {
        char prefix[kISVisualPrefixSize];
        strcpy(prefix, "untouched");
        testing::internal::CaptureStdout();
        const int result = c.marksman ? ISUI_ShowMarksman("ActivityPopup", page, nullptr, 0, c.path, prefix)
                                      : ISUI_ShowDragAndDrop("ActivityPopup", page, nullptr, 0, c.path, prefix);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string name = c.path ? c.path : "(null)";
        if (*c.popup) {
            EXPECT_EQ(std::string(c.popup) + " ", PopupIds()) << name;
            EXPECT_EQ(0, strncmp(prefix, "[AutoVisualPrefix", 17)) << prefix;
            EXPECT_EQ(XUI_S_OK, XuiVisualFind("ActivityPopup", prefix, nullptr, nullptr)) << name;
            XuiFreeVisuals(prefix);
        } else {
            // Without its skin the activity opens without a prefix, and the
            // default skin has no such visual.
            EXPECT_EQ(kDialogFail, result) << name;
            EXPECT_STREQ("", prefix) << name;
            EXPECT_EQ("", PopupIds()) << name;
        }
        if (c.failedSkin) {
            const std::string line = std::string("XuiLoadVisualFromText failed : ") + c.failedSkin + "\n";
            EXPECT_NE(std::string::npos, out.find(line)) << out;
        }
        ISCore_ClearPopupPages(IStage::NavID_PopUp, nullptr);
        _XUIOBJ* child = nullptr;
        while (XUI_SUCCEEDED(XuiElementGetFirstChild(page, &child)) && child)
            XuiDestroyObject(child);
    }
}

TEST_F(ISDialog, DraggableControlsCollideWithTheBookScenesChildren)
{
    _XUIOBJ* spread = Show(IStage::NavID_Book, "Collide.xui");
    ASSERT_NE(nullptr, spread);
    _XUIOBJ* dog = Xui::XuiFindChildAll(spread, "Dog", nullptr);
    ASSERT_TRUE(dog);
    XuiElementSetShow(Xui::XuiFindChildAll(spread, "Ghost", nullptr), 0);
    ISDragable_SetCollisionRect(dog, XUIRect{0, 0, 20, 20});

    struct Case {
        const char* id;
        bool collides;
    };
    // The dog covers (10, 10) to (30, 30).
    const Case cases[] = {{"Bone", true}, {"Below", true}, {"Far", false}, {"Ghost", false}, {"Nobody", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.collides, ISDragable_IsCollideWith(dog, c.id)) << c.id;
    // The collision rectangle moves with its offsets.
    ISDragable_SetCollisionRect(dog, XUIRect{-5, 0, 20, 20});
    EXPECT_FALSE(ISDragable_IsCollideWith(dog, "Bone"));
    ISDragable_SetCollisionRect(dog, XUIRect{0, 0, 20, 20});

    // The first listed name that collides, in list order.
    EXPECT_EQ(nullptr, ISDragable_GetCollideObject(dog));
    std::string transient = "Far";
    ISDragable_AddCollidableObject(dog, transient.c_str());
    transient = "Below";
    ISDragable_AddCollidableObject(dog, transient.c_str());
    ISDragable_AddCollidableObject(dog, "Bone");
    ISDragable_AddCollidableObject(dog, "Below");
    transient.clear();
    EXPECT_STREQ("Below", ISDragable_GetCollideObject(dog));
    ISDragable_RemoveCollidableObject(dog, "Below");
    EXPECT_STREQ("Bone", ISDragable_GetCollideObject(dog));
    ISDragable_RemoveAllCollidableObject(dog);
    EXPECT_EQ(nullptr, ISDragable_GetCollideObject(dog));

    // Other classes and null handles do nothing.
    _XUIOBJ* bone = Xui::XuiFindChildAll(spread, "Bone", nullptr);
    for (_XUIOBJ* other : {bone, static_cast<_XUIOBJ*>(nullptr)}) {
        ISDragable_EnableDragable(other, 1);
        EXPECT_FALSE(ISDragable_IsDragable(other));
        EXPECT_FALSE(ISDragable_IsCollideWith(other, "Bone"));
        EXPECT_EQ(-1, ISDragable_MoveTo(other, 1, 2, 3, 10));
        EXPECT_FALSE(ISDragable_IsMoving(other, -1));
    }
    ISDragable_EnableDragable(dog, 1);
    EXPECT_TRUE(ISDragable_IsDragable(dog));
    ISDragable_EnableDragable(dog, 0);
    EXPECT_FALSE(ISDragable_IsDragable(dog));
}

}  // namespace
