// Action-script files and their run: parameters as stored, times, the run
// stack and the common script through the script manager.
#include "GE2D/Controller/SCDataManager.h"
#include "GE2D/Controller/ScriptController.h"
#include "GE2D/eDirection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <limits>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"
#include "ScratchDir.h"

namespace {

// Records the commands it translates; finishes none.
class RecordingTranslator : public IScriptCtrCmdTranslator {
public:
    bool SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override
    {
        moves.push_back(data.mCmdID);
        // Moves are offset by 100 and actions by 200, so a code read from the manager later shows
        // which callback filled it.
        out.mCode = 100 + data.mCmdID;
        return false;
    }
    bool SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override
    {
        actions.push_back(data.mCmdID);
        out.mCode = 200 + data.mCmdID;
        return false;
    }
    std::vector<int> moves;
    std::vector<int> actions;
};

// Copies the bytes out instead of casting the pointer, so the offset need not suit T's alignment.
// The offset counts bytes, and the caller must keep it within what was stored.
template <class T>
T at(const ScriptCtrData& data, int offset)
{
    T value;
    memcpy(&value, data.mParams.getBuffer() + offset, sizeof value);
    return value;
}

class ActionScript : public ::testing::Test {
protected:
    // mkdir makes one level at a time, so the parent folder comes first.
    void SetUp() override
    {
        mkdir(scratch.path("Data").c_str(), 0700);
        mkdir(scratch.path("Data/XActionScript").c_str(), 0700);
    }
    // Pads the number to three digits, so 2 becomes XAS002.xml, and wraps the groups in the root
    // element. The loader is given only the number, so a test must also make the scratch folder
    // its working folder.
    void write(int number, const std::string& groups)
    {
        char name[32];
        snprintf(name, sizeof name, "Data/XActionScript/XAS%03d.xml", number);
        worldtest::writeText(scratch.path(name), "<Script>" + groups + "</Script>");
    }

