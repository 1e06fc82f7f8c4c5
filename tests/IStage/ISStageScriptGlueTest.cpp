// The stage's script glue in a running stage: every name a script may use is
// a global of its kind; handle objects, vectors and events as scripts see
// them; the result rules; the answers to nil handles, wrong event types and
// unknown names; and the interaction item's bound.
#include "IStage/ISStageScriptGlue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GEBase/LiveObjects.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISEvent.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISScriptBinding.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "ScriptManager/ScriptApi.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

namespace {

using stagetest::Prop;

// Every function of the script glue, in the order of registration.
const char* const kFunctions[] = {
    "imIsJustTouched", "imIsTouched", "XUITimeline_IsStopped", "XUITimeline_PlayNamedFrame", "XuiElementGetId",
    "XuiElementSetShow", "XuiElementSetOpacity", "XuiControlSetEnable", "XuiGetOuter", "XuiElementGetParent",
    "XuiElementGetNext", "XuiElementGetPrev", "XuiElementGetFirstChild", "XuiElementGetLastChild", "XuiFindChild",
    "XuiFindClass", "XuiHandleIsValid", "XuiIsInstanceOf", "XuiDynamicCast", "XuiElementGetTimeline",
    "XuiElementGetBasePath", "XuiElementStopTimeline", "XuiElementPlayTimeline", "XuiElementPlayTimelineB",
    "XuiElementPlayToNamedFrame", "XuiElementFindNamedFrame", "XuiControlPlayVisualRange",
    "XuiControlPlayVisualRangeEx", "XuiShowMessageBox", "XuiControlGetVisualName", "XuiControlGetVisualTimeline",
    "XuiVisualGotoTimeline", "XuiCheckboxSetCheck", "XuiControlSetVisual", "XuiSliderSetValue", "XuiControlSetText",
    "Phys_DynamicCastPhysics", "ISAnim_Play", "ISAnim_PlayEx", "ISAnim_GetInstId", "ISAnim_Stop",
    "ISAnim_IsPlaying", "ISAnim_GetCurrentPlayingAnimationName", "ISSpread_TimelinePlay", "ISSpread_TimelineStop",
    "ISSpread_TimelineIsStopped", "ISSpread_TimelineIsPaused", "ISSpread_TimelineGotoNextStopNamedFrame",
    "ISSpread_TimelineGetPosition", "ISSpread_TimelineGoTo", "ISSnd_PlaySpeach", "ISSnd_PlayMusic",
    "ISSnd_PlayAmbient", "ISSnd_PlaySFX", "ISSnd_IsPlaying", "ISSnd_GetSourceFileName", "ISSnd_GetSpeechHandle",
    "ISSnd_GetMusicHandle", "ISSnd_GetAmbientHandle", "ISSnd_StopSpeech", "ISSnd_StopMusic", "ISSnd_StopAmbient",
    "ISSnd_FadeOutMusic", "ISSnd_FadeOutAmbient", "ISSnd_StopSFX", "ISSnd_Stop", "ISSnd_Pause", "ISSnd_Resume",
    "ISSnd_StopAll", "ISSnd_ResumeAll", "ISSnd_GetLoopAudioFadeTime", "ISSnd_SetLoopAudioFadeTime",
    "ISCore_GetBookName", "ISCore_GetSpreadIndex", "ISCore_IsOnTitlePage", "ISCore_SetPageId", "ISCore_GetPageId",
    "ISCore_GotoPage", "ISCore_GetTotalPageNum", "ISCore_IsNextValid", "ISCore_IsPrevValid",
    "ISCore_IsGlossarySpread", "ISCore_IsRewardSpread", "ISCore_PauseBook", "ISCore_ResumeBook",
    "ISCore_GetPlayerOriginalLevel", "ISCore_GetPlayerLevel", "ISCore_SetReadLevel", "ISCore_GetReadLevel",
    "ISCore_SetReadMode", "ISCore_GetReadMode", "ISCore_IsReadToMeEnable", "ISCore_IsReadToMeAllowable",
    "ISCore_EnableReadToMe", "ISCore_IsReadToMeInterruptable", "ISCore_IsInterruptable", "ISCore_IsReadingSpread",
    "ISCore_IsMiniGameRunning", "ISCore_GetSpreadIdForMiniGameReturn", "ISCore_GetSpreadPageIdForMiniGameReturn",
    "ISCore_IsMiniGameFromHUD", "ISCore_FindObject", "ISCore_FindFirstOfObject", "ISCore_CurrentScene",
    "ISCore_InTransition", "ISCore_OpenSpread", "ISCore_OpenNextSpread", "ISCore_OpenPrevSpread",
    "ISCore_GetSpread", "ISCore_CloseSpread", "ISCore_IsFileExisted", "ISCore_IsUserRecordEnable",
    "ISCore_IsLoading", "ISCore_HUDCommand", "ISCore_MiniGamePause", "ISCore_MiniGameReplay", "ISCore_ExitMiniGame",
    "ISElement_GetPosition", "ISElement_SetPosition", "ISElement_GetWidth", "ISElement_GetHeight", "ISUI_SetCamera",
    "ISElement_SetRotation", "ISElement_SetShow", "ISCore_GetDeltaTime", "ISElement_ExecuteCommand",
    "Phys_ClearWorld", "Phys_SetGravity", "Phys_EnableDebug", "Phys_EnableMouseTouched", "Phys_ClearAllGround",
    "Phys_GetPhysicsScene", "Phys_GetPhysicsControl", "Phys_SetGravityDirection", "Phys_CreatePendulumObject",
    "Phys_LimitGravityAngular", "Phys_GetAccelData", "Phys_IsMousePressInRect", "Phys_IsMouseReleaseInRect",
    "Phys_CreateGroundByPoints", "Comm_PlayAnimationOnControl", "sndFadeMusicTo", "sndGetMusicVolume",
    "sndIsPlayingSpeech", "sndFadeAmbientTo", "sndFadeSFXTo", "sndFadeSpeechTo", "sndGetAmbientVolume",
    "sndGetSFXVolume", "sndGetSpeechVolume", "sndGetCurrentMusicVolume", "sndGetCurrentAmbientVolume",
    "sndGetCurrentSFXVolume", "sndGetCurrentSpeechVolume", "sndStopMusic", "sndPlayMusic", "sndPlaySFX",
    "sndPlay3DSFX", "sndIsCurrentSpeechFinished", "sndIsCurrentMusicFinished", "sndIsCurrentAmbientFinished",
    "sndIsCurrentSoundFinished", "sndStopSound", "sndStopSpeech", "sndEnableAutoFade", "sndIsAutoFadeEnable",
    "ISSnd_StopAllSequencer", "ISSnd_PlaySequence", "ISSnd_PlaySequenceMusic", "ISSnd_PlaySequenceSpeech",
    "ISSnd_StopSequenceByInstId", "ISSnd_IsSequencePlayingByInstId", "ISUI_Close", "ISUI_ShowMenu",
    "ISShowMessageBoxGP", "ISUI_MessageBox_YesNo",
    "ISText_GetCurrentStory", "ISText_IsCurrentStoryValid", "ISText_PlayStory", "ISText_StopStory",
    "ISText_FindStoryText", "ISText_IsPlaying", "ISText_PlayStoryHighlight", "ISText_StopStoryHighlight",
    "ISText_PlayHighlight", "ISText_StopHighlight", "ISText_IsHighlighting", "Lua_EnableDrag",
    "Lua_GetCollideObject_", "Lua_MoveTo_", "Lua_MoveToWithSpeed_", "Lua_IsDraging", "Lua_GetDragSpeed",
    "Lua_SetMoveAnimation", "Lua_SetMoveToNormalAnimation", "Lua_SetReleaseDragAction", "Lua_SetCollisionRect",
    "Lua_LimitDragArea", "Lua_SetDragArea", "Lua_AddCollidableObject_", "Lua_RemoveAllCollidableObject",
    "Lua_IsDragableControlTouched", "Lua_PlayAnim_", "Lua_GetPosition", "ISCore_PlayInteractable",
    "ISCore_NotifyMiniGameScore", "ISCore_NotifyIndicatorDone", "ISWordBuildItemFromHandle", "IsEventDone",
    "ISEQueue_GetTop", "ISEQueue_Pop", "ISEQueue_Push", "ISEQueue_Clear", "ISEQueue_Empty",
};

// Every number constant with its value.
const struct {
    const char* name;
    int value;
} kNumbers[] = {
    {"XuiTrue", 1}, {"XuiFalse", 0},
    {"NavID_Book", 0}, {"NavID_Menu", 1}, {"NavID_PopUp_Aux", 2}, {"NavID_Menu_Aux", 3}, {"NavID_PopUp", 4},
    {"NavID_BookSFX", 5}, {"NavID_MiniGame", 6}, {"NavID_MiniGame_HUD", 7}, {"NavID_PopUpEx", 8},
    {"ERM_ReadToMe", 0}, {"ERM_ReadWithMe", 1}, {"ERM_ReadOnMyOwn", 2},
    {"ELI_AllLevel", 0}, {"ELI_Level1", 1}, {"ELI_Level2", 2}, {"ELI_Level3", 3},
    {"EHCMD_PrevPage", 1}, {"EHCMD_NextPage", 2}, {"EHCMD_PlayStory", 3}, {"EHCMD_Activity", 4},
    {"EHCMD_StopActivity", 5}, {"EHCMD_ReplayActivity", 6},
    {"Event_AnimEnd", 1}, {"Event_TextAnimEnd", 2}, {"Event_SndEnd", 3}, {"Event_SeqEnd", 4},
    {"Event_TextTouch", 5}, {"Event_AnimTouch", 6}, {"Event_NotifyPress", 7}, {"Event_NotifyPressRelease", 8},
    {"Event_DragDrop", 9}, {"Event_ShakeDevice", 10}, {"Event_TiltDevice", 11}, {"Event_GotoNextPage", 12},
    {"Event_GotoPrevPage", 13}, {"Event_MoveEnd", 14}, {"Event_PhysicsCollision", 15},
    {"Event_PhysicsMousePress", 16}, {"Event_PhysicsMouseRelease", 17}, {"Event_PageChanged", 18},
    {"Event_SpreadChanged", 19},
    {"ISSND_PACKAGE_TYPE_DEFAULT", 0}, {"ISSND_PACKAGE_TYPE_UI", 1}, {"ISSND_PACKAGE_TYPE_MINIGAME", 2},
    {"ISSND_PACKAGE_TYPE_SISIDATA", 3},
    {"DragRelease_Stay", 0}, {"DragRelease_MoveBack", 1}, {"DragRelease_ResetPos", 2},
    {"MNR", 0}, {"DNR", 1}, {"BNR", 2}, {"FND", 3},
    {"INVALID_SFXINST_ID", -1},
};

// A script sees each class as a table; calling it, as in XuiVector(1, 2, 3), makes an object.
const char* const kClasses[] = {
    "HXUIOBJ", "HXUICLASS", "XuiVector", "XUITimeline", "ISEvent", "PhysicsControl", "PhysicsPendulum",
    "ISWordBuildItem",
};

std::string GlueIntProp(const std::string& name, int value)
{
    return "<p name=\"" + name + "\" type=\"int\" value=\"" + std::to_string(value) + "\"/>";
}

// One achievement node. The number n is the node's name, and a goal of 1 means that a single
// interaction matching the given name reaches it.
std::string Interactable(int n, const std::string& name)
{
    return "<node name=\"" + std::to_string(n) + "\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
           GlueIntProp("type", EAT_Interactable) + GlueIntProp("goal", 1) + Prop("interactable", name) + "</g></node>";
}

// A book page with a draggable ball and a touch animation.
const char kPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISDragableControl><Properties><Id>Ball</Id><Position>10,20,0</Position></Properties></ISDragableControl>
    <ISTouchAnimation><Properties><Id>Bell</Id><Position>200,20,0</Position></Properties></ISTouchAnimation>
  </XuiScene>
</XuiCanvas>
)";

