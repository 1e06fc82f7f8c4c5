/*
 * Checks the message daemon and the service that ticks it. A daemon has two fixed pools, sized by
 * its constructor: messages first, then handlers. Posting takes a message from the pool and queues
 * it with a delay; tickMsg counts the delays down and calls the registered member functions for
 * those that are due. The service keeps publishers by message type and passes its tick on to the
 * active ones.
 */
#include "BaseFramework/MessageService/MessageService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Listener {
    bool onMessage(const AppMsg& m)
    {
        seen.push_back(m.code);
        // With a daemon set, the handler tries to post while it is being called. postResult starts
        // as true, so a false proves both that the handler ran and that the post was refused.
        if (daemon) {
            AppMsg* out = nullptr;
            postResult = daemon->postMessage(&out, 0);
        }
        return true;
    }
    // A second method of the same object, to show that a duplicate is judged by object and method
    // together.
    bool other(const AppMsg&) { return true; }
    std::vector<uint32_t> seen;
    XMessageDaemon<AppMsg>* daemon = nullptr;
    bool postResult = true;
};

bool post(XMessageDaemon<AppMsg>& daemon, uint32_t code, float delay)
{
    AppMsg* m = nullptr;
    if (!daemon.postMessage(&m, delay))
        return false;
    // The message is already queued when its code is filled in; that works because delivery waits
    // for the next tick.
    m->code = code;
    return true;
}

TEST(XMessageDaemon, ThePoolRefusesThe33rdMessage)
{
    XMessageDaemon<AppMsg> daemon(32, 50);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(post(daemon, i, 1.0f)) << i;
    EXPECT_FALSE(post(daemon, 32, 1.0f));
    daemon.flush();
    EXPECT_TRUE(post(daemon, 33, 1.0f));
}

TEST(XMessageDaemon, DelaysCountDownAndEqualDelaysGoNewestFirst)
{
    XMessageDaemon<AppMsg> daemon(8, 4);
    Listener l;
    ASSERT_TRUE(daemon.registerCallback(&l, &Listener::onMessage));
    // After the first tick of 0.3, message 2 is due (0.2 - 0.3 is below zero) and message 1 has
    // 0.2 left, which the second tick uses up.
    post(daemon, 1, 0.5f);
    post(daemon, 2, 0.2f);
    daemon.tickMsg(0.3f);
    EXPECT_EQ(l.seen, std::vector<uint32_t>({2}));
    daemon.tickMsg(0.3f);
    EXPECT_EQ(l.seen, std::vector<uint32_t>({2, 1}));

    l.seen.clear();
    post(daemon, 3, 0);
    post(daemon, 4, 0);
    daemon.tickMsg(0);
    EXPECT_EQ(l.seen, std::vector<uint32_t>({4, 3}));
    EXPECT_EQ(daemon.pendingCount(), 0u);
}

TEST(XMessageDaemon, HandlersCannotPostAndCannotRegisterTwice)
{
    XMessageDaemon<AppMsg> daemon(8, 4);
    Listener l;
    l.daemon = &daemon;
    ASSERT_TRUE(daemon.registerCallback(&l, &Listener::onMessage));
    // Read after the first registration: a refused duplicate must not use up a handler.
    unsigned free = daemon.freeHandlerCount();
    EXPECT_FALSE(daemon.registerCallback(&l, &Listener::onMessage));
    EXPECT_EQ(daemon.freeHandlerCount(), free);
    EXPECT_TRUE(daemon.registerCallback(&l, &Listener::other));

    post(daemon, 7, 0);
    daemon.tickMsg(0.1f);
    EXPECT_FALSE(l.postResult);
    EXPECT_EQ(daemon.pendingCount(), 0u);
}

TEST(XMessageDaemon, AFullHandlerPoolRefusesRegistration)
{
    XMessageDaemon<AppMsg> daemon(2, 1);
    Listener a, b;
    EXPECT_TRUE(daemon.registerCallback(&a, &Listener::onMessage));
    EXPECT_FALSE(daemon.registerCallback(&b, &Listener::onMessage));
}

TEST(XMessageDaemon, ClearDropsPendingMessagesAtTheEndOfTheTick)
{
    XMessageDaemon<AppMsg> daemon(4, 4);
    Listener l;
    daemon.registerCallback(&l, &Listener::onMessage);
    post(daemon, 1, 5.0f);
    // Only asks for the clearing. With 5.0 to wait and a tick of 0.1 the message cannot be due, so
    // it goes undelivered.
    daemon.clear();
    daemon.tickMsg(0.1f);
    EXPECT_EQ(daemon.pendingCount(), 0u);
    EXPECT_TRUE(l.seen.empty());
}

struct OtherMsg {
    int value;
};

TEST(MessageService, TicksOnlyActivePublishersAndRefusesDuplicates)
{
    MessageService service;
    XMessageDaemon<AppMsg> app(4, 4);
    XMessageDaemon<OtherMsg> other(4, 4);
    EXPECT_NE(app.getMessageTypeID(), other.getMessageTypeID());
    EXPECT_TRUE(service.insertPublisher(&app));
    EXPECT_FALSE(service.insertPublisher(&app));
    EXPECT_FALSE(service.insertPublisher(nullptr));
    EXPECT_TRUE(service.insertPublisher(&other));
    EXPECT_EQ(service.getMessagePublisher(app.getMessageTypeID()), &app);

    Listener l;
    app.registerCallback(&l, &Listener::onMessage);
    post(app, 5, 0);
    // An inactive publisher is skipped but keeps its messages: the one posted with no delay
    // arrives once the publisher is active again.
    app.mActive = false;
    service.tick(1.0f);
    EXPECT_TRUE(l.seen.empty());
    app.mActive = true;
    service.tick(1.0f);
    EXPECT_EQ(l.seen, std::vector<uint32_t>({5}));

    EXPECT_TRUE(service.removePublisher(&app));
    EXPECT_FALSE(service.removePublisher(&app));
    EXPECT_TRUE(service.removePublisher(other.getMessageTypeID()));
    EXPECT_EQ(service.getMessagePublisher(other.getMessageTypeID()), nullptr);
}

} // namespace
