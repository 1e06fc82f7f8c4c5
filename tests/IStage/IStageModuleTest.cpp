/*
 * Exercises the stage module between Init and Uninit: projection and pointer mapping, frame times,
 * class registration, the reflected layer enum and the first scene of a layer. The fixture gives
 * each test a fresh, initialised module and, once it is deleted, expects the static instance
 * pointer to be null. Projection and view are read from static matrices that Resize rewrites, so a
 * test copies values it wants to compare later. A test that calls Uninit itself calls Init again
 * before it ends, so that teardown meets a running module.
 */
#include "IStage/IStageModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GEBase/Rflx.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISSceneInitData.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace {

using IStage::IStageModule;

// The classes the stage registers, with their bases.
const std::pair<const char*, const char*> kStageClasses[] = {
    {"ISBaseScene", "XuiScene"}, {"ISScene", "ISBaseScene"}, {"ISCamera", "XuiControl"},
    {"ISMediaText", "XuiLabel"}, {"ISActiveText", "XuiLabel"}, {"ISTouchAnimation", "XuiButton"},
    {"ISAnimation", "XuiControl"}, {"ISDragableImage", "XuiDragableItem"},
    {"ISDragableContainer", "XuiDragableContainer"}, {"ISCircleSlider", "XuiSlider"}, {"ISSFXControl", "XuiControl"},
    {"ISAutoButton", "XuiButton"}, {"ISBinaryChoiceButton", "XuiButton"}, {"ISButton", "XuiButton"},
    {"ISDynamicVisualScene", "XuiScene"}, {"ISVisualTransActionScene", "XuiScene"},
    {"ISMiniGameScene", "ISBaseScene"}, {"ISAutoNavigateScene", "XuiScene"}, {"ISRootPopupScene", "XuiScene"},
    {"ISMessageBox", "XuiMessageBox"}, {"ISActivityMessageBox", "XuiMessageBox"}, {"ISRewardPage", "ISMessageBox"},
    {"ISRewardScene", "ISScene"}, {"ZuziDorHUD", "XuiScene"}, {"ZuziDorHUD_Mini", "XuiScene"},
    {"MiniGameHUD", "XuiScene"}, {"ActivityHUD", "XuiScene"}, {"ISGlossaryManager", "ISScene"},
    {"ISCatchObjectVehicle", "XuiControl"}, {"ISCatchObjectItemFrame", "XuiControl"},
    {"ISCatchObjectBlocker", "XuiControl"}, {"ISSeaCatchScene", "XuiScene"}, {"CatchObjectHUD", "MiniGameHUD"},
    {"ISSortedRenderGroup", "XuiRadioGroup"}, {"ISAccelerometer", "XuiControl"}, {"ISCollisionData", "XuiElement"},
    {"ISCharacter", "ISTouchAnimation"}, {"ISDragableControl", "ISTouchAnimation"},
    {"ISSoundSequence", "XuiSoundXAudio"}, {"ISShakeAndDrag", "XuiMessageBox"}, {"ISShakeHint", "ISMessageBox"},
    {"ISMarksman", "XuiMessageBox"}, {"ISCutTheRope", "XuiMessageBox"}, {"ISNotfiableSlider", "XuiSlider"},
    {"ISWordBuildItem", "XuiDragableItem"}, {"ISWordBuildItemOri", "XuiDragableItem"},
    {"ISScriptContainer", "XuiControl"}, {"ISDragAndDrop", "XuiMessageBox"}, {"ISDynamicContainer", "XuiControl"},
    {"ISDragAndDropContainer", "ISDynamicContainer"}, {"ISWordContainer", "ISDynamicContainer"},
    {"ISNoFocusControl", "XuiControl"}, {"ISPhysicsScene", "ISScene"}, {"ISPhysicsControl", "ISTouchAnimation"},
    {"ISPhysicsPolygon", "ISPhysicsControl"}, {"ISPhysicsCircle", "ISPhysicsControl"},
    {"ISPhysicsRope", "ISPhysicsControl"}, {"ISEOBAnswer", "ISWordContainer"}, {"ISListGroup", "XuiGroup"},
    {"ISAnimationModulator", "XuiControl"}, {"ISICanRead", "ISPhysicsScene"}, {"ISGlideControl", "ISPhysicsPolygon"},
    {"ISGlideButton", "XuiButton"}, {"ISCullControl", "XuiControl"}, {"ISTracing", "XuiMessageBox"},
    {"ISCheatSetting", "ISScene"}, {"IndicatorScene", "XuiScene"}, {"ISIndicatorButton", "XuiButton"},
    {"ISActivityScene", "ISScene"}, {"ISBinaryChoice", "XuiMessageBox"}, {"ISSlidingTouchAnim", "ISTouchAnimation"},
};

