/*
 * Drives StateMachine through its direct, prompt and forced requests, its timers and its Lua
 * binding. A request passes through the checks of its kind, may consult the owner's rules, and on
 * success notifies them of the exit and then of the entry. The Rules class here plays that owner:
 * it refuses listed pairs and logs the notifications, so a test can compare results, state and
 * log. Updates advance the timer and clear the just changed flag, so their place between requests
 * matters.
 */
#include "GEBase/StateMachine.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
using Log = std::vector<std::string>;

// Owner rules: refuses the listed (from, to) pairs and records notifications.
class Rules : public ITransationInfo {
public:
    // Approves whatever is not listed in denied. A change of the parameter alone is asked as a
    // pair of equal states, so (5, 5) can be refused as well.
    bool getStateTransitionInfo(unsigned from, unsigned to) override
    {
        ++asked;
        return denied.count(std::make_pair(from, to)) == 0;
    }
    void onStateExit(unsigned state, unsigned param) override
    {
        log.push_back("exit " + std::to_string(state) + "," + std::to_string(param));
    }
    void onStateEnter(unsigned state, unsigned param) override
    {
        log.push_back("enter " + std::to_string(state) + "," + std::to_string(param));
    }

    std::set<std::pair<unsigned, unsigned>> denied;
    int asked = 0;
    Log log;
};

using Request = bool (StateMachine::*)(unsigned, unsigned, float, unsigned, unsigned, float);

// rules is declared before sm because sm takes its address, and so it also outlives sm.
struct StateMachineRules : ::testing::Test {
    Rules rules;
    StateMachine sm{&rules};

    // Puts the machine in (state, param) with no flags set.
    void startIn(unsigned state, unsigned param, float duration = 0.0f)
    {
        // Forced, so neither the rules nor a timer can stop it. It still fails if the machine is
        // already in that very pair, so reset first when reusing a machine. The follow-up is state
        // 8 with parameter 3.
        ASSERT_TRUE(sm.setStateForce(state, param, duration, 8, 3, 0.0f));
        if (duration == 0.0f) {
            // Clears the just changed flag. A timed start leaves the flag set, and the caller has
            // to run an update of its own.
            sm.updateMachine(0.0f);
        }
        rules.log.clear();
        rules.asked = 0;
    }
};
}  // namespace

