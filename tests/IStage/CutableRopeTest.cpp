// The ropes of the cut-the-rope activity: the sub-stepped fall of a fresh
// rope, the rest test, where a swipe crosses a rope and what a cut makes.
#include "IStage/CutableRope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using CutTheRope::CutableRope;
typedef CutableRope::Vec3 Vec3;

// A rope of 10 particles hanging straight down from (0, 0), 10 apart.
std::shared_ptr<CutableRope> Vertical()
{
    auto rope = std::make_shared<CutableRope>();
    EXPECT_TRUE(rope->init(Vec3(0.0f, 0.0f, 0.0f), 10, 90.0f, 2.0f));
    for (unsigned i = 0; i < rope->count(); ++i)
        rope->particle(i)->position = Vec3(0.0f, 10.0f * float(i), 0.0f);
    return rope;
}

TEST(CutableRope, AFreshRopeFallsStraightInSixteenSubStepsOfASixteenMillisecondFrame)
{
    // Springs of zero length pull nothing: a particle moves only once its
    // neighbour has moved away, one particle further each sub-step, so the
    // tail of a long rope falls freely for the whole frame.
    CutableRope rope;
    ASSERT_TRUE(rope.init(Vec3(5.0f, -30.0f, 0.0f), 40, 100.0f, 2.0f));
    EXPECT_EQ(rope.count(), 40u);
    EXPECT_FLOAT_EQ(rope.particles()[1].restLength, 100.0f / 39.0f);
    rope.Update(16.0f);

    // Free fall with air friction over c sub-steps of h = (16 / 60) / c.
    auto fall = [](int c) {
        const float h = (16.0f / 60.0f) / float(c);
        float v = 0.0f;
        for (int i = 0; i < c; ++i)
            v += h * ((2.0f * 30.0f - 0.4f * v) / 2.0f);
        return v;
    };
    const CutableRope::Particle& tail = rope.particles()[39];
    EXPECT_FLOAT_EQ(tail.velocity.y, fall(16));
    EXPECT_GT(std::fabs(fall(16) - fall(15)), 1e-5f);
    EXPECT_NEAR((16.0f / 60.0f) / 16.0f, 0.0167f, 1e-4f);
    for (const CutableRope::Particle* p = rope.particles(); p != rope.particles() + rope.count(); ++p) {
        EXPECT_EQ(p->position.x, 5.0f);
        EXPECT_EQ(p->velocity.x, 0.0f);
    }
    // The head is pinned.
    EXPECT_EQ(rope.HeadPos().y, -30.0f);
    EXPECT_GT(rope.TailPos().y, -30.0f);
}

TEST(CutableRope, RestsOnlyWhenTheTailIsStillWithinItsLimits)
{
    struct Case {
        float vx, vy, fx, fy;
        bool rests;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, true},     {0.0009f, 0.0f, 0.0f, 0.0f, true},
        {-0.0009f, 0.05f, 0.0f, 0.5f, true}, {0.001f, 0.0f, 0.0f, 0.0f, false},
        {0.0f, 0.06f, 0.0f, 0.0f, false},   {0.0f, 0.0f, 0.0006f, 0.0f, false},
        {0.0f, 0.0f, 0.0f, -0.6f, false},
    };
    for (const Case& c : cases) {
        auto rope = Vertical();
        CutableRope::Particle& tail = *rope->particle(9);
        tail.velocity = Vec3(c.vx, c.vy, 0.0f);
        tail.force = Vec3(c.fx, c.fy, 0.0f);
        EXPECT_EQ(rope->IsStatic(), c.rests) << c.vx << " " << c.vy << " " << c.fx << " " << c.fy;
    }
    // The scene's ropes, stepped each frame, come to rest hanging.
    CutableRope rope;
    rope.init(Vec3(0.0f, -30.0f, 0.0f), 10, 100.0f, 2.0f);
    rope.particle(9)->mass += 2.0f;
    int frames = 1;
    for (rope.Update(16.0f); frames < 600 && !rope.IsStatic(); ++frames)
        rope.Update(16.0f);
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 600);
    EXPECT_GT(rope.TailPos().y, 70.0f);
}