// A page whose objects a script keeps: a ball, the scene's timeline, a story
// text and a word tile; and a page to turn to.
const char kHeldPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Held</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISDragableControl><Properties><Id>Ball</Id><Position>10,20,0</Position></Properties></ISDragableControl>
    <ISMediaText><Properties><Id>Story</Id><Level>0</Level></Properties></ISMediaText>
    <ISWordBuildItemOri><Properties><Id>Tile</Id></Properties></ISWordBuildItemOri>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Wave</Name><Time>10</Time></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Ball</Id>
        <TimelineProp>Position</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>10,20,0</Prop></KeyFrame>
        <KeyFrame><Time>70</Time><Prop>400,20,0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiScene>
</XuiCanvas>
)";

// The base fixture runs the stage; this one adds the pages, two achievements and the helpers that
// run script text and read its value back. Script errors do not stop a test by themselves: they
// gather in a Lua global until Errors() fetches them, so a test that runs a chunk directly either
// checks Errors() itself or lets the next Eval report them.
class ISStageScriptGlue : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISStageScriptGlue"; }
    void PrepareFolder() override
    {
        // The paths are relative, so the test folder must already be the working directory when
        // this runs.
        std::ofstream("Data/UI/Page.xui") << kPage;
        std::ofstream("Data/UI/Held.xui") << kHeldPage;
        std::ofstream("Data/UI/Empty.xui") << stagetest::kEmptyPage;
    }

    // Two interactables: one named by 31 characters, one by 40.
    std::string BookSection() const override
    {
        // AchievementCount must cover the numbered nodes that follow it. The two names differ only
        // in length, so an item of 31 characters equals the first name and falls nine short of the
        // second.
        return "<node name=\"Achievements\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
               GlueIntProp("AchievementCount", 2) + "</g>" + Interactable(1, std::string(31, 'A')) +
               Interactable(2, std::string(40, 'A')) + "</node>";
    }

    void SetUp() override
    {
        // Started before the stage and ended after it in TearDown, so that it is there for the
        // stage's whole life.
        ASSERT_EQ(0, crim::cmInit());
        stagetest::ISCoreStage::SetUp();
        // The state is fetched once the stage is up. A fatal failure in the base SetUp returns
        // only to here, so the null check below guards the script calls that follow.
        L = crim::_internal::_current_lua_context();
        ASSERT_NE(nullptr, L);
        // Script errors collect in "errors", one a line.
        lua_tinker::dostring(L, "errors = '' function _ALERT(m) errors = errors .. m .. '\\n' end");
    }

    void TearDown() override
    {
        // Queued events can refer to objects of this stage, so the queue is emptied while the
        // stage still stands.
        ISEQueue_Clear();
        stagetest::ISCoreStage::TearDown();
        crim::cmUninit();
    }

    // The value of a script expression; the script must raise no error.
    template <class T>
    T Eval(const std::string& expression)
    {
        // dostring hands nothing back to C++, so the value travels through the global "result". If
        // the chunk fails, that global keeps its earlier value, which is why the errors are
        // checked before it is read. The check does not end the function, because a value must be
        // returned either way.
        lua_tinker::dostring(L, ("result = " + expression).c_str());
        EXPECT_EQ("", Errors()) << expression;
        lua_getglobal(L, "result");
        return lua_tinker::pop<T>(L);
    }

    // The comparison is made in Lua, so nil and other values than true count as false, and
    // EXPECT_FALSE(True(...)) passes for nil as well. The inner parentheses are needed because ==
    // binds tighter than "and": without them, "a and b" would compare only b with true.
    bool True(const std::string& expression) { return Eval<bool>("(" + expression + ") == true"); }

    // A text result; "(nil)" for none. The binding reads no std::string.
    std::string Text(const std::string& expression)
    {
        // tostring turns a nil into the text "nil". The pointer stays valid after Eval has popped
        // the value, because the global "result" still holds the string.
        const char* text = Eval<const char*>("tostring(" + expression + ")");
        return text ? text : "(nil)";
    }

    // The errors raised since the last call.
    std::string Errors()
    {
        // lua_tinker passes its error messages to the global _ALERT, which SetUp replaced with a
        // function that appends to this string. The text is copied before the pop and the reset,
        // since Lua may free the string once nothing refers to it.
        lua_getglobal(L, "errors");
        const char* text = lua_tostring(L, -1);
        std::string errors = text ? text : "";
        lua_pop(L, 1);
        lua_tinker::dostring(L, "errors = ''");
        return errors;
    }

    // Wraps the handle in HXUIOBJ, the type in which bound functions give handles to scripts, so
    // that the global can be compared with their results.
    void SetGlobal(const char* name, _XUIOBJ* handle)
    {
        lua_tinker::push(L, HXUIOBJ(handle));
        lua_setglobal(L, name);
    }

    // Borrowed from the running script system; the fixture never closes it.
    lua_State* L = nullptr;
};