// Acceptance and the flag are separate results: asking for the current state with another
// parameter raises the flag even when the request is refused. For example, setState2(5, 2) in (5,
// 1) returns false and leaves the parameter at 1, yet isStateJustChanged() turns true. The
// variants ending in 2 compare the state alone, so a new parameter is not enough for them to
// change anything.
TEST_F(StateMachineRules, RequestTable)
{
    struct Case {
        const char* name;
        Request request;
        bool timedRunning;  // the machine is in a timed state (5, 1)
        bool rulesRefuse;   // the rules refuse 5 -> the requested state
        unsigned state;
        unsigned param;
        bool accepted;
        bool justChanged;
    };
    const Request set = &StateMachine::setState;
    const Request prompt = &StateMachine::setStatePromptly;
    const Request force = &StateMachine::setStateForce;
    const Request set2 = &StateMachine::setState2;
    const Request prompt2 = &StateMachine::setStatePromptly2;
    const Request force2 = &StateMachine::setStateForce2;
    const Case cases[] = {
        {"setState same pair", set, false, false, 5, 1, false, false},
        {"setState other state", set, false, false, 6, 0, true, true},
        {"setState same state, other param", set, false, false, 5, 2, true, true},
        {"setState refused by rules", set, false, true, 6, 0, false, false},
        {"setState same state refused by rules", set, false, true, 5, 2, false, true},
        {"setState while timed", set, true, false, 6, 0, false, false},
        {"setState same state while timed", set, true, false, 5, 2, false, true},
        {"setStatePromptly while timed", prompt, true, false, 6, 0, true, true},
        {"setStatePromptly refused by rules", prompt, false, true, 6, 0, false, false},
        {"setStatePromptly same pair", prompt, false, false, 5, 1, false, false},
        {"setStateForce despite rules and timer", force, true, true, 6, 0, true, true},
        {"setStateForce same state, other param", force, false, true, 5, 2, true, true},
        {"setStateForce same pair", force, false, false, 5, 1, false, false},
        {"setState2 same state, other param", set2, false, false, 5, 2, false, true},
        {"setState2 same pair", set2, false, false, 5, 1, false, false},
        {"setState2 other state", set2, false, false, 6, 0, true, true},
        {"setState2 while timed", set2, true, false, 6, 0, false, false},
        {"setState2 refused by rules", set2, false, true, 6, 0, false, false},
        {"setStatePromptly2 while timed", prompt2, true, false, 6, 0, true, true},
        {"setStatePromptly2 same state", prompt2, false, false, 5, 9, false, true},
        {"setStatePromptly2 refused by rules", prompt2, false, true, 6, 0, false, false},
        {"setStateForce2 despite rules", force2, false, true, 6, 0, true, true},
        {"setStateForce2 same state", force2, false, false, 5, 9, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.denied.clear();
        // Without the reset, a machine left in (5, 1) by a refused case would reject the same pair
        // in startIn().
        sm.resetMachine();
        startIn(5, 1, c.timedRunning ? 2.0f : 0.0f);
        sm.updateMachine(0.0f);  // clears just changed; a timed state keeps running
        ASSERT_EQ(sm.isStateInTransition(), c.timedRunning);
        if (c.rulesRefuse) {
            // Added only once the machine is in state 5, so the refusal meets the request under
            // test.
            rules.denied.insert(std::make_pair(5u, c.state));
        }

        // The request carries no duration, so an accepted one also ends a timer that was running,
        // as the transition check below confirms.
        EXPECT_EQ((sm.*c.request)(c.state, c.param, 0.0f, 0, 0, 0.0f), c.accepted);
        EXPECT_EQ(sm.isStateJustChanged(), c.justChanged);
        if (c.accepted) {
            EXPECT_EQ(sm.getCurrentState(), c.state);
            EXPECT_EQ(sm.getCurrentStateParam(), c.param);
            // Holds for a change of the parameter alone too: from (5, 1) to (5, 2) both the last
            // and the current state are 5.
            EXPECT_EQ(sm.getLastState(), 5u);
            EXPECT_FALSE(sm.isStateInTransition());
            EXPECT_EQ(rules.log, (Log{"exit 5,1", "enter " + std::to_string(c.state) + "," + std::to_string(c.param)}));
        } else {
            EXPECT_EQ(sm.getCurrentState(), 5u);
            EXPECT_EQ(sm.getCurrentStateParam(), 1u);
            EXPECT_TRUE(rules.log.empty());
        }
    }
}

TEST_F(StateMachineRules, TimedHandOverToTheFollowUpState)
{
    startIn(4, 0);
    // Stays in (7, 0) for 2.0 seconds and then goes to (8, 3), which has no timer because the last
    // argument is 0.
    ASSERT_TRUE(sm.setState(7, 0, 2.0f, 8, 3, 0.0f));
    EXPECT_EQ(rules.log, (Log{"exit 4,0", "enter 7,0"}));
    EXPECT_TRUE(sm.isStateJustChanged());
    EXPECT_TRUE(sm.isStateInTransition());
    rules.log.clear();

    EXPECT_FALSE(sm.updateMachine(0.5f));
    EXPECT_FALSE(sm.isStateJustChanged());
    EXPECT_FALSE(sm.updateMachine(1.0f));
    EXPECT_TRUE(rules.log.empty());
    // The return value tells that this update made the hand-over. The steps 0.5, 1.0 and 0.5 are
    // exact in binary, so the sum reaches 2.0 without rounding.
    EXPECT_TRUE(sm.updateMachine(0.5f));  // 2.0 s in all
    EXPECT_EQ(rules.log, (Log{"exit 7,0", "enter 8,3"}));
    EXPECT_EQ(sm.getCurrentState(), 8u);
    EXPECT_EQ(sm.getCurrentStateParam(), 3u);
    EXPECT_EQ(sm.getLastState(), 7u);
    EXPECT_FALSE(sm.isStateJustChanged());  // a timed hand-over is not a change request
    EXPECT_FALSE(sm.isStateInTransition());
    EXPECT_FALSE(sm.updateMachine(5.0f));
    // An update without a hand-over moves the last state up to the current one, so the 7 can be
    // read only until the next update.
    EXPECT_EQ(sm.getLastState(), 8u);
}

TEST_F(StateMachineRules, TimedFollowUpHandsOverToStateZero)
{
    startIn(4, 0);
    // The last argument times the follow-up: after 1.0 second in state 7 the machine stays 0.5
    // seconds in (8, 3). A timed follow-up has no successor of its own and falls back to (0, 0).
    ASSERT_TRUE(sm.setState(7, 1, 1.0f, 8, 3, 0.5f));
    EXPECT_TRUE(sm.updateMachine(1.0f));
    EXPECT_EQ(sm.getCurrentState(), 8u);
    EXPECT_TRUE(sm.isStateInTransition());
    EXPECT_FALSE(sm.updateMachine(0.25f));
    EXPECT_TRUE(sm.updateMachine(0.25f));
    EXPECT_EQ(sm.getCurrentState(), 0u);
    EXPECT_EQ(sm.getCurrentStateParam(), 0u);
    EXPECT_FALSE(sm.isStateInTransition());
    EXPECT_EQ(rules.log, (Log{"exit 4,0", "enter 7,1", "exit 7,1", "enter 8,3", "exit 8,3", "enter 0,0"}));
}

TEST_F(StateMachineRules, PromptRequestEndsATimedState)
{
    startIn(4, 0);
    ASSERT_TRUE(sm.setState(7, 0, 2.0f, 8, 3, 0.0f));
    EXPECT_FALSE(sm.setState(9, 0, 0.0f, 0, 0, 0.0f));
    // The prompt request ignores the timer and also drops the pending follow-up: 5 more seconds do
    // not bring state 8.
    EXPECT_TRUE(sm.setStatePromptly(9, 0, 0.0f, 0, 0, 0.0f));
    EXPECT_FALSE(sm.isStateInTransition());
    EXPECT_FALSE(sm.updateMachine(5.0f));
    EXPECT_EQ(sm.getCurrentState(), 9u);
}

TEST_F(StateMachineRules, AskingOperations)
{
    startIn(5, 1);
    rules.denied.insert(std::make_pair(5u, 6u));
    EXPECT_FALSE(sm.canBeSet(5, 1));
    EXPECT_TRUE(sm.canBeSet(5, 2));
    EXPECT_FALSE(sm.canBeSet(6, 0));
    EXPECT_TRUE(sm.canBeSet(7, 0));
    EXPECT_FALSE(sm.canBeSetPromptly(5, 1));
    EXPECT_TRUE(sm.canBeSetPromptly(5, 2));
    // Takes no parameter: the current state is refused outright, whereas canBeSetPromptly(5, 2)
    // above is accepted.
    EXPECT_FALSE(sm.canBeSetPromptly2(5));
    EXPECT_FALSE(sm.canBeSetPromptly2(6));
    EXPECT_TRUE(sm.canBeSetPromptly2(7));

    ASSERT_TRUE(sm.setStateForce(7, 0, 1.0f, 0, 0, 0.0f));
    EXPECT_FALSE(sm.canBeSet(8, 0));  // a timed state is running
    EXPECT_TRUE(sm.canBeSetPromptly(8, 0));
    // The two entries come from the forced change, exit 5,1 and enter 7,0.
    EXPECT_TRUE(rules.log.size() == 2u);  // asking notifies nothing
}

TEST_F(StateMachineRules, ResetAndClearLastState)
{
    startIn(4, 0);
    ASSERT_TRUE(sm.setState(7, 2, 3.0f, 8, 3, 1.0f));
    EXPECT_EQ(sm.getLastState(), 4u);
    // Sets the last state to the current one, not to 0.
    sm.clearLastState();
    EXPECT_EQ(sm.getLastState(), 7u);

    sm.resetMachine();
    EXPECT_EQ(sm.getCurrentState(), 0u);
    EXPECT_EQ(sm.getCurrentStateParam(), 0u);
    EXPECT_EQ(sm.getLastState(), 0u);
    EXPECT_FALSE(sm.isStateJustChanged());
    EXPECT_FALSE(sm.isStateInTransition());
    // The reset also dropped the 3 second timer; otherwise this update would hand over to state 8.
    EXPECT_FALSE(sm.updateMachine(10.0f));
    // The rules stay after a reset.
    rules.denied.insert(std::make_pair(0u, 1u));
    EXPECT_FALSE(sm.setState(1, 0, 0.0f, 0, 0, 0.0f));
}

TEST(StateMachine, WithoutRulesEveryChangeIsApproved)
{
    StateMachine sm;
    EXPECT_TRUE(sm.canBeSet(3, 0));
    EXPECT_TRUE(sm.setState(3, 1, 0.5f, 4, 2, 0.0f));
    // Without rules the timer still counts: state 3 is running for 0.5 seconds, so the prompt
    // variant is used to leave it.
    EXPECT_TRUE(sm.setStatePromptly2(5, 0, 0.0f, 0, 0, 0.0f));
    EXPECT_EQ(sm.getCurrentState(), 5u);
    // The pair already set is refused even when no rules are attached.
    EXPECT_FALSE(sm.setState(5, 0, 0.0f, 0, 0, 0.0f));
}

// A script drives a machine handed to it by the owner.
TEST(StateMachine, ScriptsCallTheBoundMethods)
{
    ASSERT_EQ(crim::cmInit(), 0);
    lua_State* L = crim::_internal::_current_lua_context();
    // Makes the methods known to Lua, so it comes after cmInit() and before the script calls them.
    StateMachine::InitializeHook();

    Rules rules;
    rules.denied.insert(std::make_pair(3u, 9u));
    StateMachine sm(&rules);
    // The script gets a pointer to a local object, so sm has to stay alive for as long as Lua may
    // use the global.
    lua_tinker::push<StateMachine*>(L, &sm);
    lua_setglobal(L, "machine");
    // Goes from 0 to (3, 1), asks for the same pair again, forces its way to 9 although 3 to 9 is
    // denied, and leaves the timed 9 promptly for 7. The results stay in Lua globals for the
    // checks below.
    lua_tinker::dostring(L,
                         "before = machine:isStateJustChanged()\n"
                         "ok = machine:setState(3, 1, 0, 0, 0, 0)\n"
                         "changed = machine:isStateJustChanged()\n"
                         "again = machine:setState(3, 1, 0, 0, 0, 0)\n"
                         "refused = machine:canBeSet(9, 0)\n"
                         "forced = machine:setStateForce(9, 2, 1.5, 4, 5, 0)\n"
                         "state, param, last = machine:getCurrentState(), machine:getCurrentStateParam(), "
                         "machine:getLastState()\n"
                         "timed = machine:isStateInTransition()\n"
                         "prompt = machine:canBeSetPromptly(7, 0)\n"
                         "promptly = machine:setStatePromptly(7, 0, 0, 0, 0, 0)\n");

    // Turns a Lua global into text. Numbers are cut to whole ones, so 9.0 reads "9", and other
    // types give their type name, so an unset global shows up as "nil". The pop keeps the Lua
    // stack level.
    auto global = [L](const char* name) {
        lua_getglobal(L, name);
        std::string text = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                           : lua_isnumber(L, -1) ? std::to_string(static_cast<long>(lua_tonumber(L, -1)))
                                                 : luaL_typename(L, -1);
        lua_pop(L, 1);
        return text;
    };
    EXPECT_EQ(global("before"), "false");
    EXPECT_EQ(global("ok"), "true");
    EXPECT_EQ(global("changed"), "true");
    EXPECT_EQ(global("again"), "false");
    EXPECT_EQ(global("refused"), "false");
    EXPECT_EQ(global("forced"), "true");
    EXPECT_EQ(global("state"), "9");
    EXPECT_EQ(global("param"), "2");
    EXPECT_EQ(global("last"), "3");
    EXPECT_EQ(global("timed"), "true");
    EXPECT_EQ(global("prompt"), "true");
    EXPECT_EQ(global("promptly"), "true");
    EXPECT_EQ(sm.getCurrentState(), 7u);
    // Three accepted changes, to 3, 9 and 7, with one exit and one entry each.
    EXPECT_EQ(rules.log.size(), 6u);

    EXPECT_EQ(crim::cmUninit(), 0);
}