TEST(CutableRope, ASwipeAcrossTheRopeCutsItWhereItCrosses)
{
    auto rope = Vertical();
    // From right to left across the rope at height 35; the swipe's velocity
    // goes to the upper part's new end.
    const Vec3 cut = rope->CheckCut(Vec3(-10.0f, 35.0f, 0.0f), Vec3(10.0f, 35.0f, 0.0f));
    EXPECT_EQ(cut.x, 0.0f);
    EXPECT_EQ(cut.y, 35.0f);
    // Beside it, above it, or not moving: no cut point.
    for (const auto& swipe : {std::make_pair(Vec3(5.0f, 35.0f, 0.0f), Vec3(20.0f, 35.0f, 0.0f)),
                              std::make_pair(Vec3(-10.0f, -5.0f, 0.0f), Vec3(10.0f, -5.0f, 0.0f)),
                              std::make_pair(Vec3(0.0f, 35.0f, 0.0f), Vec3(0.0f, 35.0f, 0.0f))}) {
        const Vec3 missed = rope->CheckCut(swipe.first, swipe.second);
        EXPECT_TRUE(missed.x == 0.0f && missed.y == 0.0f && missed.z == 0.0f) << swipe.first.x << "," << swipe.first.y;
    }
}

// A swipe point that is no finite number still lies "on" the rope for the
// bounds test (a NaN drops out of the minimum and maximum): it cuts nothing,
// in every build.
TEST(CutableRope, ASwipeThatIsNoFiniteNumberCutsNothing)
{
    auto rope = Vertical();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& swipe : {std::make_pair(Vec3(nan, 35.0f, 0.0f), Vec3(0.0f, 35.0f, 0.0f)),
                              std::make_pair(Vec3(0.0f, nan, 0.0f), Vec3(0.0f, 35.0f, 0.0f)),
                              std::make_pair(Vec3(-10.0f, 35.0f, nan), Vec3(10.0f, 35.0f, 0.0f)),
                              std::make_pair(Vec3(-inf, 35.0f, 0.0f), Vec3(10.0f, 35.0f, 0.0f)),
                              std::make_pair(Vec3(-10.0f, 35.0f, 0.0f), Vec3(10.0f, inf, 0.0f))}) {
        const Vec3 missed = rope->CheckCut(swipe.first, swipe.second);
        EXPECT_TRUE(missed.x == 0.0f && missed.y == 0.0f && missed.z == 0.0f) << swipe.first.x << "," << swipe.first.y;
    }
}

TEST(CutableRope, ACutSplitsTheRopeAndAPointOutsideItCutsNothing)
{
    struct Case {
        float y;
        bool cuts;
        unsigned upper, piece;
        float pieceHead;
    } cases[] = {
        // Between particles 3 and 4: the piece gets a head at the cut point.
        {35.0f, true, 5, 7, 35.0f},
        // On particle 3 exactly: the piece starts with particle 3 itself.
        {30.0f, true, 4, 7, 30.0f},
        {89.0f, true, 10, 2, 89.0f},
        // At or below the tail, at or above the head.
        {90.0f, false, 10, 0, 0.0f},
        {120.0f, false, 10, 0, 0.0f},
        {0.0f, false, 10, 0, 0.0f},
        {-15.0f, false, 10, 0, 0.0f},
    };
    for (const Case& c : cases) {
        auto rope = Vertical();
        auto piece = std::make_shared<CutableRope>();
        const Vec3 velocity(-3.0f, 0.0f, 0.0f);
        EXPECT_EQ(rope->CutAt(Vec3(0.0f, c.y, 0.0f), velocity, piece), c.cuts) << c.y;
        EXPECT_EQ(rope->count(), c.upper) << c.y;
        EXPECT_EQ(piece->count(), c.piece) << c.y;
        if (!c.cuts) {
            EXPECT_EQ(rope->TailPos().y, 90.0f) << c.y;
            continue;
        }
        // The upper part ends at the cut point, moving with the swipe.
        EXPECT_EQ(rope->TailPos().y, c.y);
        EXPECT_EQ(rope->particles()[rope->count() - 1].velocity.x, -3.0f);
        EXPECT_EQ(rope->particles()[rope->count() - 1].mass, 2.0f);
        EXPECT_EQ(rope->firstMovable(), 1);
        // The piece falls freely from the cut point, at rest.
        EXPECT_EQ(piece->firstMovable(), 0);
        EXPECT_EQ(piece->HeadPos().y, c.pieceHead);
        EXPECT_EQ(piece->TailPos().y, 90.0f);
        for (unsigned i = 0; i < piece->count(); ++i)
            EXPECT_EQ(piece->particles()[i].velocity.x, 0.0f);
        EXPECT_EQ(piece->particles()[1].restLength, piece->particles()[0].restLength);
        piece->Update(16.0f);
        EXPECT_GT(piece->HeadPos().y, c.pieceHead);
    }
}

} // namespace
