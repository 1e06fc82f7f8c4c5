// The light knife's trail: the points it keeps, how long they live and the
// texture coordinates of its strip.
#include "IStage/LightKnife.h"

#include <gtest/gtest.h>

namespace {

typedef tMath::tVector<float, 2> Point;

LightKnife Knife() { return LightKnife(6.0f, tMath::tVector<float, 4>(1.0f, 1.0f, 1.0f, 1.0f)); }

TEST(LightKnife, KeepsEachNewPointOnceUpToItsPool)
{
    LightKnife knife = Knife();
    knife.Dragto(Point(10.0f, 20.0f));
    knife.Dragto(Point(10.0f, 20.0f));
    EXPECT_EQ(knife.count(), 1u);
    knife.Dragto(Point(10.0f, 21.0f));
    knife.Dragto(Point(10.0f, 20.0f));
    EXPECT_EQ(knife.count(), 3u);
    ASSERT_NE(knife.newest(), nullptr);
    EXPECT_EQ(knife.newest()->position.y, 20.0f);
    EXPECT_EQ(LightKnife::older(knife.newest())->position.y, 21.0f);

    for (int i = 0; i < 400; ++i)
        knife.Dragto(Point(float(i), 100.0f));
    EXPECT_EQ(knife.count(), LightKnife::kMaxNodes);
    knife.vanish();
    EXPECT_EQ(knife.count(), 0u);
    EXPECT_EQ(knife.newest(), nullptr);
}

TEST(LightKnife, PointsLiveSixHundredMillisecondsOfUpdates)
{
    LightKnife knife = Knife();
    knife.Dragto(Point(1.0f, 1.0f));
    knife.update(300.0f);
    knife.Dragto(Point(2.0f, 1.0f));
    knife.update(0.0f);
    EXPECT_EQ(knife.count(), 2u);
    EXPECT_EQ(knife.newest()->life, 600.0f);
    EXPECT_EQ(LightKnife::older(knife.newest())->life, 300.0f);
    // The older point goes at 600 ms, the newer one 300 ms later, with the
    // finger still down.
    knife.update(299.0f);
    EXPECT_EQ(knife.count(), 2u);
    knife.update(1.0f);
    EXPECT_EQ(knife.count(), 1u);
    EXPECT_EQ(knife.newest()->position.x, 2.0f);
    knife.update(300.0f);
    EXPECT_EQ(knife.count(), 0u);
    // The freed points' room serves new ones.
    knife.Dragto(Point(3.0f, 1.0f));
    EXPECT_EQ(knife.count(), 1u);
}

TEST(LightKnife, TheStripsCoreStretchesOverTheMiddleNodes)
{
    const unsigned count = 10;
    for (int i = 0; i < int(count); ++i) {
        int32_t u0 = -1, u1 = -1;
        LightKnife::stripTexU(i, count, u0, u1);
        if (i >= 4 && i <= 6) {
            EXPECT_EQ(u0, 0x4CCD) << i;
            EXPECT_EQ(u1, 0xB333) << i;
        } else {
            EXPECT_EQ(u0, int32_t(float(i) / 10.0f * 65536.0f + 0.5f)) << i;
            EXPECT_EQ(u1, u0) << i;
        }
    }
    // A short trail has no core.
    for (int i = 0; i < 7; ++i) {
        int32_t u0 = 0, u1 = 0;
        LightKnife::stripTexU(i, 7, u0, u1);
        EXPECT_EQ(u0, u1) << i;
    }
}

} // namespace