TEST_F(ISStageScriptGlue, EveryNameIsAGlobalOfItsKind)
{
    // type() answers "nil" for a global that does not exist, so a lost registration fails here
    // under its own name and raises no script error.
    for (const char* name : kFunctions)
        EXPECT_EQ("function", Text("type(" + std::string(name) + ")")) << name;
    for (const auto& number : kNumbers) {
        // The type is checked apart from the value because a missing constant would be read as 0,
        // which is the right value for several of them, such as NavID_Book and MNR.
        EXPECT_EQ("number", Text("type(" + std::string(number.name) + ")")) << number.name;
        EXPECT_EQ(number.value, Eval<int>(number.name)) << number.name;
    }
    for (const char* name : kClasses)
        EXPECT_EQ("table", Text("type(" + std::string(name) + ")")) << name;
    // Layer 9 has no constant.
    EXPECT_EQ("nil", Text("type(NavID_TransAction)"));
    // The script manager's vector is the same class.
    EXPECT_TRUE(True("rawequal(Vector3, XuiVector)"));
}

TEST_F(ISStageScriptGlue, HandlesCompareByTheirHandleAndAMissingOneIsAnObject)
{
    SetGlobal("hud", ISCore_CurrentScene(1));
    // The two searches make two separate script objects for one button. Lua would call them
    // different by identity, so a == b holds only because the binding compares the handles.
    lua_tinker::dostring(L, "a = XuiFindChild(hud, 'Next') b = XuiFindChild(hud, 'Next') "
                            "missing = XuiFindChild(hud, 'Missing')");
    EXPECT_TRUE(True("a == b"));
    EXPECT_TRUE(True("a:equalTo(b)"));
    EXPECT_TRUE(True("a ~= missing"));
    EXPECT_EQ("userdata", Text("type(missing)"));
    EXPECT_TRUE(True("missing:isNil() and not missing:valid()"));
    EXPECT_EQ("Next", Text("XuiElementGetId(a)"));
    EXPECT_EQ("HUD", Text("XuiElementGetId(XuiElementGetParent(a))"));
    EXPECT_TRUE(True("XuiElementGetParent(missing):isNil()"));
    EXPECT_TRUE(True("XuiIsInstanceOf(a, XuiFindClass('XuiButton'))"));
    // setNil empties only the script object b; a keeps its handle and the button itself stays.
    lua_tinker::dostring(L, "b:setNil()");
    EXPECT_TRUE(True("b:isNil() and a ~= b"));

    // A nil handle (a destroyed object's: HeldObjectsOfAnUnloadedPage...).
    EXPECT_EQ("<invalid string>", Text("XuiElementGetId(HXUIOBJ())"));

    // The class's "__eq" is the binding's own, out of the scripts' reach:
    // calling it on anything is a script error.
    lua_tinker::dostring(L, "HXUIOBJ.__eq(a, 5)");
    EXPECT_NE(std::string::npos, Errors().find("attempt to call field '__eq' (a nil value)"));
}