// Where the projection puts a screen point: clip x and y.
std::pair<float, float> Project(float x, float y)
{
    // Multiplies (x, y, 0, 1) by the matrix, whose offsets stand in elements 12 and 13. The result
    // is not divided by w, which holds only while elements 3 and 7 are 0 and element 15 is 1.
    const float* m = IStageModule::s_matDefaultProj;
    return {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}

// The pointer positions the canvas was sent.
std::vector<std::pair<float, float>> g_pointer;

// Adds an entry for each mouse-down that carries data, whichever object receives it, so one touch
// may leave several; the test reads the first.
XUIRESULT RecordPointer(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_MOUSE_DOWN && message->pvData) {
        const XUIMessageMouse* mouse = static_cast<const XUIMessageMouse*>(message->pvData);
        g_pointer.emplace_back(mouse->x, mouse->y);
    }
    return XUI_S_OK;
}

class IStageModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mModule = new IStageModule();
        ASSERT_NE(nullptr, mModule);
        // GoogleTest runs TearDown even when this assertion fails, so mModule has to be assigned
        // before it.
        ASSERT_EQ(XUI_S_OK, mModule->Init(nullptr));
    }

    void TearDown() override
    {
        // A failed assertion can end the pointer test with RecordPointer still installed; clearing
        // it first keeps it out of the messages sent while the module shuts down.
        XuiSetMessageFilter(nullptr);
        mModule->Uninit();
        delete mModule;
        EXPECT_EQ(nullptr, IStageModule::s_ModuleInst);
    }

    IStageModule* mModule = nullptr;
};

TEST_F(IStageModuleTest, ProjectionOfTheCanvasAndOfALargerWindow)
{
    // No Resize has been called yet: Init alone must leave a projection for the 480 x 272 screen.
    EXPECT_EQ(mModule, IStageModule::s_ModuleInst);
    // The screen's corners go to the clip corners, y downwards.
    EXPECT_FLOAT_EQ(-1.0f, Project(0, 0).first);
    EXPECT_FLOAT_EQ(1.0f, Project(0, 0).second);
    EXPECT_FLOAT_EQ(1.0f, Project(480, 272).first);
    EXPECT_FLOAT_EQ(-1.0f, Project(480, 272).second);
    // A depth z comes out as z * 0.001 with no offset, so depths from 0 to 1000 fill the range 0
    // to 1.
    EXPECT_FLOAT_EQ(0.001f, IStageModule::s_matDefaultProj[10]);
    EXPECT_FLOAT_EQ(0.0f, IStageModule::s_matDefaultProj[14]);
    EXPECT_FLOAT_EQ(1.0f, IStageModule::s_matDefaultProj[15]);
    // A copy, because Resize writes into the same static array.
    const std::vector<float> initial(IStageModule::s_matDefaultProj, IStageModule::s_matDefaultProj + 16);

    ASSERT_EQ(XUI_S_OK, mModule->Resize(480, 272));
    // Compared exactly, not within a tolerance: resizing to the screen's own size must give the
    // same floats as Init.
    EXPECT_EQ(initial, std::vector<float>(IStageModule::s_matDefaultProj, IStageModule::s_matDefaultProj + 16));

    // Twice the size: the screen area stays unscaled in the middle.
    ASSERT_EQ(XUI_S_OK, mModule->Resize(960, 544));
    // 480 of 960 units is half the clip width of 2, so the screen area spans 1 and, centred, runs
    // from -0.5 to 0.5; the height works alike with 272 of 544.
    EXPECT_FLOAT_EQ(-0.5f, Project(0, 0).first);
    EXPECT_FLOAT_EQ(0.5f, Project(0, 0).second);
    EXPECT_FLOAT_EQ(0.5f, Project(480, 272).first);
    EXPECT_FLOAT_EQ(-0.5f, Project(480, 272).second);
    // The list leaves out the scales at 0, 5 and 10 and the offsets from 12 on; anything else
    // non-zero would skew the picture or bring in a division by w.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11})
        EXPECT_EQ(0.0f, IStageModule::s_matDefaultProj[i]) << i;
    // Every fifth element is on the diagonal, so this expects the identity matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, IStageModule::s_matDefaultView[i]) << i;
}

