/*
 * Checks when timers fire as the clock is advanced by hand, and what happens when handlers change
 * timers during a run. Run passes a time step to XuiTimersRun; timer messages reach Record, which
 * logs them as text such as "a:1" and then calls the optional s_onFire hook. Run returns the log
 * of that step alone, so a test compares firings and their order in one expression. The log and
 * the hook are static because the message callback is a plain function, and SetUp resets them
 * between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiTestSupport.h"
#include "xui/Core/XuiTimer.h"

using namespace xuitest;

namespace {

class XuiTimerTest : public XuiRuntimeTest {
protected:
    void SetUp() override
    {
        XuiRuntimeTest::SetUp();
        mTick = Probe("Tick");
        mTick->onMessage = &Record;
        // Statics outlive the fixture object, so a hook left set by one test would otherwise run
        // in the next.
        s_fired.clear();
        s_onFire = nullptr;
    }

    static void Record(_XUIOBJ* hObj, XUIMessage* message)
    {
        if (message->dwMessage != XM_TIMER)
            return;
        uint32_t id = static_cast<XUIMessageTimer*>(message->pvData)->nId;
        // Logged before the hook runs, so the entry stands even when the hook kills or sets
        // timers.
        s_fired.push_back(std::string(Xui::XuiObjectId(hObj)) + ":" + std::to_string(id));
        if (s_onFire)
            s_onFire(hObj, id);
    }

    std::vector<std::string> Run(int32_t ms)
    {
        s_fired.clear();
        EXPECT_EQ(XUI_S_OK, XuiTimersRun(ms));
        return s_fired;
    }

    ProbeClass* mTick = nullptr;
    static inline std::vector<std::string> s_fired;
    static inline void (*s_onFire)(_XUIOBJ*, uint32_t) = nullptr;
};

using Fired = std::vector<std::string>;

TEST_F(XuiTimerTest, FiresOncePerRunAndDropsTheRest)
{
    _XUIOBJ* a = Create("Tick", "a");
    ASSERT_EQ(XUI_S_OK, XuiSetTimer(a, 1, 100));
    // A second timer under the same object and id is refused and the first keeps its period: with
    // a period of 5 it would fire in the very first 30 ms frame below.
    EXPECT_EQ(XUI_E_FAIL, XuiSetTimer(a, 1, 5));
    // 30 ms frames: fires on every fourth frame.
    std::vector<size_t> fires;
    for (int frame = 1; frame <= 8; ++frame)
        fires.push_back(Run(30).size());
    // Four frames make 120 ms, past the period of 100. The extra 20 ms are dropped; if they were
    // carried over, the second firing would come at 210 ms, in frame 7 instead of 8.
    EXPECT_EQ((std::vector<size_t>{0, 0, 0, 1, 0, 0, 0, 1}), fires);
    // One long run still fires once.
    EXPECT_EQ(Fired{"a:1"}, Run(1000));
    // The 900 ms left over from the long run are gone as well, so 30 ms is not enough to fire.
    EXPECT_EQ(Fired{}, Run(30));
    EXPECT_EQ(XUI_S_OK, XuiKillTimer(a, 1));
    EXPECT_EQ(XUI_E_FAIL, XuiKillTimer(a, 1));
}

TEST_F(XuiTimerTest, PeriodZeroOrLessFiresEveryRun)
{
    _XUIOBJ* a = Create("Tick", "a");
    XuiSetTimer(a, 7, 0);
    XuiSetTimer(a, 8, -5);
    EXPECT_EQ((Fired{"a:7", "a:8"}), Run(0));
    EXPECT_EQ((Fired{"a:7", "a:8"}), Run(16));
}

TEST_F(XuiTimerTest, KillGoesThroughTheSettingPartWhileKillAllTakesAnyPart)
{
    _XUIOBJ* a = Create("Tick", "a");
    _XUIOBJ* inner = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiGetBaseObject(a, &inner));
    ASSERT_NE(nullptr, inner);
    ASSERT_EQ(XUI_S_OK, XuiSetTimer(a, 5, 10));
    // The inner part is a different handle of the same element, and the failed kill leaves the
    // timer running, as the next run shows.
    EXPECT_EQ(XUI_E_FAIL, XuiKillTimer(inner, 5));
    EXPECT_EQ(Fired{"a:5"}, Run(10));
    EXPECT_EQ(XUI_S_OK, Xui::XuiKillAllTimer(inner));
    EXPECT_EQ(Fired{}, Run(10));
    EXPECT_EQ(XUI_E_FAIL, Xui::XuiKillAllTimer(nullptr));
}

TEST_F(XuiTimerTest, HandlerKillsTimerDueInTheSameRun)
{
    _XUIOBJ* a = Create("Tick", "a");
    _XUIOBJ* b = Create("Tick", "b");
    XuiSetTimer(a, 1, 10);
    XuiSetTimer(a, 2, 10);
    XuiSetTimer(b, 3, 10);
    s_onFire = [](_XUIOBJ* hObj, uint32_t id) {
        if (id == 1)
            XuiKillTimer(hObj, 2);
    };
    Fired fired = Run(10);
    // All three timers are due, but a:1 kills a:2 before its turn, leaving a:1 and b:3.
    EXPECT_EQ(2u, fired.size());
    EXPECT_EQ(0, std::count(fired.begin(), fired.end(), "a:2"));
}

TEST_F(XuiTimerTest, TimerSetInARunStartsCountingAtTheNext)
{
    _XUIOBJ* a = Create("Tick", "a");
    XuiSetTimer(a, 1, 10);
    s_onFire = [](_XUIOBJ* hObj, uint32_t id) {
        if (id == 1)
            XuiSetTimer(hObj, 9, 0);
    };
    // Timer 9 has period zero and would be due at once, yet it stays out of the run whose handler
    // set it.
    EXPECT_EQ(Fired{"a:1"}, Run(10));
    s_onFire = nullptr;
    EXPECT_EQ((Fired{"a:1", "a:9"}), Run(10));
}

// A timer due in the run, killed and set again under its key by an earlier
// handler (as when an object is destroyed and a new one made at its
// address), is a new timer: it does not fire in the run that set it.
TEST_F(XuiTimerTest, TimerKilledAndSetAgainInARunWaitsForTheNext)
{
    _XUIOBJ* a = Create("Tick", "a");
    _XUIOBJ* b = Create("Tick", "b");
    XuiSetTimer(a, 1, 0);
    XuiSetTimer(b, 3, 0);
    // Static because a lambda that converts to a plain function pointer cannot capture b.
    static _XUIOBJ* s_b = nullptr;
    s_b = b;
    s_onFire = [](_XUIOBJ*, uint32_t id) {
        if (id == 1) {
            XuiKillTimer(s_b, 3);
            XuiSetTimer(s_b, 3, 0);
        }
    };
    EXPECT_EQ(Fired{"a:1"}, Run(10));
    s_onFire = nullptr;
    EXPECT_EQ((Fired{"a:1", "b:3"}), Run(10));
}

// Every change an earlier handler makes to a later due timer keeps it from
// firing in that run, whichever call makes it.
TEST_F(XuiTimerTest, AHandlersChangeToALaterDueTimerHoldsItBack)
{
    struct Case {
        const char* change;
        void (*onFire)(_XUIOBJ*, uint32_t);
    };
    static _XUIOBJ* s_later = nullptr;
    const Case cases[] = {
        {"killed", [](_XUIOBJ*, uint32_t id) { if (id == 1) XuiKillTimer(s_later, 3); }},
        {"all its element's killed", [](_XUIOBJ*, uint32_t id) { if (id == 1) Xui::XuiKillAllTimer(s_later); }},
        {"killed and set again",
         [](_XUIOBJ*, uint32_t id) {
             if (id == 1) {
                 XuiKillTimer(s_later, 3);
                 XuiSetTimer(s_later, 3, 0);
             }
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string a = "a" + std::to_string(n), b = "b" + std::to_string(n++);
        _XUIOBJ* first = Create("Tick", a.c_str());
        s_later = Create("Tick", b.c_str());
        XuiSetTimer(first, 1, 0);
        XuiSetTimer(s_later, 3, 0);
        s_onFire = nullptr;
        // Without a hook both timers fire, the killer first. This proves that the later timer was
        // due and that only the hook's change holds it back in the next run.
        EXPECT_EQ((Fired{a + ":1", b + ":3"}), Run(10)) << c.change;
        s_onFire = c.onFire;
        EXPECT_EQ(Fired{a + ":1"}, Run(10)) << c.change;
        s_onFire = nullptr;
        // Cleared so that the next case's log holds only its own two timers; the elements
        // themselves live on under their numbered names.
        Xui::XuiKillAllTimer(first);
        Xui::XuiKillAllTimer(s_later);
    }
}

TEST_F(XuiTimerTest, DestroyedElementLeavesNoTimer)
{
    _XUIOBJ* a = Create("Tick", "a");
    // Period zero would fire in any run, so an empty log means the timer went with its element.
    XuiSetTimer(a, 1, 0);
    Forget(a);
    XuiDestroyObject(a);
    EXPECT_EQ(Fired{}, Run(10));
}

}  // namespace