TEST_F(ISStageScriptGlue, VectorsTakeZeroForMissingNumbers)
{
    EXPECT_TRUE(True("XuiVector(1).x == 1 and XuiVector(1).y == 0 and XuiVector(1).z == 0"));
    EXPECT_TRUE(True("XuiVector().x == 0 and XuiVector(1, 2, 3).z == 3"));
    // A vector of either name is accepted where a vector is read.
    EXPECT_TRUE(True("Phys_IsMousePressInRect(Vector3(1, 2, 3), 10, 10) == false"));
    // An unknown name gives a zero vector and not nil, so a script can read .x without an error.
    EXPECT_TRUE(True("Lua_GetPosition('Nobody').x == 0"));
}

// A number the native argument cannot hold stops the script at the call,
// with an error naming the function and the argument.
TEST_F(ISStageScriptGlue, NumbersTheEngineCannotTakeAreScriptErrors)
{
    struct Case {
        const char* call;
        const char* error;
    };
    // 0/0 is not a number and 1/0 is infinite. 1e308 is finite as a Lua number but far above the
    // largest float, about 3.4e38, so it gets its own message. -2^31 fits an int but lies below
    // page 1, while 2^31 is one above the largest int. A missing page number is refused like one
    // out of range.
    const Case cases[] = {
        {"Phys_SetGravity(0/0)", "bad argument #1 to 'Phys_SetGravity' (number is not finite)"},
        {"Phys_SetGravity(-1/0)", "bad argument #1 to 'Phys_SetGravity' (number is not finite)"},
        {"Phys_SetGravity(1e308)", "bad argument #1 to 'Phys_SetGravity' (number is too large)"},
        {"Phys_SetGravityDirection(0, 1/0)", "bad argument #2 to 'Phys_SetGravityDirection' (number is not finite)"},
        {"XuiElementSetOpacity(hud, 0/0)", "bad argument #2 to 'XuiElementSetOpacity' (number is not finite)"},
        // Page numbers count from 1; the lowest int once reached the engine's
        // "page - 1".
        {"ISCore_GotoPage(-2^31)", "bad argument #1 to 'ISCore_GotoPage' (number out of range for the argument)"},
        {"ISCore_SetPageId(-2^31)", "bad argument #1 to 'ISCore_SetPageId' (number out of range for the argument)"},
        {"ISCore_OpenSpread(0, -2^31, 0)",
         "bad argument #2 to 'ISCore_OpenSpread' (number out of range for the argument)"},
        {"ISCore_GotoPage(0)", "bad argument #1 to 'ISCore_GotoPage' (number out of range for the argument)"},
        {"ISCore_SetPageId(-1)", "bad argument #1 to 'ISCore_SetPageId' (number out of range for the argument)"},
        {"ISCore_OpenSpread(0, 0, 0)", "bad argument #2 to 'ISCore_OpenSpread' (number out of range for the argument)"},
        {"ISCore_OpenSpread(0, 2^31, 0)",
         "bad argument #2 to 'ISCore_OpenSpread' (number out of range for the argument)"},
        {"ISCore_GotoPage()", "bad argument #1 to 'ISCore_GotoPage' (number out of range for the argument)"},
    };
    SetGlobal("hud", ISCore_CurrentScene(1));
    for (const Case& c : cases) {
        // The flag goes to false first, so a true from an earlier chunk cannot be taken for this
        // one. It stays false only if the error stops the chunk at the call.
        lua_tinker::dostring(L, (std::string("reached = false ") + c.call + " reached = true").c_str());
        // Fetched before the Eval below, which would otherwise report the expected error as a
        // failure.
        const std::string errors = Errors();
        EXPECT_NE(std::string::npos, errors.find(c.error)) << c.call << "\n" << errors;
        EXPECT_FALSE(Eval<bool>("reached")) << c.call;
    }
}