TEST_F(IStageModuleTest, PointerPositionsMapIntoTheCanvas)
{
    tMath::tVector<float, 2> in, out;
    in[0] = 123.0f;
    in[1] = -7.0f;
    // At the initial canvas size the mapping changes nothing, and a negative position is passed on
    // without clamping.
    ASSERT_EQ(XUI_S_OK, mModule->TransformMousePosition(in, out));
    EXPECT_FLOAT_EQ(123.0f, out[0]);
    EXPECT_FLOAT_EQ(-7.0f, out[1]);

    // Signed halves of the position word: a touch left of the screen.
    XuiSetMessageFilter(&RecordPointer);
    g_pointer.clear();
    InputMessage touch;
    touch.type = IMT_TouchDown;
    // Negative on purpose: a half read as unsigned would turn -3 into a large positive x.
    touch.x = -3;
    touch.y = 10;
    EXPECT_EQ(1, mModule->ProcessInput(&touch));
    ASSERT_FALSE(g_pointer.empty());
    EXPECT_FLOAT_EQ(-3.0f, g_pointer[0].first);
    EXPECT_FLOAT_EQ(10.0f, g_pointer[0].second);

    // A canvas twice the screen's size is shown scaled down and centred.
    ASSERT_EQ(XUI_S_OK, mModule->Resize(960, 544));
    in[0] = 240.0f;
    in[1] = 0.0f;
    mModule->TransformMousePosition(in, out);
    // Each axis is scaled by canvas over screen, then moved back by half the difference: x is 240
    // * 2 - 240 = 240 and y is 0 * 2 - 136 = -136.
    EXPECT_FLOAT_EQ(240.0f, out[0]);
    EXPECT_FLOAT_EQ(-136.0f, out[1]);

    // A canvas that reports no width or no height keeps the position on
    // that axis instead of dividing by zero.
    for (const std::pair<int, int>& size : {std::pair<int, int>{0, 544}, {960, 0}, {0, 0}}) {
        // The axes are independent: with size 0 x 544, x stays 100 while y still becomes 50 * 2 -
        // 136 = -36. With 960 x 0, x becomes 100 * 2 - 240 = -40 and y stays 50.
        ASSERT_EQ(XUI_S_OK, mModule->Resize(size.first, size.second));
        in[0] = 100.0f;
        in[1] = 50.0f;
        mModule->TransformMousePosition(in, out);
        EXPECT_FLOAT_EQ(size.first ? -40.0f : 100.0f, out[0]) << size.first << "x" << size.second;
        EXPECT_FLOAT_EQ(size.second ? -36.0f : 50.0f, out[1]) << size.first << "x" << size.second;
    }

    // Input types the UI does not take answer false; no input at all too.
    InputMessage held;
    held.type = IMT_KeyHeld;
    EXPECT_EQ(0, mModule->ProcessInput(&held));
    EXPECT_EQ(0, mModule->ProcessInput(nullptr));
}

