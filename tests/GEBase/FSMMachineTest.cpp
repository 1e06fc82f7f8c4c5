/*
 * Drives FSMMachine with states that write their calls as "id:event" into a shared log, then
 * compares the whole log, so the order of the calls counts as well as their number. The first
 * update enters the default state; later ones ask the current state for a successor before
 * updating whichever state is then current. The machine owns the states it takes, hence the plain
 * new without a delete. Each log is declared before its machine, so it outlives the states that
 * hold a reference to it.
 */
#include "GEBase/FSMMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A state that records its calls and returns a chosen successor id.
class RecordingState : public FSMState {
public:
    RecordingState(int id, std::vector<std::string>& log, int next) : FSMState(id), mLog(log), mNext(next) {}
    void enter() override { record("enter"); }
    void exit() override { record("exit"); }
    void update(float) override { record("update"); }
    int checkTransitions(float) override
    {
        record("check");
        return mNext;
    }
    void setNext(int next) { mNext = next; }

private:
    void record(const char* what) { mLog.push_back(std::to_string(mId) + ":" + what); }
    std::vector<std::string>& mLog;
    int mNext;
};

// A state that keeps the default checkTransitions (which returns 0).
class PlainState : public FSMState {
public:
    PlainState(int id, std::vector<std::string>& log) : FSMState(id), mLog(log) {}
    void enter() override { mLog.push_back(std::to_string(mId) + ":enter"); }
    void exit() override { mLog.push_back(std::to_string(mId) + ":exit"); }

private:
    std::vector<std::string>& mLog;
};

using Log = std::vector<std::string>;
}  // namespace

TEST(FSMMachine, FirstUpdateEntersTheDefaultStateAndRunsItInTheSameFrame)
{
    Log log;
    FSMMachine m(100);
    auto* a = new RecordingState(1, log, 2);
    m.addState(a);
    m.addState(new RecordingState(2, log, 2));
    m.setDefaultState(a);

    m.update(0.1f);
    EXPECT_EQ(log, (Log{"1:enter", "1:check", "1:update"}));
    EXPECT_EQ(m.getCurrentState(), a);

    // The choice made in the first frame is not used; the second frame asks again.
    log.clear();
    // State 1 answers 2, so it exits, and state 2 is entered and updated in the same frame without
    // being asked for its own successor.
    m.update(0.1f);
    EXPECT_EQ(log, (Log{"1:check", "1:exit", "2:enter", "2:update"}));
    EXPECT_EQ(m.getCurrentState()->getId(), 2);
    EXPECT_EQ(m.getPreviousState(), a);
}

TEST(FSMMachine, WhenAStateDoesNotHandOver)
{
    struct Case {
        int id;
        int next;
        const char* why;
    };
    // In the second case state 2 does exist, so only the id of the asking state holds it back; in
    // the third no state 7 was added.
    const Case cases[] = {
        {1, 1, "returns its own id"},
        {-1, 2, "id -1 never hands over"},
        {1, 7, "unknown target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Log log;
        FSMMachine m(100);
        auto* s = new RecordingState(c.id, log, c.next);
        m.addState(s);
        m.addState(new RecordingState(2, log, 2));
        m.setDefaultState(s);
        m.update(0.0f);
        // Drops the entry frame, whose answer is not followed anyway; the two frames after it show
        // that the state goes on being asked and updated.
        log.clear();
        m.update(0.0f);
        m.update(0.0f);
        std::string check = std::to_string(c.id) + ":check";
        std::string update = std::to_string(c.id) + ":update";
        EXPECT_EQ(log, (Log{check, update, check, update}));
        EXPECT_EQ(m.getCurrentState(), s);
    }
}

TEST(FSMMachine, DefaultCheckTransitionsGoesToStateZero)
{
    Log log;
    FSMMachine m(100);
    auto* plain = new PlainState(3, log);
    m.addState(plain);
    m.addState(new PlainState(0, log));
    m.setDefaultState(plain);
    m.update(0.0f);
    // The first frame enters 3 and ignores the 0 it returns; this one follows it. PlainState logs
    // no updates, so only the exit and the entries show.
    m.update(0.0f);
    EXPECT_EQ(log, (Log{"3:enter", "3:exit", "0:enter"}));
    EXPECT_EQ(m.getCurrentState()->getId(), 0);
}

TEST(FSMMachine, EmptyMachineAndMachineWithoutDefaultDoNothing)
{
    FSMMachine empty(1);
    empty.update(0.0f);
    EXPECT_EQ(empty.getCurrentState(), nullptr);

    Log log;
    FSMMachine noDefault(1);
    noDefault.addState(new RecordingState(1, log, 1));
    noDefault.update(0.0f);
    // The machine does not fall back on the one state it holds.
    EXPECT_EQ(noDefault.getCurrentState(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(FSMMachine, AddStateKeepsTheFirstStateOfAnId)
{
    Log log;
    FSMMachine m(100);
    auto* first = new RecordingState(1, log, 1);
    RecordingState second(1, log, 1);  // not taken, so not owned by the machine
    m.addState(first);
    // Taking this one would make the machine own an object on the stack.
    m.addState(&second);
    m.addState(nullptr);
    EXPECT_TRUE(m.switchState(1));
    EXPECT_EQ(m.getCurrentState(), first);
}

TEST(FSMMachine, SwitchStateAndTransitionState)
{
    Log log;
    FSMMachine m(100);
    m.addState(new RecordingState(1, log, 1));
    m.addState(new RecordingState(2, log, 2));

    EXPECT_FALSE(m.switchState(9));
    EXPECT_FALSE(m.transitionState(9));
    EXPECT_TRUE(m.transitionState(2));  // only chooses, changes nothing yet
    EXPECT_EQ(m.getCurrentState(), nullptr);

    // With no current state the named state just becomes current.
    EXPECT_TRUE(m.switchState(1));
    EXPECT_TRUE(log.empty());
    // Switching to the state that is already current succeeds without an exit or enter.
    EXPECT_TRUE(m.switchState(1));
    EXPECT_TRUE(log.empty());

    // Between two different states both calls happen at once, without waiting for an update.
    EXPECT_TRUE(m.switchState(2));
    EXPECT_EQ(log, (Log{"1:exit", "2:enter"}));
    EXPECT_EQ(m.getPreviousState()->getId(), 1);
}

TEST(FSMMachine, ResetEntersTheDefaultAgainWithoutExit)
{
    Log log;
    FSMMachine m(100);
    auto* a = new RecordingState(1, log, 1);
    m.addState(a);
    m.addState(new RecordingState(2, log, 2));
    m.setDefaultState(a);
    // State 2 becomes current without a log entry because nothing was current before, so an exit
    // made by the reset would stand first in the log.
    m.switchState(2);
    m.reset();
    EXPECT_EQ(m.getCurrentState(), nullptr);
    m.update(0.0f);
    EXPECT_EQ(log, (Log{"1:enter", "1:check", "1:update"}));
}

TEST(FSMMachine, MachinesNest)
{
    Log log;
    FSMMachine outer(100);
    // A machine is itself a state, so the outer one can own it and run it as its default.
    auto* inner = new FSMMachine(1);
    auto* leaf = new RecordingState(5, log, 5);
    inner->addState(leaf);
    inner->setDefaultState(leaf);
    outer.addState(inner);
    outer.setDefaultState(inner);
    // One outer update passes through both levels: the leaf is entered, asked and updated in that
    // same frame.
    outer.update(0.0f);
    EXPECT_EQ(log, (Log{"5:enter", "5:check", "5:update"}));
}