TEST_F(ISStageScriptGlue, EventsOfTheWrongTypeGetTheirFixedAnswers)
{
    SetGlobal("hud", ISCore_CurrentScene(1));
    // One event of the sound kind and one of the animation kind; the calls below give each
    // function an event of a kind it does not handle.
    lua_tinker::dostring(L, "sound = ISSnd_GetMusicHandle() anim = ISAnim_GetInstId(hud)");
    EXPECT_EQ(Event_SndEnd, Eval<int>("sound:getType()"));
    // An event of the wrong type counts as stopped, so a script that waits for the end of a
    // timeline does not wait for ever.
    EXPECT_TRUE(True("ISSpread_TimelineIsStopped(hud, sound)"));
    EXPECT_FALSE(True("ISAnim_IsPlaying(hud, sound)"));
    EXPECT_FALSE(True("ISSnd_IsPlaying(anim)"));
    EXPECT_EQ("", Text("ISSnd_GetSourceFileName(anim)"));
    EXPECT_EQ(0, Eval<int>("ISSpread_TimelineGetPosition(hud, sound)"));
    EXPECT_FALSE(True("ISSnd_StopSequenceByInstId(sound, 0)"));
    // The sender is the object asked about, and with no receiver set the script gets a nil handle
    // object, not a Lua nil.
    EXPECT_TRUE(True("anim:getSender() == hud and anim:getReceiver():isNil()"));
    // An event made by a script is empty.
    EXPECT_EQ(0, Eval<int>("ISEvent():getType()"));
}

TEST_F(ISStageScriptGlue, AnUnknownCueGivesAnEmptyEventThatIsDone)
{
    // The sequencer is started and destroyed within the test.
    ASSERT_EQ(0, ISSnd_InitSequencer());
    lua_tinker::dostring(L, "cue = ISSnd_PlaySequence('NoSuchCue', ISSND_PACKAGE_TYPE_UI)");
    EXPECT_EQ(0, Eval<int>("cue:getType()"));
    // Because an empty event counts as done, a script that waits for an unknown cue goes on at
    // once.
    EXPECT_TRUE(True("IsEventDone(cue)"));
    EXPECT_FALSE(True("ISSnd_IsSequencePlayingByInstId(cue)"));
    ISSnd_DestroySequencer();
}