TEST_F(IStageModuleTest, FrameStepsAddUp)
{
    for (int i = 0; i < 3; ++i)
        mModule->RunFrame(16);
    // The delta is the last step alone, while the total is the sum, 3 * 16 = 48.
    EXPECT_EQ(16, mModule->GetFrameDeltaTime());
    EXPECT_EQ(48, mModule->GetFrameTotalTime());
}

TEST_F(IStageModuleTest, EveryStageClassIsRegisteredOnItsBaseUntilUninit)
{
    // Guards the table itself: an entry lost from it would otherwise just go unchecked. Change the
    // number together with the table.
    ASSERT_EQ(71u, sizeof(kStageClasses) / sizeof(kStageClasses[0]));
    for (const auto& [name, base] : kStageClasses) {
        _XUICLASS* hClass = XuiFindClass(name);
        ASSERT_NE(nullptr, hClass) << name;
        XUIClass desc = {};
        ASSERT_EQ(XUI_S_OK, XuiGetClass(hClass, &desc)) << name;
        EXPECT_STREQ(base, desc.szBaseClassName) << name;
    }
    // Stage objects can be made of the stage's own classes.
    for (const char* name : {"ISRewardPage", "ISScene"}) {
        _XUIOBJ* object = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiCreateObject(name, &object)) << name;
        // The cast succeeds only if the whole chain of bases reaches a scene: ISRewardPage goes
        // through ISMessageBox and XuiMessageBox, ISScene through ISBaseScene.
        EXPECT_NE(nullptr, Xui::XuiSceneFromHandle(object)) << name;
        XuiDestroyObject(object);
    }

    mModule->Uninit();
    for (const auto& entry : kStageClasses)
        EXPECT_EQ(nullptr, XuiFindClass(entry.first)) << entry.first;
    // Registers everything a second time, which also shows that Uninit left no class name behind
    // to get in the way.
    ASSERT_EQ(XUI_S_OK, mModule->Init(nullptr));
}

TEST_F(IStageModuleTest, NavigationLayersAreAReflectedEnum)
{
    const rflx::EnumInfo* info = rflx::findEnumInfo("SceneNavID");
    ASSERT_NE(nullptr, info);
    const char* names[] = {"NavID_Book", "NavID_Menu", "NavID_PopUp_Aux", "NavID_Menu_Aux", "NavID_PopUp",
                           "NavID_BookSFX", "NavID_MiniGame", "NavID_MiniGame_HUD", "NavID_PopUpEx",
                           "NavID_TransAction"};
    // The index into names is the expected value, so the array must stay in the enum's numeric
    // order, from NavID_Book at 0 to NavID_TransAction at 9.
    for (long value = 0; value < 10; ++value) {
        const rflx::EnumValue* item = info->findItem(names[value]);
        ASSERT_NE(nullptr, item) << names[value];
        EXPECT_EQ(value, item->value) << names[value];
    }
}

// A class whose property table arrives out of name order.
class UnsortedProps : public XuiObjectImplBase<UnsortedProps> {
public:
    // Static storage, so the table outlives the registration that is given a pointer to it.
    static XUIElementPropDef s_props[3];
};
XUIElementPropDef UnsortedProps::s_props[3];

TEST_F(IStageModuleTest, PropertyTablesAreRegisteredInNameOrder)
{
    const char* names[] = {"Zeta", "Alpha", "Mid"};
    for (uint32_t i = 0; i < 3; ++i) {
        UnsortedProps::s_props[i] = XUIElementPropDef{};
        UnsortedProps::s_props[i].szPropName = names[i];
        // The same id for all three, so the 0, 1 and 2 found later can only have been assigned by
        // the registration, after sorting.
        UnsortedProps::s_props[i].dwId = 7;
    }
    _XUICLASS* hClass = nullptr;
    ASSERT_EQ(XUI_S_OK, IStageModule::RegisterStageClass("ISTestUnsorted", "XuiElement",
                                                         &UnsortedProps::_ObjectProc, &UnsortedProps::CreateInstance,
                                                         &UnsortedProps::DestroyInstance, UnsortedProps::s_props, 3,
                                                         &hClass));
    ASSERT_NE(nullptr, hClass);
    XUIClass desc = {};
    ASSERT_EQ(XUI_S_OK, XuiGetClass(hClass, &desc));
    ASSERT_EQ(3u, desc.dwPropDefCount);
    const char* sorted[] = {"Alpha", "Mid", "Zeta"};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(sorted[i], desc.pPropDefs[i].szPropName);
        EXPECT_EQ(i, desc.pPropDefs[i].dwId);
    }
    // The test registered this class itself, so it removes it too; the name is then free if the
    // test is repeated.
    XuiUnregisterClass("ISTestUnsorted");

    XUIElementPropDef same = {};
    same.szPropName = "Same";
    // Equal names must compare as 0, or the comparison would not give a sort a consistent order.
    EXPECT_EQ(0, IStage::_propDefSrtCmpFunc(&same, &same));
}

