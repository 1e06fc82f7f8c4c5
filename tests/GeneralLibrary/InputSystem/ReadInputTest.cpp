// The frame conversion of stored device input into input messages.
#include "BaseFramework/IGameManager.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds keys, touch samples and orientation changes into the shared InputManager and checks the
// messages ReadInput makes of them, one frame at a time. The recording manager turns each message
// it receives into a short text, so one string comparison covers content, number and order. Keys
// are a state that holds until it is set again, whereas touch samples queue up and may give
// several messages in one frame. The final test stands apart and drives the accelerometer's tilt
// detection directly.
class RecordingManager : public IGameManager {
public:
    bool InputMsgHandler(const InputMessage& m) override
    {
        // The text is type:value, followed by @x,y for touches or #word for any-input and
        // orientation messages. In the expected strings 1, 2 and 3 are key pressed, released and
        // held; 4, 5 and 6 are touch down, up and drag.
        std::string s = std::to_string(m.type) + ":" + std::to_string(m.value);
        if (m.type >= IMT_TouchDown && m.type <= IMT_Drag)
            s += "@" + std::to_string(m.x) + "," + std::to_string(m.y);
        if (m.type == IMT_AnyInput || m.type == IMT_OrientationChanged)
            s += "#" + std::to_string(m.getWord());
        log += (log.empty() ? "" : " ") + s;
        return true;
    }
    std::string frame()
    {
        // Clearing first means the result holds this frame's messages only; an empty string means
        // none came.
        log.clear();
        ReadInput();
        return log;
    }
    std::string log;
};

class ReadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is a single instance shared by all tests, so keys, touch state and queued
        // samples left by an earlier test have to go before the first frame.
        InputManager& input = InputManager::instance();
        input.setPendingKeys(0);
        input.getTouchScreen().setTpData(TPData());
        input.dropTouchSamples(1000);
        input.update();
        input.reset();
        // Called for its side effect: a change still waiting would add a type 9 message to the
        // first frame.
        input.takeOrientationChanged();
    }
    void touch(int x, int y, bool down)
    {
        TPData t;
        t.x = x;
        t.y = y;
        t.down = down;
        InputManager::instance().pushTouchSample(t);
    }
    RecordingManager manager;
};

TEST_F(ReadInputTest, AKeyHeldThreeFramesIsPressedHeldAndReleased)
{
    InputManager::instance().setPendingKeys(0x10);
    // The frame of the press reports held as well, while the frame of the release sends no held
    // message.
    EXPECT_EQ(manager.frame(), "1:16 3:16");
    EXPECT_EQ(manager.frame(), "3:16");
    EXPECT_EQ(manager.frame(), "3:16");
    InputManager::instance().setPendingKeys(0);
    EXPECT_EQ(manager.frame(), "2:16");
    EXPECT_EQ(manager.frame(), "");
}

TEST_F(ReadInputTest, EveryTouchSampleOfAFrameIsDeliveredAfterTheKeys)
{
    InputManager::instance().setPendingKeys(0x1);
    touch(10, 20, true);
    touch(10, 20, false);
    EXPECT_EQ(manager.frame(), "1:1 3:1 4:1@10,20 5:1@10,20");
    touch(30, 40, true);
    touch(35, 40, true);
    touch(-1, -1, true); // an invalid position counts as up
    // The key from the first frame is still down and comes first as held. The last sample claims
    // to be down, yet yields an up with its position passed on as it is.
    EXPECT_EQ(manager.frame(), "3:1 4:1@30,40 6:1@35,40 5:1@-1,-1");
    EXPECT_FALSE(InputManager::instance().getTouchScreen().isDown());
}