TEST_F(ISStageScriptGlue, TheQueueHandsOutCopiesAndNilWhenEmpty)
{
    SetGlobal("hud", ISCore_CurrentScene(1));
    // Starts from a known state, as events may have been queued before the test body.
    ISEQueue_Clear();
    // The top of an empty queue is a real nil, unlike the empty event object that a failed play or
    // move returns.
    EXPECT_TRUE(True("ISEQueue_GetTop() == nil and ISEQueue_Empty()"));
    lua_tinker::dostring(L, "ISEQueue_Push(ISAnim_GetInstId(hud)) top = ISEQueue_GetTop() ISEQueue_Pop()");
    EXPECT_TRUE(True("ISEQueue_GetTop() == nil"));
    // The record taken before the pop stays readable.
    EXPECT_TRUE(True("top:getType() == Event_AnimEnd and top:getSender() == hud"));
}

TEST_F(ISStageScriptGlue, UnknownDraggableNamesDoNothing)
{
    // Functions that would start a move or an animation return an empty event of type 0, so a
    // script can call getType() on the result without checking it first.
    EXPECT_EQ(0, Eval<int>("Lua_MoveTo_('Nobody', 1, 2, 3):getType()"));
    EXPECT_EQ(0, Eval<int>("Lua_MoveToWithSpeed_('Nobody', 1, 2, 3, 9):getType()"));
    EXPECT_EQ(0, Eval<int>("Lua_PlayAnim_('Nobody', 'Press'):getType()"));
    EXPECT_FALSE(True("Lua_IsDraging('Nobody')"));
    EXPECT_FALSE(True("Lua_IsDragableControlTouched('Nobody')"));
    EXPECT_EQ("", Text("Lua_GetCollideObject_('Nobody')"));
    EXPECT_TRUE(True("Lua_GetDragSpeed('Nobody').y == 0"));
    // These calls have no result to check, so the test is that none of them raises a script error
    // for the unknown name.
    lua_tinker::dostring(L, "Lua_EnableDrag('Nobody', true) Lua_SetDragArea('Nobody', 0, 0, 9, 9) "
                            "Lua_AddCollidableObject_('Nobody', 'Other') Lua_RemoveAllCollidableObject('Nobody')");
    EXPECT_EQ("", Errors());
}

TEST_F(ISStageScriptGlue, DraggableFunctionsReachTheNamedControlOfTheBookPage)
{
    ISSceneInitData page;
    // The Lua_ functions look names up on the book page, so Page.xui has to be open on layer 0
    // before any of them can find Ball.
    ISSceneInitDataInit(&page, "Data/UI/", "Page.xui", nullptr, nullptr, 0, -1, -1);
    ASSERT_EQ(0, ISCore_NavigateNewPage(0, &page));
    _XUIOBJ* ball = Xui::XuiFindChild(ISCore_CurrentScene(0), "Ball", nullptr);
    // The native control behind the handle, used to see what the script calls really changed.
    IStage::ISDragableControl* record = IStage::ISCastTo<IStage::ISDragableControl>(ball);
    ASSERT_NE(nullptr, record);
    SetGlobal("ball", ball);

    lua_tinker::dostring(L, "Lua_EnableDrag('Ball', true) Lua_SetReleaseDragAction('Ball', DragRelease_MoveBack) "
                            "Lua_SetCollisionRect('Ball', 1, 2, 3, 4) Lua_AddCollidableObject_('Ball', 'Bell')");
    EXPECT_EQ("", Errors());
    EXPECT_EQ(1, record->m_bDragable);
    EXPECT_EQ(IStage::DragRelease_MoveBack, record->m_ReleaseAction);
    // The rectangle keeps the order of the arguments, so the fourth one, 4, is at index 3.
    EXPECT_EQ(4.0f, record->m_CollisionRect[3]);
    EXPECT_EQ(std::vector<std::string>({"Bell"}), record->m_CollidableObjects);
    EXPECT_TRUE(True("Lua_GetPosition('Ball').x == 10 and Lua_GetPosition('Ball').y == 20"));

    EXPECT_FALSE(True("Lua_IsDragableControlTouched('Ball')"));
    // Set by hand in place of a real touch, since no input reaches the stage in this test.
    record->m_nTouchedState = 1;
    EXPECT_TRUE(True("Lua_IsDragableControlTouched('Ball')"));

    // A move to where the ball stands gives no move id, so no event.
    EXPECT_EQ(0, Eval<int>("Lua_MoveTo_('Ball', 10, 20, 0):getType()"));
    // The touch animation is no draggable control.
    EXPECT_EQ(0, Eval<int>("Lua_MoveTo_('Bell', 1, 2, 3):getType()"));

    // The start of a search is a raw parameter: nil (the book page), a
    // handle object or a story text; anything else is a script error.
    EXPECT_EQ("Ball", Text("XuiElementGetId(ISCore_FindFirstOfObject('Ball', nil, HXUICLASS()))"));
    // The search does not count its starting object: begun at the ball, it finds no Ball.
    EXPECT_TRUE(True("ISCore_FindFirstOfObject('Ball', ball, HXUICLASS()):isNil()"));
    // The page holds no story text, so nil is the proper answer here, and the handle object is
    // accepted as a start without an error.
    EXPECT_TRUE(True("ISText_FindStoryText(1, 0, ball) == nil"));
    lua_tinker::dostring(L, "ISCore_FindFirstOfObject('Ball', 5, HXUICLASS())");
    EXPECT_NE(std::string::npos, Errors().find("no class at first argument")) << "a number as the start";
    EXPECT_FALSE(True("Lua_IsDraging('Bell')"));
    EXPECT_EQ(0, Eval<int>("Lua_MoveTo_('Bell', 1, 2, 3):getType()"));
}