TEST_F(IStageModuleTest, FirstScenesOnceALayerAndNavigationNeedsACanvas)
{
    _XUIOBJ* first = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiScene", &first));
    ISSceneInitData init = {};
    ISSceneInitDataInit(&init, "base/", "file.xui", "skin", "default", 1, 2, 3);
    EXPECT_STREQ("base/", init.szBasePath);
    EXPECT_EQ(nullptr, init.hScene);
    EXPECT_EQ(3, init.nPage);
    // Cleared again so that hScene is the only input; the layer's current scene must then be that
    // very object.
    init = ISSceneInitData{};
    init.hScene = first;
    ASSERT_EQ(XUI_S_OK, mModule->ISLoadFirstScene(IStage::NavID_PopUp, &init));
    EXPECT_EQ(first, mModule->ISCurrentScene(IStage::NavID_PopUp));
    EXPECT_EQ(uint32_t(IStage::NavID_PopUp), Xui::XuiSceneFromHandle(first)->m_nNavLayer);
    // Filling one layer leaves the others empty.
    EXPECT_EQ(nullptr, mModule->ISCurrentScene(IStage::NavID_Book));

    // An occupied layer refuses a second first scene and keeps the first.
    _XUIOBJ* second = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiScene", &second));
    init.hScene = second;
    // Handing in a different scene makes the refusal visible: had the layer been replaced, the
    // next check would find second instead of first.
    EXPECT_EQ(XUI_E_FAIL, mModule->ISLoadFirstScene(IStage::NavID_PopUp, &init));
    EXPECT_EQ(first, mModule->ISCurrentScene(IStage::NavID_PopUp));
    // A loading page must be a loading scene: another scene is refused.
    ISSceneInitData next = {};
    init.hScene = second;
    EXPECT_EQ(XUI_E_FAIL, mModule->ISLoadLoadingPage(IStage::NavID_PopUp, &next, &init));
    // Neither refused call took the scene over, so the test still has to destroy it; first, now on
    // a layer, is left alone.
    XuiDestroyObject(second);

    // Without a canvas nothing navigates, and nothing says it did.
    IStageModule bare;
    // This module never had Init called. Queries answer null or false and every navigation call
    // answers XUI_E_FAIL, so a caller can tell that nothing happened.
    EXPECT_EQ(nullptr, bare.ISCurrentScene(0));
    EXPECT_FALSE(bare.ISInTransition(0));
    EXPECT_EQ(XUI_E_FAIL, bare.ISNavigateNewPage(0, &next));
    EXPECT_EQ(XUI_E_FAIL, bare.ISNavigateForward(0, &next));
    EXPECT_EQ(XUI_E_FAIL, bare.ISNavigateBack(0));
    EXPECT_EQ(XUI_E_FAIL, bare.ISNavigateOneByOne(0, &next));
    EXPECT_EQ(XUI_E_FAIL, bare.ISLoadFirstScene(0, &next));
    EXPECT_EQ(XUI_E_FAIL, bare.ISLoadLoadingPage(0, &next, &init));
    // Static, so it needs no module, and it must accept a null object and a null message.
    EXPECT_EQ(XUI_S_OK, IStageModule::SceneMessageFilter(nullptr, nullptr));
}

}  // namespace
