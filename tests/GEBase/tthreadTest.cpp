/*
 * Starts small bodies on tthread::thread objects and checks what the objects report while the body
 * runs, after it ends and after detach. Each body gets a pointer to a flag, counter or id owned by
 * the test, or null, and the atomics let both sides poll without a lock.
 */
#include "GEBase/tthread.h"
#include "GEBase/sys.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

void count(void* data) { ++*static_cast<std::atomic<int>*>(data); }

// Keeps a thread alive until the test sets the flag, so its running state can be checked without a
// race.
void waitFor(void* data)
{
    std::atomic<bool>* go = static_cast<std::atomic<bool>*>(data);
    while (!*go)
        sys::sleep(1);
}

void askId(void* data) { *static_cast<tthread::thread::id*>(data) = tthread::this_thread::get_id(); }

TEST(Thread, JoinOfAFinishedThread)
{
    // Many threads that end before join: each must still be joined once.
    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i) {
        tthread::thread t(count, &runs);
        while (t.joinable())
            sys::sleep(1);
        EXPECT_EQ(t.get_id(), 0u);
        t.join();
        // A second join finds nothing to wait for and must simply return.
        t.join();
    }
    EXPECT_EQ(runs, 50);

    // Destroyed without join after it finished.
    {
        tthread::thread t(count, &runs);
        while (t.joinable())
            sys::sleep(1);
    }
    EXPECT_EQ(runs, 51);
}

TEST(Thread, JoinableWhileRunning)
{
    std::atomic<bool> go{false};
    tthread::thread t(waitFor, &go);
    EXPECT_TRUE(t.joinable());
    EXPECT_NE(t.get_id(), 0u);
    EXPECT_EQ(t.get_id(), t.get_id());
    go = true;
    t.join();
    EXPECT_FALSE(t.joinable());
    EXPECT_GT(tthread::thread::hardware_concurrency(), 0u);
}

TEST(Thread, IdsAreGivenOnFirstSightAndKept)
{
    tthread::thread::id mine = tthread::this_thread::get_id();
    EXPECT_GE(mine, 1u);
    EXPECT_EQ(tthread::this_thread::get_id(), mine);
    // Starts at 0, which is no thread's id, so a body that never ran would show.
    tthread::thread::id other = 0;
    tthread::thread t(askId, &other);
    t.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

std::atomic<bool> gDetachedGo{false};
std::atomic<bool> gDetachedDone{false};

void detachedBody(void*)
{
    waitFor(&gDetachedGo);
    gDetachedDone = true;
}

TEST(Thread, DetachedThreadOutlivesItsObject)
{
    {
        tthread::thread t(detachedBody, nullptr);
        t.detach();
        EXPECT_FALSE(t.joinable());
        EXPECT_EQ(t.get_id(), 0u);
    }
    gDetachedGo = true;
    while (!gDetachedDone)
        sys::sleep(1);
}

TEST(Thread, DestroyingARunningThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The flag stays false, so the body is still looping when t is destroyed at the closing brace.
    EXPECT_DEATH(
        {
            static std::atomic<bool> never{false};
            tthread::thread t(waitFor, &never);
        },
        "");
}

} // namespace
