/*
 * Runs short input scripts through host::ParseInputText and checks what comes back: the list of
 * events on success, the error text on failure. The first argument, "s", is the script's name,
 * which the error messages put before the line number. Each test starts with its own empty events
 * and error, so the tests share no state and can run in any order. Scripts are held in string
 * literals, so no test reads a file.
 */
#include "InputScript.h"

#include <gtest/gtest.h>

namespace input_script_test {
namespace {

using host::InputEvent;

TEST(InputScript, ParsesEveryEventKind)
{
    std::vector<InputEvent> events;
    std::string error;
    // The blank line and the # line give no event, which leaves eight commands for eight events.
    // Two lines share frame 2: equal frames are in order, only a step back is refused.
    ASSERT_TRUE(host::ParseInputText("s", "\n# comment\n1 touch down 5 6\n2 press A\n2 press left\n"
                                          "3 release A\n4 tilt 1 -2 3\n5 orientation 2\n6 power low\n7 mic\n",
                                     events, error)) << error;
    // Stops the test on a wrong count, because the checks below index up to events[7].
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].kind, InputEvent::Touch);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].x, 5);
    // Button events carry the whole mask held after them.
    EXPECT_EQ(events[1].mask, 0x10u);
    // Left adds 0x8 to the 0x10 of A, giving 0x18; releasing A then leaves 0x8.
    EXPECT_EQ(events[2].mask, 0x18u);
    EXPECT_EQ(events[3].mask, 0x8u);
    EXPECT_EQ(events[4].z, 3);
    EXPECT_EQ(events[5].value, 2);
    EXPECT_EQ(events[6].value, 3);
    EXPECT_EQ(events[7].kind, InputEvent::Mic);
}

TEST(InputScript, TiltTakesTheWholeRangeOfTheAccelerometerRecord)
{
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(host::ParseInputText("s", "1 tilt -2147483648 2147483647 0\n100000000 mic\n", events, error))
        << error;
    ASSERT_EQ(events.size(), 2u);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    EXPECT_EQ(events[0].x, -2147483647 - 1);
    EXPECT_EQ(events[0].y, 2147483647);
    EXPECT_EQ(events[1].frame, 100000000);
}

// A shake holds the reading's direction still, swings hard across it and
// comes back to the reading it started from: from the flat reading (0 0 0,
// no direction) it holds straight out of the screen and swings along x;
// from a reading along x it swings along z.
TEST(InputScript, ShakeHoldsStillSwingsAcrossAndComesBackToTheReadingBeforeIt)
{
    // The swing axis is an index into x, y, z, so 0 is x and 2 is z.
    struct Case {
        const char* before;
        int still[3];
        int swingAxis;
        int after[3];
    };
    // The held reading is the earlier one scaled to length 1000: 0 -3 -4 has length 5, so each
    // part is multiplied by 200, giving 0 -600 -800.
    const Case cases[] = {
        {"", {0, 0, 1000}, 0, {0, 0, 0}},
        {"5 tilt 0 0 0\n", {0, 0, 1000}, 0, {0, 0, 0}},
        {"5 tilt 0 -3 -4\n", {0, -600, -800}, 0, {0, -3, -4}},
        {"5 tilt 8 0 0\n", {1000, 0, 0}, 2, {8, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> events;
        std::string error;
        // The touch at frame 12 falls inside the burst, so the parser has to place it among the
        // shake's readings to keep the list in frame order.
        ASSERT_TRUE(host::ParseInputText("s", std::string(c.before) + "10 shake\n12 touch up 0 0\n", events, error))
            << error;
        std::vector<InputEvent> shake;
        // The frame test leaves out the tilt at frame 5 that only sets the starting reading.
        for (const InputEvent& e : events)
            if (e.kind == InputEvent::Tilt && e.frame >= 10)
                shake.push_back(e);
        // Eight still readings, eight swings and one return make 17, over frames 10 to 26.
        ASSERT_EQ(shake.size(), 17u) << c.before;
        for (size_t i = 0; i + 1 < events.size(); ++i)
            EXPECT_LE(events[i].frame, events[i + 1].frame);
        EXPECT_EQ(shake.front().frame, 10);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ((std::vector<int>{shake[i].x, shake[i].y, shake[i].z}),
                      (std::vector<int>{c.still[0], c.still[1], c.still[2]}))
                << c.before << " frame " << shake[i].frame;
        for (size_t i = 8; i < 16; ++i) {
            int swing[3] = {shake[i].x - c.still[0], shake[i].y - c.still[1], shake[i].z - c.still[2]};
            EXPECT_EQ(swing[c.swingAxis], i % 2 ? -2000 : 2000) << c.before << " frame " << shake[i].frame;
            // With the swing axis cleared, the other two must be zero, so the swing leaves them at
            // the held reading.
            swing[c.swingAxis] = 0;
            EXPECT_EQ((std::vector<int>{swing[0], swing[1], swing[2]}), (std::vector<int>{0, 0, 0}));
        }
        EXPECT_EQ(shake.back().frame, 26);
        EXPECT_EQ((std::vector<int>{shake.back().x, shake.back().y, shake.back().z}),
                  (std::vector<int>{c.after[0], c.after[1], c.after[2]}))
            << c.before;
    }
}

TEST(InputScript, RejectsBadLinesWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Blank lines count towards the number reported: the bad touch after an empty second line is
    // s:3.
    const Case cases[] = {
        {"x touch down 1 1", "s:1: expected a frame number"},
        {"0 mic", "s:1: frame numbers start at 1"},
        {"1 mic\n\n3 touch press 1 1", "s:3: touch needs down, drag or up"},
        {"1 touch down 1", "s:1: touch needs x and y"},
        {"1 press Z", "s:1: unknown button \"Z\""},
        {"1 tilt 1 2", "s:1: tilt needs x, y and z"},
        {"1 power off", "s:1: power needs normal, low or shutdown"},
        {"1 mic now", "s:1: unexpected \"now\""},
        {"5 mic\n4 mic", "s:2: events must be in frame order"},
        {"1 tilt 0.5 -0.5 1", "s:1: tilt takes the accelerometer's readings, whole numbers, got \"0.5\""},
        {"1 tilt 1 2 2147483648", "s:1: tilt takes the accelerometer's readings, whole numbers, got \"2147483648\""},
        {"1 touch down 40000 1", "s:1: touch takes whole pixels from -32768 to 32767"},
        {"1 orientation up", "s:1: orientation takes a whole number, got \"up\""},
        // Frames past the last one a run can have would overflow a burst.
        {"2147483647 shake", "s:1: frame numbers go up to 100000000"},
        {"99999999999999999999999 mic", "s:1: frame numbers go up to 100000000"},
        {"-3 mic", "s:1: frame numbers start at 1"},
        {"1x mic", "s:1: expected a frame number, got \"1x\""},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(host::ParseInputText("s", c.text, events, error)) << c.text;
        // Position 0 means the message must begin with the expected text; a row may leave out the
        // tail.
        EXPECT_EQ(error.find(c.error), 0u) << c.text << " -> " << error;
    }
}

} // namespace
} // namespace input_script_test
