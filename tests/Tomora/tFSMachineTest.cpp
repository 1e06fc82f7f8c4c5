/*
 * Drives a state machine through scripted requests and steps, and compares the whole sequence of
 * callbacks with an expected list. The recording states and the recording machine append to one
 * shared log, so a missing, extra or misplaced call fails the case. A script adds states,
 * initialises the machine, asks for switches and then calls step, which is where a requested
 * switch is carried out. Values handed to a state on entry are of a type that counts its live
 * copies, so one that is not disposed shows up as a count above zero.
 */
#include "Tomora/tFSMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

enum TestId { T_A = 1, T_B = 2, T_C = 3, T_Unknown = 9 };
typedef tFSMState<TestId, int, void> State;
typedef tFSMachine<TestId, int, void> Machine;
typedef std::vector<std::string> Log;

const char* nameOf(TestId id) { return id == T_A ? "A" : id == T_B ? "B" : id == T_C ? "C" : "?"; }

// A value that counts its live copies, so that every stored enter value can
// be seen to be disposed.
struct Counted {
    // Shared by all tests in this program, so each test has to bring it back to zero or the next
    // one starts from a wrong count.
    static int live;
    int value = 0;
    Counted() { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    // Assignment replaces the value of an object that is already counted, so it must leave the
    // count alone.
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};
int Counted::live = 0;

// Writes every call into the log; what it does on exit, init and the
// transition check is set per case.
class RecState : public State {
public:
    // The log is held by reference and must outlive the state.
    RecState(TestId id, Log& log) : State(id), mLog(log) {}

    void onEnter() override
    {
        // The read succeeds only when a value is stored, so the log tells "enter B 5" from a plain
        // "enter B".
        Counted value;
        const bool has = getMachine()->getEnterParam().read(value);
        mLog.push_back(std::string("enter ") + nameOf(getId()) + (has ? " " + std::to_string(value.value) : ""));
    }
    void onExit() override
    {
        mLog.push_back(std::string("exit ") + nameOf(getId()));
        // Asks for another state while the machine is still leaving this one, which is how a
        // redirect in the middle of a switch is produced.
        if (redirect)
            getMachine()->switchTo(redirect);
    }
    void onUpdate(const int& ms) override
    {
        mLog.push_back(std::string("update ") + nameOf(getId()) + " " + std::to_string(ms));
    }
    bool onInit() override
    {
        mLog.push_back(std::string("init ") + nameOf(getId()));
        return initResult;
    }
    // Returning the state's own id means staying where it is.
    TestId checkTrans_impl() const override { return next ? next : getId(); }