TEST_F(ReadInputTest, AnyInputReplacesEverythingAndTheQueueWaits)
{
    manager.RaiseAnyInput();
    InputManager::instance().setPendingKeys(0x20);
    // One message stands in for both pressed and held of key 0x20; its word is 1 for a key, and 4
    // when a touch sets it off.
    EXPECT_EQ(manager.frame(), "11:0#1");
    InputManager::instance().setPendingKeys(0);
    touch(5, 6, true);
    touch(5, 6, false);
    manager.frame(); // the key release is swallowed
    EXPECT_EQ(manager.frame(), "") << "the samples stay queued while the counter is up";
    manager.LowerAnyInput();
    manager.LowerAnyInput(); // never below 0
    EXPECT_EQ(manager.GetAnyInputCounter(), 0);
    // With the counter back at 0 the queued up is delivered. Its value is 0 with no key down,
    // where the touches made with key 1 held carried 1.
    EXPECT_EQ(manager.frame(), "5:0@5,6");
}

TEST_F(ReadInputTest, AnyInputFromATouch)
{
    manager.RaiseAnyInput();
    touch(5, 6, true);
    EXPECT_EQ(manager.frame(), "11:0#4");
}

TEST_F(ReadInputTest, ExcludedKeysAreNotProducedExceptTheThreeThatCannotBe)
{
    manager.SetExcludedKeys(0xFFFF);
    InputManager::instance().setPendingKeys(0x1 | 0x100 | 0x1000 | 0x2000 | 0x4000);
    // Keys 0x1 and 0x4000 are held back; 0x100, 0x1000 and 0x2000 get through although the mask
    // covers them. They come from the lowest bit upwards, each with pressed and held together.
    EXPECT_EQ(manager.frame(), "1:256 3:256 1:4096 3:4096 1:8192 3:8192");
}

TEST_F(ReadInputTest, KeysAtTheEdgesOfTheWalk)
{
    struct Case {
        uint32_t excluded;
        uint32_t keys;
        const char* first;
    };
    // Bit 15 (0x8000) is the last key looked at, and excluding key 0x1 must not stop the walk
    // before it gets there.
    const Case cases[] = {
        {0, 0x8000, "1:32768 3:32768"},
        {0, 0x10000, ""},                      // past the sixteen keys
        {0x1, 0x1, ""},                        // only an excluded key
        {0x1, 0x1 | 0x8000, "1:32768 3:32768"},
        {0xFFFF, 0x100, "1:256 3:256"},        // one that cannot be excluded
    };
    for (const Case& c : cases) {
        manager.SetExcludedKeys(c.excluded);
        InputManager::instance().setPendingKeys(c.keys);
        EXPECT_EQ(manager.frame(), c.first) << std::hex << c.keys;
        InputManager::instance().setPendingKeys(0);
        // This frame uses up any release message, so the next one must be empty and the following
        // case starts with no key down.
        manager.frame();
        EXPECT_EQ(manager.frame(), "") << std::hex << c.keys;
    }
}

TEST_F(ReadInputTest, OrientationChangesComeLast)
{
    InputManager::instance().setOrientation(2);
    InputManager::instance().setPendingKeys(0x8);
    // The word carries the new orientation, 2. The next frame shows that a change is reported
    // once, while the key goes on being held.
    EXPECT_EQ(manager.frame(), "1:8 3:8 9:0#2");
    EXPECT_EQ(manager.frame(), "3:8");
}

TEST(GameAccelerometer, TiltNeedsTheFullRangeAndCoolsDown)
{
    GameAccelerometer accel;
    Quorvel::Selk::tAccelerometerData d{};
    d.accelX = 2;
    accel.setAccelData(d);
    EXPECT_FALSE(accel.isTurnUp());
    d.accelX = 3;
    accel.setAccelData(d);
    EXPECT_TRUE(accel.isTurnUp());
    accel.setCooldownReset(0.5f);
    // Asking changes state: a true answer starts the cooldown, so the same reading gives false on
    // the next call.
    EXPECT_TRUE(accel.isTurnUp());
    EXPECT_FALSE(accel.isTurnUp()) << "cooling down";
    // 0.6 outlasts the cooldown of 0.5, and the unchanged reading counts again.
    accel.update(0.6f);
    EXPECT_TRUE(accel.isTurnUp());
    d.accelY = -3;
    accel.setAccelData(d);
    // The last true answer started another 0.5, which has to run out before the left tilt is asked
    // for. accelX is still 3 here, so a tilt on one axis does not hide the other.
    accel.update(1.0f);
    EXPECT_TRUE(accel.isTurnLeft());
}

} // namespace
