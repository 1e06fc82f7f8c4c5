/*
 * Checks the table of game message names and the bus that carries the messages. A caller posts a
 * message with a delay, fills it in through the pointer it gets back, and a later tick delivers it
 * once the delay has run out. Flushing delivers waiting messages early, and immediate delivery
 * goes straight to the handlers without the queue. Handlers are an object together with one of its
 * methods, and they are called in the order of their keys.
 */
#include "BaseFramework/MessageService/MessageService.h"
#include "GE2D/GameMessage/XGameMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GameBus = XMessageDaemon<XGameMsg>;

TEST(GameMessage, NamesAndTypesMapBothWays)
{
    struct Case {
        const char* name;
        int type;
    };
    // Names match by exact case. An unknown, empty or null name gives 0, the same value as
    // XGM_UnDefine, so 0 cannot tell a failed lookup from that name.
    const Case fromName[] = {
        {"XGM_GotItem", 31}, {"xgm_gotitem", 0}, {"XGM_Score", 45}, {"XGM_UnDefine", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Case& c : fromName)
        EXPECT_EQ(GameMessage::getGameMessageFromName(c.name), c.type) << (c.name ? c.name : "null");
    for (unsigned type = 0; type < 46; ++type)
        EXPECT_EQ(GameMessage::getGameMessageFromName(GameMessage::getGameMessageName(type)), int(type));
    // The last type is 45; anything above falls back to XGM_UnDefine, up to the largest unsigned
    // value, which is what -1 becomes when converted.
    EXPECT_STREQ(GameMessage::getGameMessageName(46), "XGM_UnDefine");
    EXPECT_STREQ(GameMessage::getGameMessageName(0xFFFFFFFFu), "XGM_UnDefine");
    EXPECT_STREQ(GameMessage::getGameMessageName(28), "XGM_CollisionDetected");
    EXPECT_STREQ(GameMessage::GameMsgName[86], "");

    const rflx::EnumInfo* info = rflx::findEnumInfo("XGameMsgType");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getCount(), 46u);
}

// Records the types it receives. With a bus set, it also answers XGM_Transmission from inside the
// delivery; the answer has another type, so it does not set off a further answer.
struct MessageRecorder {
    bool onMessage(const XGameMsg& message)
    {
        seen.push_back(message.mType);
        if (bus && message.mType == XGM_Transmission) {
            XGameMsg* late = nullptr;
            postedDuringDelivery = bus->postMessage(&late, 0);
            XGameMsg reply;
            reply.mType = XGM_Notify_Active;
            bus->deliverNow(reply);
        }
        return true;
    }
    std::vector<int> seen;
    GameBus* bus = nullptr;
    // Starts as true, so a false afterwards proves that the handler ran and its post was refused.
    bool postedDuringDelivery = true;
};

// The message is already queued when its type is set, so it must be filled in before the next tick
// or flush. The pointer is used only after a successful post.
bool post(GameBus& bus, XGameMsgType type, float delay)
{
    XGameMsg* message = nullptr;
    if (!bus.postMessage(&message, delay))
        return false;
    message->mType = type;
    return true;
}

TEST(GameMessageBus, AFreshMessageIsEmptyAndCarriesItsParameters)
{
    GameBus bus(100, 100);
    MessageRecorder recorder;
    ASSERT_TRUE(bus.registerCallback(&recorder, &MessageRecorder::onMessage));
    XGameMsg* message = nullptr;
    ASSERT_TRUE(bus.postMessage(&message, 0));
    EXPECT_EQ(message->mType, XGM_UnDefine);
    EXPECT_FALSE(isObjectIDValid(message->mSender));
    EXPECT_FALSE(isObjectIDValid(message->mReceiver));
    EXPECT_EQ(message->mParams.getCurPos(), 0);

    struct Reader {
        bool onMessage(const XGameMsg& m)
        {
            // The fields must be read in the order they were written: the ID, then x, then y.
            RDataStreamShell in(64, m.mParams.getBuffer());
            in >> id >> x >> y;
            return true;
        }
        XObjectID id;
        float x = 0, y = 0;
    } reader;
    ASSERT_TRUE(bus.registerCallback(&reader, &Reader::onMessage));
    message->mType = XGM_CollisionDetected;
    message->mParams << XObjectID(0, 12) << -2.5f << 4.0f;
    bus.tickMsg(0);
    EXPECT_EQ(reader.id.mSlot, 12);
    EXPECT_EQ(reader.x, -2.5f);
    EXPECT_EQ(reader.y, 4.0f);
}