    // The ids start at 1, which leaves zero free to mean "not set" here and in next.
    TestId redirect = TestId(0);
    TestId next = TestId(0);
    bool initResult = true;

private:
    Log& mLog;
};

class RecMachine : public Machine {
public:
    explicit RecMachine(Log& log) : mLog(log) {}
    // Logged apart from the states' updates, so the expected lists also fix that the machine's own
    // update comes first in a step.
    void onUpdate(const int& ms) override { mLog.push_back("machine " + std::to_string(ms)); }

private:
    Log& mLog;
};

// A machine with the states A, B and C; A is the lowest id and so becomes
// the default.
struct Fixture {
    // Declared before the machine because members are destroyed in reverse order: the machine and
    // the states still refer to the log while they go.
    Log log;
    RecMachine machine{log};
    // These pointers are only for reaching the states in a script. The machine takes ownership in
    // addState, so nothing here deletes them.
    RecState* a = new RecState(T_A, log);
    RecState* b = new RecState(T_B, log);
    RecState* c = new RecState(T_C, log);
    Fixture()
    {
        // Added out of id order, so that initialising A before B and choosing A as default cannot
        // come from the order of adding.
        machine.addState(c);
        machine.addState(a);
        machine.addState(b);
    }
    // Initialises the machine and forgets what that wrote.
    void ready()
    {
        EXPECT_TRUE(machine.onInit());
        // Drops the "init" lines, so the expected lists begin with the first step.
        log.clear();
    }
};

// The script makes its own checks while it runs; the log is compared with the expected list once
// it has returned.
struct Case {
    const char* name;
    std::function<void(Fixture&)> run;
    Log expected;
};

TEST(tFSMachineTest, StepsAndSwitches)
{
    const std::vector<Case> cases = {
        {"the first step enters the default and updates it",
         [](Fixture& f) {
             f.ready();
             f.machine.step(16);
             EXPECT_EQ(f.machine.getPreviousState(), nullptr);
             EXPECT_EQ(f.machine.getCurrentState(), f.a);
         },
         {"machine 16", "enter A", "update A 16"}},
        {"an unknown id is refused and the stored value kept",
         [](Fixture& f) {
             f.ready();
             // B is requested before any step, so the default A is never entered. The two refused
             // requests must leave both B and its 5 in place.
             EXPECT_TRUE(f.machine.switchToWithData(T_B, Counted(5)));
             EXPECT_FALSE(f.machine.switchToWithData(T_Unknown, Counted(7)));
             f.machine.switchTo(T_Unknown);
             f.machine.step(1);
         },
         {"machine 1", "enter B 5", "update B 1"}},
        {"of two requests the later wins",
         [](Fixture& f) {
             f.ready();
             f.machine.step(1);
             // Replaced before a step could carry it out, so B is neither entered nor left.
             f.machine.switchTo(T_B);
             f.machine.switchToWithData(T_C, Counted(3));
             f.machine.step(2);
             EXPECT_EQ(f.machine.getPreviousState(), f.a);
         },
         {"machine 1", "enter A", "update A 1", "machine 2", "exit A", "enter C 3", "update C 2"}},
        {"an onExit redirect is followed",
         [](Fixture& f) {
             f.ready();
             f.machine.step(1);
             // A's exit is already running for the switch to B when it asks for C. B never appears
             // in the log.
             f.a->redirect = T_C;
             f.machine.switchTo(T_B);
             f.machine.step(2);
         },
         {"machine 1", "enter A", "update A 1", "machine 2", "exit A", "enter C", "update C 2"}},
        {"switching to the current state re-enters it",
         [](Fixture& f) {
             f.ready();
             f.machine.step(1);
             f.machine.switchTo(T_A);
             f.machine.step(2);
             EXPECT_EQ(f.machine.getPreviousState(), f.a);
         },
         {"machine 1", "enter A", "update A 1", "machine 2", "exit A", "enter A", "update A 2"}},
        {"a transition to a known state happens at the next step",
         [](Fixture& f) {
             f.ready();
             // The check runs after A's update in step 1 and only makes B pending; B is entered in
             // step 2.
             f.a->next = T_B;
             f.machine.step(1);
             EXPECT_EQ(f.machine.getPendingState(), f.b);
             f.machine.step(2);
         },
         {"machine 1", "enter A", "update A 1", "machine 2", "exit A", "enter B", "update B 2"}},
        {"a transition to an unknown id is ignored",
         [](Fixture& f) {
             f.ready();
             f.a->next = T_Unknown;
             f.machine.step(1);
             f.machine.step(2);
             EXPECT_EQ(f.machine.getPendingState(), nullptr);
         },
         {"machine 1", "enter A", "update A 1", "machine 2", "update A 2"}},
        {"a failing onInit stops initialisation and chooses no default",
         [](Fixture& f) {
             // States are initialised in id order: A succeeds, B fails and C is not reached, hence
             // no "init C" in the log.
             f.b->initResult = false;
             EXPECT_FALSE(f.machine.onInit());
             EXPECT_EQ(f.machine.getDefaultState(), nullptr);
             f.machine.step(1);
             EXPECT_EQ(f.machine.getCurrentState(), nullptr);
         },
         {"init A", "init B", "machine 1"}},
        {"a set default is kept by onInit",
         [](Fixture& f) {
             // Without this call onInit would choose A. The refused id after it must not disturb
             // the choice.
             EXPECT_TRUE(f.machine.setDefaultState(T_C));
             EXPECT_FALSE(f.machine.setDefaultState(T_Unknown));
             f.ready();
             f.machine.step(1);
         },
         {"machine 1", "enter C", "update C 1"}},
        {"a value stored with a plain switch stays for the switch after",
         [](Fixture& f) {
             f.ready();
             // Stored without a request. The plain switch does not clear it, so B reads 8;
             // entering B uses it up, and C then finds nothing.
             f.machine.getEnterParam().assign(Counted(8));
             f.machine.switchTo(T_B);
             f.machine.step(1);
             f.machine.switchTo(T_C);
             f.machine.step(2);
         },
         {"machine 1", "enter B 8", "update B 1", "machine 2", "exit B", "enter C", "update C 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends the fixture before the live count is checked, so values still
            // stored in the machine are disposed by then.
            Fixture f;
            c.run(f);
            EXPECT_EQ(f.log, c.expected);
        }
        EXPECT_EQ(Counted::live, 0);
    }
}

TEST(tFSMachineTest, WithoutStatesOnlyTheMachineRuns)
{
    Log log;
    RecMachine machine(log);
    EXPECT_TRUE(machine.onInit());
    EXPECT_FALSE(machine.switchToWithData(T_A, Counted(1)));
    machine.step(5);
    machine.onRender();
    EXPECT_EQ(log, Log({"machine 5"}));
    // The machine still exists here, so zero means that the refused value was not kept.
    EXPECT_EQ(Counted::live, 0);
}

TEST(tFSMachineTest, AddStateRefusesATakenId)
{
    Log log;
    RecMachine machine(log);
    RecState* first = new RecState(T_A, log);
    EXPECT_TRUE(machine.addState(first));
    EXPECT_EQ(first->getMachine(), &machine);
    // The second state of the same id is destroyed (LeakSanitizer sees it).
    EXPECT_FALSE(machine.addState(new RecState(T_A, log)));
    EXPECT_FALSE(machine.addState(nullptr));
    // The first state keeps its place; a refused one does not replace it.
    EXPECT_EQ(machine.getState(T_A), first);
    EXPECT_EQ(machine.getStates().size(), 1u);
}

TEST(tFSMachineTest, EnterValuesAreAlwaysDisposed)
{
    {
        Log log;
        RecMachine machine(log);
        machine.addState(new RecState(T_A, log));
        machine.addState(new RecState(T_B, log));
        // Replaced before any step, then left stored when the machine ends.
        machine.switchToWithData(T_A, Counted(1));
        machine.switchToWithData(T_B, Counted(2));
        // One and not two: storing the second value disposed the first.
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);

    // A record that never held a value ends without calling a handler.
    { StateEnterParam empty; }
    StateEnterParam param;
    param.assign(Counted(4));
    Counted out(0);
    EXPECT_TRUE(param.read(out));
    EXPECT_EQ(out.value, 4);
    // A value of another size is not copied out.
    double other = 1.5;
    EXPECT_FALSE(param.read(other));
    EXPECT_EQ(other, 1.5);
    param.clear();
    EXPECT_FALSE(param.read(out));
    // Both pointers are reset, so no later clean-up can dispose the same value twice.
    EXPECT_EQ(param.value, nullptr);
    EXPECT_EQ(param.destroy, nullptr);
}

TEST(tFSMachineTest, DestroyAndRenderReachTheStates)
{
    struct Counting : State {
        explicit Counting(TestId id, int& renders, int& destroys) : State(id), r(renders), d(destroys) {}
        void onRender() override { ++r; }
        void onDestroy() override { ++d; }
        int& r;
        int& d;
    };
    // The counters are declared before the machine because its states hold references to them.
    int renders = 0;
    int destroys = 0;
    Machine machine;
    machine.addState(new Counting(T_A, renders, destroys));
    machine.addState(new Counting(T_B, renders, destroys));
    machine.onRender();
    // No state is current before the first step, so there is nothing to render.
    EXPECT_EQ(renders, 0);
    machine.onInit();
    machine.step(0);
    machine.onRender();
    machine.onDestroy();
    // Only the current state A is rendered, but onDestroy reaches B as well, although it was never
    // entered.
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(destroys, 2);
}

} // namespace
