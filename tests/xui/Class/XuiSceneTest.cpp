/*
 * Checks scene objects end to end: creation from a file, navigation on a canvas, focus and key
 * handling, and the messages a scene answers. The tests run a table of cases or a sequence of
 * navigations and compare handles, the canvas's child and unlinked lists, and logs of sent
 * messages written as "number@id". Probe controls report their own initialisation and destruction,
 * which makes order and lifetime visible from outside. Lists and logs are read at set moments,
 * because a scene with transition frames needs animation runs before it settles, while one without
 * them settles within the navigating call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XuiNavigationTestSupport.h"
#include "../Core/SceneCacheChain.h"
#include "../Core/XuiSceneTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiTimeline.h"

using namespace xuitest;

namespace {

class XuiSceneTest : public XuiNavigationTest {
protected:
    // The message carries the address of a pointer for the scene to fill, and that pointer stays
    // null when nobody answers. The answer points into the scene's own string rather than a copy,
    // so it has to be read before the scene is destroyed.
    static const char* BasePathAnswer(_XUIOBJ* scene)
    {
        const char* path = nullptr;
        XuiSendMessageData(scene, XM_GET_BASE_PATH, &path, sizeof(path));
        return path;
    }

    // Key data of a user.
    static XUIMessageInput Key(uint32_t code, uint32_t user) { return XUIMessageInput{code, code & 0xFF, 0, user}; }
};

TEST_F(XuiSceneTest, CreateJoinsBasePathAndFileName)
{
    // Both the place of the file and the stored directory are stated, since a join can find the
    // right file and still keep a wrong base path for later lookups. The directory keeps its final
    // "/" and is empty for a file without a folder.
    struct Case {
        const char* base;  // null: none
        const char* file;
        const char* installedAt;
        const char* directory;
    };
    const Case cases[] = {
        // The file name repeats the base path.
        {"Data/UI/", "Data/UI/Page1.xui", "Data/UI/Page1.xui", "Data/UI/"},
        // A file in a folder below the base path.
        {"Data/UI", "Sub/Page.xui", "Data/UI/Sub/Page.xui", "Data/UI/Sub/"},
        {"Data/UI", "Data/UI/Page1.xui", "Data/UI/Page1.xui", "Data/UI/"},
        // Only whole folder names are taken as the repeated base path.
        {"Data/Book/", "Dialogs/a.xui", "Data/Book/Dialogs/a.xui", "Data/Book/Dialogs/"},
        {"Data/UI", "Data/UIx/p.xui", "Data/UI/Data/UIx/p.xui", "Data/UI/Data/UIx/"},
        // Leading separators go; a trailing run becomes one "/".
        {"/Data/UI//", "/Page1.xui", "Data/UI/Page1.xui", "Data/UI/"},
        {nullptr, "Data/UI/Page1.xui", "Data/UI/Page1.xui", "Data/UI/"},
        {nullptr, "Top.xui", "Top.xui", ""},
        {"", "Top.xui", "Top.xui", ""},
    };
    // Creation succeeds only if the joined path is where the file was installed. For base
    // "/Data/UI//" and file "/Page1.xui" the parts become "Data/UI/" and "Page1.xui", giving
    // "Data/UI/Page1.xui". "Data/UIx/p.xui" begins with the letters of "Data/UI" but not with that
    // folder, so it is appended whole.
    for (const Case& c : cases) {
        Install("Plain.xui", c.installedAt);
        _XUIOBJ* scene = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiSceneCreate(c.base, c.file, nullptr, &scene)) << c.file;
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.directory, S(scene)->m_BasePath) << c.file;
        // A scene without a parent answers its base path.
        EXPECT_STREQ(c.directory, BasePathAnswer(scene));
        XuiDestroyObject(scene);
        // Several cases use the same path, so a file left from an earlier one could let a wrong
        // join succeed. "Top.xui" lies outside Data and is therefore removed by its own name.
        ASSERT_EQ(0, system(("rm -rf Data '" + std::string(c.installedAt) + "'").c_str()));
    }
}

TEST_F(XuiSceneTest, CreateTakesTheSceneFoundDepthFirstFromTheLastChild)
{
    // One handle comes back although the file holds more than one scene; the id tells which was
    // chosen.
    _XUIOBJ* scene = Load("TwoScenes.xui");
    ASSERT_NE(nullptr, scene);
    EXPECT_STREQ("Inner", Xui::XuiObjectId(scene));
    XuiDestroyObject(scene);
}

TEST_F(XuiSceneTest, FailedCreationLeavesNothingBehind)
{
    // Replying to XM_PARENT_CHANGED with a failure makes initialisation break off after objects
    // have already been made, which is the case where something could be left behind.
    ProbeClass* grumpy = Probe("Grumpy");
    grumpy->replies[XM_PARENT_CHANGED] = Reply{XUI_E_FAIL, false};
    Install("NoScene.xui", "NoScene.xui");
    Install("Refusing.xui", "Refusing.xui");
    struct Case {
        const char* file;
        XUIRESULT expected;
    };
    const Case cases[] = {
        {"NoScene.xui", XUI_E_FAIL},
        // A child that refuses its parent's announcement at init.
        {"Refusing.xui", XUI_E_FAIL},
        {"Missing.xui", XUI_E_FAIL},
        {"", XUI_E_FAIL},
        {"//", XUI_E_FAIL},
    };
    for (const Case& c : cases) {
        // The handle starts as a non-null dummy, so finding null afterwards proves that a failed
        // call writes its output. The dummy must not be used as an object.
        _XUIOBJ* scene = reinterpret_cast<_XUIOBJ*>(1);
        EXPECT_EQ(c.expected, XuiSceneCreate(nullptr, c.file, nullptr, &scene)) << c.file;
        EXPECT_EQ(nullptr, scene) << c.file;
        // Counts the probe objects still alive; zero means the partly built tree was torn down
        // too.
        EXPECT_EQ(0, g_liveProbes) << c.file;
    }
    // Refusing.xui would give XUI_E_FAIL by itself, so the different code shows that the missing
    // output pointer is what gets reported.
    EXPECT_EQ(XUI_E_POINTER, XuiSceneCreate(nullptr, "Refusing.xui", nullptr, nullptr));
}

// Scene data nested 300,000 deep (which would overflow the stack of its
// reading and of the objects made from it) is refused with a trace that names
// its file, whether it is a .xui or a cache newer than its .xui; a refused
// cache leaves the scene made from its .xui.
TEST_F(XuiSceneTest, ScenesNested300000DeepAreRefusedByName)
{
    const int depth = 300000;
    std::string nested;
    // One level takes 10 characters to open and 11 to close, 21 in all. Reserving 23 a level gives
    // 6,900,000 for the 6,300,000 needed, so the string does not reallocate while it grows.
    nested.reserve(size_t(depth) * 23);
    for (int i = 0; i < depth; ++i)
        nested += "<XuiScene>";
    for (int i = 0; i < depth; ++i)
        nested += "</XuiScene>";
    WriteText("DeepXml.xui", Canvas(nested));
    // No .xui stands beside this cache, so its refusal leaves nothing to fall back on and creation
    // fails.
    WriteText("DeepCacheOnly.xub", SceneCacheChain("DeepCacheOnly.xui", depth));
    Install("Plain.xui", "DeepCache.xui");
    // Written after its .xui, so that the cache is the newer of the two and is tried first. The
    // plain .xui is what the scene is then made from.
    WriteText("DeepCache.xub", SceneCacheChain("DeepCache.xui", depth));
    struct Case {
        const char* file;
        XUIRESULT expected;
        const char* trace;
    };
    const Case cases[] = {
        {"DeepXml.xui", XUI_E_FAIL, "DeepXml.xui: XML nested deeper than 256 elements; the file is refused"},
        {"DeepCacheOnly.xui", XUI_E_FAIL,
         "DeepCacheOnly.xub: scene nodes nested deeper than 256; the cache is refused"},
        {"DeepCache.xui", XUI_S_OK, "DeepCache.xub: scene nodes nested deeper than 256; the cache is refused"},
    };
    for (const Case& c : cases) {
        _XUIOBJ* scene = nullptr;
        // Capturing anew for each case ties the trace to this one load. It ends before the checks
        // on the text, so their own failure messages are not swallowed.
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.expected, XuiSceneCreate(nullptr, c.file, nullptr, &scene)) << c.file;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, out.find(c.trace)) << c.file << ": " << out;
        EXPECT_EQ(c.expected == XUI_S_OK, scene != nullptr) << c.file;
        if (scene)
            XuiDestroyObject(scene);
    }
    // With -f a name that does not exist is no error, so the list may hold files that were never
    // written and the status is still 0.
    ASSERT_EQ(0, system("rm -f DeepXml.xui DeepXml.xub DeepCacheOnly.xub DeepCache.xui DeepCache.xub"));
}

TEST_F(XuiSceneTest, CreateInitialisesEveryObjectWithTheRecordAndKeepsTheValuePool)
{
    // Static so that the hook can reach it without a capture. It outlives the test body, hence the
    // clearing before use.
    static std::vector<void*> records;
    records.clear();
    mCtl->onMessage = [](_XUIOBJ*, XUIMessage* message) {
        if (message->dwMessage == XM_INIT)
            records.push_back(static_cast<XUIMessageInit*>(message->pvData)->pvInitData);
    };
    Log({XM_INIT, XM_SET_BASE_PATH});
    Install("Plain.xui", "Plain.xui");
    int record = 0;
    _XUIOBJ* scene = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, "Plain.xui", &record, &scene));
    // The scene has its base path before its XM_INIT, and it is initialised ahead of its controls.
    // Only the scene is sent the base path.
    EXPECT_EQ((std::vector<std::string>{"25@Plain", "19@Plain", "19@Go", "19@Other"}), g_sent);
    // The hook sits on the probe control class, so the two entries are Go and Other. Comparing
    // addresses shows that both were handed the caller's record itself.
    EXPECT_EQ((std::vector<void*>{&record, &record}), records);
    XuiDestroyObject(scene);

    // This file has animation values, so the scene must still hold their table and count after
    // creation has returned.
    scene = Load("Animated.xui");
    ASSERT_NE(nullptr, scene);
    EXPECT_NE(nullptr, S(scene)->m_pValueTable);
    EXPECT_GT(S(scene)->m_nValueCount, 0u);
    XuiDestroyObject(scene);
}

TEST_F(XuiSceneTest, SceneWithoutTransitionFramesComesInAtOnce)
{
    Log({XM_TRANSITION_START, XM_TRANSITION_END, XM_PLAY_VISUAL});
    _XUIOBJ* scene = First("Plain.xui");
    ASSERT_NE(nullptr, scene);
    // The scene's own messages, after those of the focus it gave its controls.
    std::vector<std::string> own;
    for (const std::string& entry : g_sent) {
        if (entry.find("@Plain") != std::string::npos)
            own.push_back(entry);
    }
    // Stepping back three entries from the end is only valid when there are at least three, so
    // this has to stop the test rather than just report.
    ASSERT_GE(own.size(), 3u);
    // Start, visual, end: even a transition without frames sends its full set of messages, all
    // within the navigating call.
    EXPECT_EQ((std::vector<std::string>{"29@Plain", "2006@Plain", "30@Plain"}),
              std::vector<std::string>(own.end() - 3, own.end()));
    EXPECT_FALSE(XuiSceneIsInTransition(scene));
    EXPECT_EQ((std::vector<_XUIOBJ*>{scene}), Children());
    EXPECT_EQ(0u, UnlinkedCount(0));
    // The start and the end of the transition must balance; a count left above zero would mean the
    // canvas still considers one running.
    EXPECT_EQ(0, mCanvas->m_nTransitionCount);
}

TEST_F(XuiSceneTest, FirstSceneFocusesItsDefaultControlForTheUser)
{
    struct Case {
        uint32_t user;
        bool keeps;  // the pointer user's focus is cleared as the scene comes in
    };
    const Case cases[] = {{1, true}, {2, true}, {0, false}};
    for (const Case& c : cases) {
        // A new scene for each user keeps the recorded focus user and the focus itself from
        // carrying over between cases.
        _XUIOBJ* scene = Load("Plain.xui");
        ASSERT_NE(nullptr, scene);
        mCanvas->m_NavScenes[0].hScene = scene;
        ASSERT_EQ(XUI_S_OK, XuiSceneNavigateFirst(mCanvasHandle, scene, c.user));
        EXPECT_EQ(c.user, S(scene)->m_nFocusUser);
        EXPECT_EQ(c.keeps ? Child(scene, "Go") : nullptr, XuiElementGetUserFocus(c.user)) << c.user;
        XuiDestroyObject(scene);
        // The next case must start without a focus, or an old one could pass for the one its scene
        // gives.
        XuiElementSetFocus(nullptr);
    }
    // Neither a canvas nor a scene where one is asked for.
    _XUIOBJ* scene = Load("Plain.xui");
    // The first argument must be a canvas and the second a scene; each call breaks one of the two
    // rules.
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSceneNavigateFirst(scene, scene, 0));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSceneNavigateFirst(mCanvasHandle, mCanvasHandle, 0));
    XuiDestroyObject(scene);
}

TEST_F(XuiSceneTest, TransitionPlaysItsNamedRange)
{
    struct Case {
        const char* file;
        int32_t endFrame;  // where the timeline stands when the transition has ended
        // Runs and frames need not match one to one, so a range is accepted: frames 5 to 30 are 25
        // frames, and 22 to 30 runs pass.
        int minRuns, maxRuns;
    };
    const Case cases[] = {
        {"Animated.xui", 10, 8, 13},
        // No "EndTransTo": from "TransTo" (5) to the timeline's end (30).
        {"ToOnly.xui", 30, 22, 30},
    };
    for (const Case& c : cases) {
        Log({XM_TRANSITION_END});
        _XUIOBJ* scene = First(c.file);
        ASSERT_NE(nullptr, scene);
        // Right after the call the transition is under way: no end message has been sent and the
        // scene is not yet a child of the canvas.
        EXPECT_TRUE(XuiSceneIsInTransition(scene)) << c.file;
        EXPECT_TRUE(g_sent.empty()) << c.file;
        // Drawn by the canvas from its unlinked list meanwhile.
        EXPECT_TRUE(Children().empty()) << c.file;
        EXPECT_EQ(1u, UnlinkedCount(0)) << c.file;
        const int runs = RunUntilSettled(0);
        EXPECT_GE(runs, c.minRuns) << c.file;
        EXPECT_LE(runs, c.maxRuns) << c.file;
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(scene, &timeline);
        // The timeline must rest exactly on the end frame, even if the last run would have carried
        // it further.
        EXPECT_EQ(c.endFrame, XuiTimeToFrame(timeline->nTime)) << c.file;
        EXPECT_EQ(1u, g_sent.size()) << c.file;
        EXPECT_EQ((std::vector<_XUIOBJ*>{scene}), Children()) << c.file;
        EXPECT_EQ(0u, UnlinkedCount(0)) << c.file;
        XuiDestroyObject(scene);
    }
}

TEST_F(XuiSceneTest, RefusedNavigationsChangeNothing)
{
    // Each scene stands for one reason to refuse. The playing one sits in the unlinked list, which
    // is why the count below is 1 before and after every attempt.
    _XUIOBJ* current = First("Plain.xui");
    _XUIOBJ* playing = First("Animated.xui");  // still in its To transition
    _XUIOBJ* other = Load("Plain.xui");
    _XUIOBJ* elsewhere = Load("Plain.xui", 3);
    _XUIOBJ* loose = Load("Plain.xui");  // not under the canvas
    _XUIOBJ* element = Create("XuiElement", "element");
    ASSERT_TRUE(current && playing && other && elsewhere && loose);
    XuiElementAddChild(mCanvasHandle, other);
    XuiElementAddChild(mCanvasHandle, elsewhere);
    // Taken after all children are in place, so that any later difference comes from a refused
    // call.
    const std::vector<_XUIOBJ*> children = Children();
    struct Case {
        const char* what;
        _XUIOBJ* from;
        _XUIOBJ* to;
    };
    const Case cases[] = {
        {"in transition", current, playing}, {"from one in transition", playing, other},
        {"same object", current, current},   {"layers differ", current, elsewhere},
        {"not a scene", current, element},   {"no canvas", loose, other},
        {"nothing", nullptr, other},
    };
    for (const Case& c : cases) {
        // All three ways of navigating must turn down each pair and do so before touching
        // anything: lists, transition state and the back scene of the target.
        EXPECT_EQ(XUI_E_FAIL, XuiSceneNavigateForward(c.from, 0, c.to, 0)) << c.what;
        EXPECT_EQ(XUI_E_FAIL, XuiSceneNavigateBack(c.from, c.to, 0)) << c.what;
        EXPECT_EQ(XUI_E_FAIL, XuiSceneNavigateNewPage(c.from, c.to, 0)) << c.what;
        EXPECT_EQ(children, Children()) << c.what;
        EXPECT_EQ(1u, UnlinkedCount(0)) << c.what;
        EXPECT_FALSE(XuiSceneIsInTransition(current)) << c.what;
        EXPECT_EQ(nullptr, S(other)->m_hBackScene) << c.what;
    }
    // It has no parent whose destruction would take it along.
    XuiDestroyObject(loose);
}

TEST_F(XuiSceneTest, ForwardKeepsTheOldSceneAsBackSceneAndBackDestroysTheLeavingOne)
{
    static std::vector<std::string> destroyed;
    destroyed.clear();
    // Only probe controls report here, so a scene's destruction is seen through its controls: Knob
    // for Animated.xui, Go and Other for Plain.xui.
    mCtl->onMessage = [](_XUIOBJ* hObj, XUIMessage* message) {
        if (message->dwMessage == XM_DESTROY)
            destroyed.push_back(Xui::XuiObjectId(hObj));
    };
    _XUIOBJ* old = First("Plain.xui");
    _XUIOBJ* next = Load("Animated.xui");
    ASSERT_TRUE(old && next);
    Log({XM_DISCARD_RESOURCES, XM_TRANSITION_END});
    ASSERT_EQ(XUI_S_OK, XuiSceneNavigateForward(old, 0, next, 0));
    // The old scene had no From frames: it went aside at once, alive and
    // unlinked, with its resources dropped.
    EXPECT_EQ((std::vector<std::string>{"30@Plain", "40@Plain"}), g_sent);
    EXPECT_EQ(old, S(next)->m_hBackScene);
    EXPECT_FALSE(XuiSceneIsInTransition(old));
    // The old scene has left and the new one is still playing, so for this moment the canvas has
    // no scene among its children.
    EXPECT_TRUE(Children().empty());
    RunUntilSettled(0);
    EXPECT_EQ((std::vector<_XUIOBJ*>{next}), Children());
    // The one unlinked scene is now the old one, kept for going back; while the transition ran,
    // the new scene was held aside as well.
    EXPECT_EQ(1u, UnlinkedCount(0));
    EXPECT_TRUE(destroyed.empty());

    // Back: the leaving scene plays BackFrom and goes when it has ended.
    ASSERT_EQ(XUI_S_OK, XuiSceneNavigateBack(next, old, 0));
    // The returning scene has no frames and is linked at once, while the leaving one is still
    // playing and must stay alive until its end.
    EXPECT_EQ((std::vector<_XUIOBJ*>{old}), Children());
    EXPECT_TRUE(XuiSceneIsInTransition(next));
    EXPECT_TRUE(destroyed.empty());
    // The limit of 100 runs turns a transition that never ends into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 100 && destroyed.empty(); ++i)
        XuiAnimRun(16);
    // Go and Other are absent, which shows that the returning scene's controls survived.
    EXPECT_EQ((std::vector<std::string>{"Knob"}), destroyed);
    EXPECT_EQ((std::vector<_XUIOBJ*>{old}), Children());
    EXPECT_EQ(0u, UnlinkedCount(0));
}

TEST_F(XuiSceneTest, NewPageDestroysTheBackChainBeforeAnyTransition)
{
    // Destructions go into the same log as the sent messages, so their order relative to the
    // transition starts can be compared directly.
    static std::vector<std::string>* sent = &g_sent;
    mCtl->onMessage = [](_XUIOBJ* hObj, XUIMessage* message) {
        if (message->dwMessage == XM_DESTROY)
            sent->push_back(std::string("10@") + Xui::XuiObjectId(hObj));
    };
    _XUIOBJ* first = First("Plain.xui");
    _XUIOBJ* second = Load("Animated.xui");
    _XUIOBJ* third = Load("Plain.xui");
    ASSERT_EQ(XUI_S_OK, XuiSceneNavigateForward(first, 0, second, 0));
    RunUntilSettled(0);
    ASSERT_EQ(XUI_S_OK, XuiSceneNavigateForward(second, 0, third, 0));
    RunUntilSettled(0);
    // Both earlier scenes are waiting aside: third leads back to second, and second to first. This
    // is the chain the new page has to clear.
    ASSERT_EQ(2u, UnlinkedCount(0));
    _XUIOBJ* page = Load("Plain.xui");
    Log({XM_TRANSITION_START});
    ASSERT_EQ(XUI_S_OK, XuiSceneNavigateNewPage(third, page, 0));
    // second's Knob, then first's two controls, then the two transitions;
    // the leaving third scene (no frames) goes within the call.
    EXPECT_EQ((std::vector<std::string>{"10@Knob", "10@Go", "10@Other", "29@Plain", "29@Plain", "10@Go", "10@Other"}),
              g_sent);
    EXPECT_EQ((std::vector<_XUIOBJ*>{page}), Children());
    EXPECT_EQ(0u, UnlinkedCount(0));
    // With the chain gone, a back link here would point to a destroyed scene.
    EXPECT_EQ(nullptr, S(page)->m_hBackScene);
}

TEST_F(XuiSceneTest, KeysServeTheScenesUser)
{
    _XUIOBJ* scene = First("Plain.xui");
    ASSERT_NE(nullptr, scene);
    // Lets this control receive keys without the focus, which separates "the scene passed the key
    // on" from "the focus moved".
    Xui::XuiControlFromHandle(Child(scene, "Other"))->m_UnfocusedInput = 1;
    S(scene)->m_nFocusUser = 1;
    XuiElementSetFocus(nullptr);
    struct Case {
        uint32_t user;
        bool heard;  // the unfocused-input control got the key
        _XUIOBJ* focus;
    };
    // The cases share one scene and run in this order. User 2 comes first, while no focus is set,
    // to show that a foreign user's key does not create one; the focus given for user 1 is still
    // there in the last case.
    const Case cases[] = {
        {2, false, nullptr},
        // The user's key without a focus gives it the default focus.
        {1, true, Child(scene, "Go")},
        {255, true, Child(scene, "Go")},
    };
    for (const Case& c : cases) {
        g_log.clear();
        XUIMessageInput key = Key(2, c.user);
        // Built by hand because the handled flag is read back from the message afterwards. It is
        // set even for the user whose key the scene does not pass on.
        XUIMessage message;
        XuiMessage(&message, XM_KEY_DOWN);
        message.pvData = &key;
        XuiSendMessage(scene, &message);
        EXPECT_EQ(1, message.bHandled) << c.user;
        // Exactly one entry counts as heard, so a key delivered twice fails the cases that expect
        // it.
        const bool heard = std::count(g_log.begin(), g_log.end(), "Ctl@Other:36") == 1;
        EXPECT_EQ(c.heard, heard) << c.user;
        EXPECT_EQ(c.focus, XuiElementGetUserFocus(c.user)) << c.user;
    }
}

TEST_F(XuiSceneTest, KeysMoveTheFocusToTheNavigationTarget)
{
    _XUIOBJ* scene = First("Plain.xui");
    _XUIOBJ* go = Child(scene, "Go");
    _XUIOBJ* other = Child(scene, "Other");
    S(scene)->m_nFocusUser = 1;
    Log({XM_REQUEST_NAVIGATION});
    struct Case {
        _XUIOBJ* from;
        uint32_t keyCode;
        _XUIOBJ* expected;
        // The objects asked for a target, in order. For key 1 the scene alone is asked and the
        // control with the focus gets no request.
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        // Right, then left: the parent is asked first, then the control.
        {go, 4, other, {"2022@Plain", "2022@Go"}},
        {other, 3, go, {"2022@Plain", "2022@Other"}},
        // Nothing above the first control: the focus stays.
        {go, 1, go, {"2022@Plain"}},
    };
    for (const Case& c : cases) {
        // Set before the log is cleared, so that messages caused by placing the focus do not mix
        // with those of the key.
        ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(c.from, 1));
        g_sent.clear();
        XUIMessageInput key = Key(c.keyCode, 1);
        XuiSendMessageData(scene, XM_KEY_DOWN, &key, sizeof(key));
        EXPECT_EQ(c.expected, XuiElementGetUserFocus(1)) << c.keyCode;
        EXPECT_EQ(c.asked, g_sent) << c.keyCode;
    }
}

TEST_F(XuiSceneTest, SceneMessagesAnswerTheirRecords)
{
    _XUIOBJ* scene = Load("Plain.xui");
    _XUIOBJ* back = Load("Plain.xui");
    // The previous scene starts as a non-null dummy, so the null read afterwards must have been
    // written by the scene as its answer that there was none.
    XUIMessageSetBackScene set = {back, reinterpret_cast<_XUIOBJ*>(1)};
    XuiSendMessageData(scene, XM_SET_BACK_SCENE, &set, sizeof(set));
    EXPECT_EQ(nullptr, set.hPrevious);
    XUIMessageGetBackScene get = {nullptr};
    XuiSendMessageData(scene, XM_GET_BACK_SCENE, &get, sizeof(get));
    EXPECT_EQ(back, get.hBackScene);

    XUIMessageGetSetVisualPrefix prefix = {"Big"};
    XuiSendMessageData(scene, XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    // Cleared so that "Big" can only come from the scene and not from the value just sent.
    prefix.szPrefix = nullptr;
    XuiSendMessageData(scene, XM_GET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    EXPECT_STREQ("Big", prefix.szPrefix);

    // A scene inside another scene answers its base path only when it has one.
    XuiElementAddChild(scene, back);
    // With its own path empty the inner scene leaves the message unanswered, and bubbling carries
    // it up to the outer scene.
    S(back)->m_BasePath.clear();
    const char* path = nullptr;
    XUIMessage message;
    XuiMessage(&message, XM_GET_BASE_PATH);
    message.pvData = &path;
    XuiBubbleMessage(back, &message);
    // This compares addresses, not text: the answer has to be the outer scene's own string.
    EXPECT_EQ(S(scene)->m_BasePath.c_str(), path);

    // The new index is also the return value, and a second argument of 1 selects the destination
    // index.
    EXPECT_EQ(7, XuiSceneSetTransIndex(scene, 1, 7));
    EXPECT_EQ(7u, S(scene)->m_nDestTransIndex);
    // A canvas is not a scene, and the two calls refuse it with different codes, so callers cannot
    // test for a single value.
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSceneSetTransIndex(mCanvasHandle, 0, 7));
    EXPECT_EQ(static_cast<XUIRESULT>(0x80070057u), XuiSceneInterruptTransitions(mCanvasHandle));
    EXPECT_EQ(XUI_S_OK, XuiSceneInterruptTransitions(scene));
    EXPECT_EQ(static_cast<XUIRESULT>(0x8030000Bu), XuiSceneNavigateBackToFirst(scene));
    EXPECT_EQ(XUI_E_FAIL, XuiScenePlayToTransition(scene));
    // The back scene was added as a child above, so it is not destroyed separately.
    XuiDestroyObject(scene);
}

TEST_F(XuiSceneTest, DragMessagesReachEveryDescendantOnce)
{
    _XUIOBJ* scene = Load("Plain.xui");
    _XUIOBJ* inner = Load("Plain.xui");
    XuiElementAddChild(scene, inner);
    // A handler on the way does not stop the others.
    mCtl->replies[XM_DRAG_DROP] = Reply{XUI_S_OK, true};
    for (uint32_t id : {uint32_t(XM_DRAG_ENTER), uint32_t(XM_DRAG_DROP)}) {
        g_log.clear();
        XUIMessage message;
        XuiMessage(&message, id);
        EXPECT_EQ(XUI_S_OK, XuiSendMessage(scene, &message));
        EXPECT_EQ(1, message.bHandled);
        // Sorting a copy leaves the order of delivery out of the check; only who was reached, and
        // how often, matters.
        std::vector<std::string> reached = g_log;
        std::sort(reached.begin(), reached.end());
        const std::string n = std::to_string(id);
        // The inner scene's controls too, and only once.
        EXPECT_EQ((std::vector<std::string>{"Ctl@Go:" + n, "Ctl@Go:" + n, "Ctl@Other:" + n, "Ctl@Other:" + n}),
                  reached);
    }
    XuiDestroyObject(scene);
}

}  // namespace