TEST(GameMessageBus, AFullBusRefusesUntilTheNextTickAndFlushDeliversEarly)
{
    GameBus bus(100, 100);
    bus.mActive = false;
    MessageRecorder recorder;
    ASSERT_TRUE(bus.registerCallback(&recorder, &MessageRecorder::onMessage));
    // The same object and method cannot register twice; otherwise each message would be recorded
    // twice and the count of 100 below would not hold.
    EXPECT_FALSE(bus.registerCallback(&recorder, &MessageRecorder::onMessage));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(post(bus, XGM_Debug, 0)) << i;
    EXPECT_FALSE(post(bus, XGM_Score, 0));
    bus.tickMsg(0.02f);
    EXPECT_EQ(recorder.seen.size(), 100u);  // each once, the refused one never
    EXPECT_TRUE(post(bus, XGM_Score, 0));
    bus.tickMsg(0.02f);
    EXPECT_EQ(recorder.seen.back(), XGM_Score);

    // Delays count down; flush delivers what is not yet due.
    recorder.seen.clear();
    // The delay of 0.5 is still open after two ticks (0.4) and over after the third (0.6), while
    // the delay of 5 needs the flush.
    ASSERT_TRUE(post(bus, XGM_Wait, 0.5f));
    ASSERT_TRUE(post(bus, XGM_TimeUp, 5.0f));
    bus.tickMsg(0.2f);
    bus.tickMsg(0.2f);
    EXPECT_TRUE(recorder.seen.empty());
    bus.tickMsg(0.2f);
    EXPECT_EQ(recorder.seen, std::vector<int>({XGM_Wait}));
    bus.flush();
    EXPECT_EQ(recorder.seen, std::vector<int>({XGM_Wait, XGM_TimeUp}));
    EXPECT_EQ(bus.pendingCount(), 0u);
}

TEST(GameMessageBus, ImmediateDeliveryReachesEveryHandlerInKeyOrderEvenDuringATick)
{
    GameBus bus(100, 100);
    MessageRecorder recorders[2];
    // Keys order by owner address: the second recorder registers first and
    // is still called second.
    ASSERT_TRUE(bus.registerCallback(&recorders[1], &MessageRecorder::onMessage));
    ASSERT_TRUE(bus.registerCallback(&recorders[0], &MessageRecorder::onMessage));
    XGameMsg now;
    now.mType = XGM_Notify_PlayerIDChanged;
    bus.deliverNow(now);
    EXPECT_EQ(recorders[0].seen, std::vector<int>({XGM_Notify_PlayerIDChanged}));
    EXPECT_EQ(recorders[1].seen, std::vector<int>({XGM_Notify_PlayerIDChanged}));
    EXPECT_EQ(bus.pendingCount(), 0u);

    // A handler answers a delivered message at once; posting from there fails.
    recorders[0].seen.clear();
    recorders[1].seen.clear();
    recorders[0].bus = &bus;
    ASSERT_TRUE(post(bus, XGM_Transmission, 0));
    bus.tickMsg(0.02f);
    EXPECT_FALSE(recorders[0].postedDuringDelivery);
    // Recorder 0 gets XGM_Transmission first and sends its answer at once to both, before the
    // outer delivery goes on. Recorder 1 therefore sees the answer before the message that caused
    // it.
    EXPECT_EQ(recorders[0].seen, std::vector<int>({XGM_Transmission, XGM_Notify_Active}));
    EXPECT_EQ(recorders[1].seen, std::vector<int>({XGM_Notify_Active, XGM_Transmission}));
    EXPECT_EQ(bus.pendingCount(), 0u);
}

}  // namespace