    scratch::ScratchDir scratch{"sbscript"};
};

TEST_F(ActionScript, ParametersAreStoredAsTheirTypesSay)
{
    // The last field is the number of bytes the parser should have stored. Missing floats are
    // filled with zero, so "1.5,2" as a Float3 still takes 12 bytes. An unknown direction stores
    // nothing, yet parsing succeeds.
    struct Case {
        const char* text;
        CtrCmdParamType type;
        std::vector<float> floats;
        int32_t integer;
        int written;
    } cases[] = {
        {"1.5,2", eCCPT_Float3, {1.5f, 2.0f, 0.0f}, 0, 12},
        {"3.25", eCCPT_Float, {3.25f}, 0, 4},
        {"1,2,3,4", eCCPT_Float4, {1, 2, 3, 4}, 0, 16},
        {"7", eCCPT_Int, {}, 7, 4},
        {"down", eCCPT_Direction, {}, 8, 4},
        {"sideways", eCCPT_Direction, {}, 0, 0},
        {"anything", eCCPT_None, {}, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptCtrData data;
        ASSERT_TRUE(SCDataManager::parseCommandParams(c.text, c.type, data)) << c.text;
        EXPECT_EQ(c.written, data.mParams.getCurPos()) << c.text;
        for (size_t i = 0; i < c.floats.size(); ++i)
            EXPECT_FLOAT_EQ(c.floats[i], at<float>(data, int(i * 4))) << c.text << " " << i;
        // Float cases were compared above, and a case with nothing written has no integer to read.
        if (c.floats.empty() && c.written) {
            EXPECT_EQ(c.integer, at<int32_t>(data, 0)) << c.text;
        }
    }
    ScriptCtrData text;
    // A string is stored as a four-byte mark, a four-byte length and then the text from byte 8.
    // The length counts the terminator, so "hello" gives 6.
    ASSERT_TRUE(SCDataManager::parseCommandParams("hello", eCCPT_String, text));
    EXPECT_EQ(0x53545230u, at<uint32_t>(text, 0));
    EXPECT_EQ(6u, at<uint32_t>(text, 4));
    EXPECT_STREQ("hello", text.mParams.getBuffer() + 8);
    // A text of 71 characters is too long and is the one parameter here that makes parsing fail.
    EXPECT_FALSE(SCDataManager::parseCommandParams(std::string(71, 'x').c_str(), eCCPT_String, text));

    // The lookup sets kind to 0 for a move, 1 for an action and -1 for an unknown name. An unknown
    // name still yields a record, so the result can be read without a null check.
    int kind = 0;
    EXPECT_EQ(eSCMC_WalkTo, SCDataManager::findCommandInfoByName("WalkTo", kind)->id);
    EXPECT_EQ(0, kind);
    EXPECT_EQ(eSCAC_Pick, SCDataManager::findCommandInfoByName("Pick", kind)->id);
    EXPECT_EQ(1, kind);
    EXPECT_STREQ("UnDefine", SCDataManager::findCommandInfoByName("Fly", kind)->name);
    EXPECT_EQ(-1, kind);
}

TEST_F(ActionScript, FilesLoadGroupsCommandsAndTimes)
{
    // The three groups cover an ignored third command, an unknown command and an overlong text. In
    // the last group the action stands before the move, which shows that the kind of a command,
    // not its position, chooses its slot.
    write(2, "<CommandGroup><Command Name=\"Walk\" Param=\"right\"/><Command Name=\"Wait\" StartTime=\"1.5\" "
             "Period=\"-1\" OverTime=\"-1\"/><Command Name=\"Jump\" Param=\"1,2\"/></CommandGroup>"
             "<Other><Command Name=\"Run\" Param=\"2.5\"/><Command Name=\"Fly\"/></Other>"
             "<CommandGroup><Command Name=\"Teaching\" Param=\"" +
                 std::string(71, 't') + "\"/><Command Name=\"WalkTo\" Param=\"1.5,2\"/></CommandGroup>");
    // Has to be in place before add, which finds the script relative to the working folder.
    worldtest::WorkingFolder folder(scratch.path());
    int handle = 0;
    const std::string text = traced([&] { handle = SCDataManager::instance().add(2); });
    ASSERT_NE(0, handle);
    EXPECT_EQ(1, countOf(text, "parsing action script error: unknown command name! [ Fly ]\n"));
    EXPECT_EQ(1, countOf(text, "must smaller than 70! [ Teaching ]\n"));
    // Adding a loaded script again gives the same handle, not a second copy.
    EXPECT_EQ(handle, SCDataManager::instance().add(2));
    ScriptCtrDataContainer* script = SCDataManager::instance().getContainer(2);
    ASSERT_NE(nullptr, script);
    ASSERT_EQ(3u, script->mGroups.size());
    const SCmdGroup& first = script->mGroups[0];
    // The third command of a group is not read.
    EXPECT_EQ(eSCMC_Walk, first.mMove.mCmdID);
    EXPECT_EQ(eDIR_Right, at<int32_t>(first.mMove, 0));
    EXPECT_EQ(eSCAC_Wait, first.mAction.mCmdID);
    EXPECT_FLOAT_EQ(1.5f, first.mAction.mStartTime);
    // A period or over time of -1 in the file is stored as the largest float, meaning no limit.
    EXPECT_EQ(std::numeric_limits<float>::max(), first.mAction.mPeriod);
    EXPECT_EQ(std::numeric_limits<float>::max(), first.mAction.mOverTime);
    // Any element after the first group is a group; numbers stay floats.
    EXPECT_EQ(eSCMC_Run, script->mGroups[1].mMove.mCmdID);
    EXPECT_FLOAT_EQ(2.5f, at<float>(script->mGroups[1].mMove, 0));
    // The unknown command was reported but did not spoil the group: its move is kept and the
    // action slot stays at 0.
    EXPECT_EQ(0, script->mGroups[1].mAction.mCmdID);
    EXPECT_EQ(eSCMC_WalkTo, script->mGroups[2].mMove.mCmdID);
    EXPECT_FLOAT_EQ(2.0f, at<float>(script->mGroups[2].mMove, 4));
    // The refused text leaves the action without parameters, while the rest of the group still
    // loads.
    EXPECT_EQ(0, script->mGroups[2].mAction.mParams.getCurPos());
    // One del for each of the two adds above; after both, the script is no longer found.
    SCDataManager::instance().del(handle);
    SCDataManager::instance().del(handle);
    EXPECT_EQ(nullptr, SCDataManager::instance().getContainer(2));

    // A script without any command group gives handle 0, the same as number 4, for which no file
    // was written.
    write(3, "<NoGroups/>");
    EXPECT_EQ(0, SCDataManager::instance().add(3));
    EXPECT_EQ(0, SCDataManager::instance().add(4));
}

TEST_F(ActionScript, TheRunStackStepsGroupsByTheirTimes)
{
    // Group 0 tests a delayed move beside a timed action, group 1 a wait without limits, and
    // groups 2 and 3 hold a single action with no times.
    write(5, "<CommandGroup><Command Name=\"Idle\" StartTime=\"1.5\" Period=\"0\" OverTime=\"9\"/>"
             "<Command Name=\"Stop\" Period=\"0.5\" OverTime=\"9\"/></CommandGroup>"
             "<CommandGroup><Command Name=\"Wait\" Period=\"-1\" OverTime=\"-1\"/></CommandGroup>"
             "<CommandGroup><Command Name=\"Stop\"/></CommandGroup>"
             "<CommandGroup><Command Name=\"Pick\"/></CommandGroup>");
    worldtest::WorkingFolder folder(scratch.path());
    ASSERT_NE(0, SCDataManager::instance().add(5));
    ScriptCtrDataContainer* script = SCDataManager::instance().getContainer(5);
    ASSERT_NE(nullptr, script);
    // Declared before the manager that keeps its address, so it is destroyed after it.
    RecordingTranslator translator;
    XCtrScriptManager manager(&translator);
    ASSERT_TRUE(manager.setSCDataContainer(script));

    // First 2, count 3 on four groups: groups 2 and 3, group 2 on top.
    manager.reloadSCmdGroupStack(2, 3);
    ASSERT_EQ(2u, manager.getStackSize());
    EXPECT_EQ(2, manager.getStack().back().mGroupIndex);
    // Each group without times ends in the step that runs it, so two steps use up the two groups
    // and the third finds the stack empty and returns false.
    EXPECT_TRUE(manager.update(0.1f));
    EXPECT_TRUE(manager.update(0.1f));
    EXPECT_FALSE(manager.update(0.1f));
    EXPECT_EQ((std::vector<int>{eSCAC_Stop, eSCAC_Pick}), translator.actions);

    // A count far beyond the script is cut to the four groups there are.
    manager.reloadSCmdGroupStack(0, 0x7fffffff);
    EXPECT_EQ(4u, manager.getStackSize());
    // Reloading replaces the stack instead of adding to it, which is why the stack can be empty
    // once this one group ends.
    manager.reloadSCmdGroupStack(0, 1);
    translator.moves.clear();
    // The move starts at 1.5 s: first translated in the step that begins
    // at 1.5 s, the 16th of 0.1 s.
    int firstMoveStep = 0;
    // Step n begins at (n - 1) * 0.1 s, so the limit of 20 steps leaves room past the expected
    // start. Each update must return true, including the one that ends the group.
    for (int step = 1; step <= 20 && !firstMoveStep; ++step) {
        ASSERT_TRUE(manager.update(0.1f));
        if (!translator.moves.empty())
            firstMoveStep = step;
    }
    EXPECT_EQ(16, firstMoveStep);
    // The translated command can still be read after its group has left the stack.
    EXPECT_EQ(eSCMC_Idle + 100, manager.mMoveCmd.mCode);
    // Its period of 0 ended it at once; the action's 0.5 s ended long ago.
    EXPECT_EQ(0u, manager.getStackSize());

    // A wait without limits never ends.
    manager.reloadSCmdGroupStack(1, 1);
    // Set by hand so that the clearing below has a flag to reset.
    manager.mExecuting = true;
    // 200 steps of 0.5 s make 100 s, and the group must still be on the stack.
    for (int step = 0; step < 200; ++step)
        ASSERT_TRUE(manager.update(0.5f));
    EXPECT_EQ(1u, manager.getStackSize());
    EXPECT_EQ(eSCAC_Wait + 200, manager.mActionCmd.mCode);
    // Clearing is what ends an unlimited wait; it also resets the flag, and the next update has
    // nothing to run.
    EXPECT_TRUE(manager.clearSCmdStack());
    EXPECT_FALSE(manager.mExecuting);
    EXPECT_FALSE(manager.update(0.5f));
}

} // namespace