// What a script keeps of a page outlives the page: every kind then answers
// as invalid, with a report, and nothing reads the freed objects (the
// sanitizer build checks that).
TEST_F(ISStageScriptGlue, HeldObjectsOfAnUnloadedPageAnswerAsInvalid)
{
    _XUIOBJ* page = Show(0, "Held.xui");
    ASSERT_NE(nullptr, page);
    // Globals keep these objects from Lua's garbage collector while the page goes away. The table
    // lists all six for the sweep at the end of the test.
    lua_tinker::dostring(L, "scene = ISCore_CurrentScene(0) ball = XuiFindChild(scene, 'Ball') "
                            "timeline = XuiElementGetTimeline(scene) story = ISText_FindStoryText(1, 0, nil) "
                            "tile = ISWordBuildItemFromHandle(XuiFindChild(scene, 'Tile')) "
                            "move = ISAnim_GetInstId(ball) "
                            "held = {ball, timeline, story, tile, move, scene}");
    ASSERT_EQ("", Errors());
    // All of them must be valid first, otherwise the invalid answers after the page turn would
    // prove nothing.
    ASSERT_TRUE(True("XuiHandleIsValid(ball) and timeline ~= nil and story ~= nil and tile ~= nil"));
    ASSERT_TRUE(True("move:getType() == Event_AnimEnd and move:getSender() == ball"));
    ASSERT_TRUE(True("timeline:FindNamedFrame('Wave') ~= nil"));
    // After the page turn this pointer serves only as an address to look up in LiveObjects; it
    // must not be dereferenced.
    _XUIOBJ* ball = Xui::XuiFindChild(page, "Ball", nullptr);

    // The page is turned: its objects are destroyed and freed.
    Show(0, "Empty.xui");
    // Carries out the destructions still waiting in the queue, so that the checks below meet freed
    // objects and not ones about to go.
    Xui::XuiDestroyObjectInQueue();
    ASSERT_EQ(0u, LiveObjects::Generation(ball));

    // Each answer is invalid; each use is reported (handles by a trace, raw
    // objects as a script error) and none is a script error otherwise.
    const struct {
        const char* expression;
        // Text that must occur in the trace or in the script errors. An empty string is found in
        // any output, so the event case asks for no particular report.
        const char* report;
    } cases[] = {
        {"not XuiHandleIsValid(ball)", "its object was destroyed"},
        {"ball:isNil() and not ball:valid() and not scene:valid()", "its object was destroyed"},
        {"XuiElementGetId(ball) == '<invalid string>'", "its object was destroyed"},
        {"XuiElementGetParent(ball):isNil() and XuiElementGetTimeline(scene) == nil", "its object was destroyed"},
        {"IsEventDone(move) and move:getSender():isNil()", ""},
        {"not ISText_PlayStory(scene) and not ISText_IsHighlighting(ball, move)", "its object was destroyed"},
        {"timeline:IsStopped() == nil and timeline:GetAnimLength() == nil", "freed after it was given"},
        {"XUITimeline_IsStopped(timeline) and not XUITimeline_PlayNamedFrame(timeline, 'Wave')",
         "freed after it was given"},
        {"timeline:FindNamedFrame('Wave') == nil and tile:SetHitSFX('Hit') == nil", "freed after it was given"},
        {"ISText_FindStoryText(1, 0, story) == nil", "freed after it was given"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        // Run directly and not through True(), because Eval expects no errors and the raw objects
        // are meant to report one.
        lua_tinker::dostring(L, ("result = (" + std::string(c.expression) + ") == true").c_str());
        const std::string traced = testing::internal::GetCapturedStdout() + Errors();
        lua_getglobal(L, "result");
        EXPECT_TRUE(lua_tinker::pop<bool>(L)) << c.expression << "\n" << traced;
        EXPECT_NE(std::string::npos, traced.find(c.report)) << c.expression << "\n" << traced;
        // Lua's own messages, such as an attempt to call or index a nil value, contain this word.
        // Its absence shows that the calls reached their functions and that the only errors are
        // the intended reports.
        EXPECT_EQ(std::string::npos, traced.find("attempt")) << c.expression << "\n" << traced;
    }

    // Every function with each held object in every place: script errors
    // for the wrong kinds, never a read of a freed object.
    lua_tinker::dostring(L, "names = {}");
    // The names go into a Lua table so that one chunk can call every function through _G.
    for (const char* name : kFunctions)
        lua_tinker::dostring(L, ("names[#names + 1] = '" + std::string(name) + "'").c_str());
    testing::internal::CaptureStdout();
    // The first call puts the held object in all six places. The second begins with a control's
    // name, so that functions reading a name first get past it to the held object. pcall catches
    // each error and lets the loops go on: twelve calls for each function, two for each of the six
    // objects.
    lua_tinker::dostring(L, "for _, name in ipairs(names) do for _, h in ipairs(held) do "
                            "pcall(_G[name], h, h, h, h, h, h) pcall(_G[name], 'Ball', h, 1, h, h, h) end end");
    testing::internal::GetCapturedStdout();
    // The sweep is expected to raise errors, so they are dropped here unread.
    Errors();
    EXPECT_EQ(0u, LiveObjects::Generation(ball));
}

TEST_F(ISStageScriptGlue, NilHandlesAreAbsorbedWhereTheAdaptersSaySo)
{
    SetGlobal("hud", ISCore_CurrentScene(1));
    // Setters given a nil handle return quietly; the empty error text is the whole check.
    lua_tinker::dostring(L, "XuiElementSetShow(HXUIOBJ(), false) XuiElementSetOpacity(HXUIOBJ(), 0.5) "
                            "XuiControlSetEnable(HXUIOBJ(), false)");
    EXPECT_EQ("", Errors());
    EXPECT_FALSE(True("XuiCheckboxSetCheck(HXUIOBJ(), true)"));
    EXPECT_FALSE(True("XuiControlSetText(HXUIOBJ(), 'Go')"));
    EXPECT_TRUE(True("XuiElementGetTimeline(HXUIOBJ()) == nil and XuiElementGetBasePath(HXUIOBJ()) == nil"));
    // Whether the HUD scene has a visual is left open: the answer may be nil or a string, but
    // nothing else.
    EXPECT_TRUE(True("XuiControlGetVisualName(hud) == nil or type(XuiControlGetVisualName(hud)) == 'string'"));
    EXPECT_EQ(-1, Eval<int>("XuiElementFindNamedFrame(HXUIOBJ(), 'Start')"));
    // hud is a valid handle of the wrong class, so both casts give nil just as they would for no
    // object.
    EXPECT_TRUE(True("ISWordBuildItemFromHandle(hud) == nil and Phys_DynamicCastPhysics(hud) == nil"));
    EXPECT_TRUE(True("ISText_GetCurrentStory(HXUIOBJ()) == nil"));
}

TEST_F(ISStageScriptGlue, SetTextIsTrueWhenTheControlTookTheText)
{
    _XUIOBJ* next = Xui::XuiFindChild(ISCore_CurrentScene(1), "Next", nullptr);
    ASSERT_NE(nullptr, next);
    SetGlobal("next", next);
    EXPECT_TRUE(True("XuiControlSetText(next, 'Onward')"));
    // Read from the native control, since the true result alone would not show that the text
    // arrived.
    EXPECT_EQ("Onward", Xui::XuiControlFromHandle(next)->m_Text);
    // A button is no check box: nobody handles the check.
    EXPECT_FALSE(True("XuiCheckboxSetCheck(next, true)"));
}

// A native result the rule tests set.
int g_NativeResult = 0;
// The rules are bound to a function, not to a value, so the result to test comes in through the
// global and can change between calls without a new binding.
int NativeResult() { return g_NativeResult; }

TEST_F(ISStageScriptGlue, ResultRules)
{
    // One native function under three names, so any difference in the answers comes from the rule
    // alone.
    isscript::Def<NativeResult, isscript::NonZero>(L, "ByNonZero");
    isscript::Def<NativeResult, isscript::Zero>(L, "ByZero");
    isscript::Def<NativeResult, isscript::Success>(L, "BySuccess");
    // The top bit is set, so as an int this is negative, the form of a failed result. NonZero
    // takes it as true like any other number but 0, Success takes it as false, and Success still
    // accepts 5 because that is not negative.
    const int kFail = static_cast<int>(0x80004005u);
    const struct {
        const char* function;
        int native;
        bool expected;
    } cases[] = {
        {"ByNonZero", 1, true}, {"ByNonZero", kFail, true}, {"ByNonZero", 0, false},
        {"ByZero", 0, true}, {"ByZero", 1, false}, {"ByZero", kFail, false},
        {"BySuccess", 0, true}, {"BySuccess", 5, true}, {"BySuccess", kFail, false},
    };
    for (const auto& c : cases) {
        g_NativeResult = c.native;
        EXPECT_EQ(c.expected, True(std::string(c.function) + "()")) << c.function << " of " << c.native;
    }

    // The same rules on stage functions: a valid handle and a nil one.
    SetGlobal("hud", ISCore_CurrentScene(1));
    EXPECT_TRUE(True("XuiHandleIsValid(hud)"));
    EXPECT_FALSE(True("XuiHandleIsValid(HXUIOBJ())"));
    EXPECT_TRUE(True("XuiElementStopTimeline(hud, true)"));
    EXPECT_FALSE(True("XuiElementStopTimeline(HXUIOBJ(), true)"));
    EXPECT_FALSE(True("ISUI_Close(HXUIOBJ())"));
}

TEST_F(ISStageScriptGlue, TheInteractionItemIsCutAt31Characters)
{
    *GetTitleArchiver()->data_of<ArchiveAchievement>() = ArchiveAchievement();
    // Both names are longer than 31 characters, so the cut falls inside the first one and none of
    // the second is left in the item.
    const std::string a40(40, 'A'), b40(40, 'B');
    lua_tinker::dostring(L, ("ISCore_PlayInteractable('" + a40 + "', '" + b40 + "')").c_str());
    EXPECT_EQ("", Errors());
    // The item is the first 31 characters: the object's name cut, no colon.
    EXPECT_TRUE(ISCore_GetAchievementState(1));
    // The second achievement is named by all forty characters, so it would be reached only if the
    // object's name were passed on uncut.
    EXPECT_FALSE(ISCore_GetAchievementState(2));
    // The achievements are kept in the title's profile, which the test reaches through a global,
    // so they are cleared before the next test.
    ISCore_ClearAllAchievement();
}

}  // namespace
