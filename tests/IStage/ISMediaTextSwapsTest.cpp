// The story text's kept word quads leave out the swaps to the texture the
// batch already holds: put into the batch again, the joined recording must
// draw exactly what the recording as made draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GERender/GLTexture.h"
#include "GERender/Render2D.h"
#include "IStage/ISMediaText.h"
#include "../GERender/GLTestSupport.h"

using gltest::Rgba;

namespace {

constexpr int kWidth = 480, kHeight = 272;

class JoinRepeatedSwapsTest : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        const Rgba colours[4] = {gltest::kRed, gltest::kGreen, gltest::kBlue, gltest::kWhite};
        for (int i = 0; i < 4; ++i) {
            const uint8_t argb[4] = {colours[i].a, colours[i].r, colours[i].g, colours[i].b};
            ASSERT_EQ(mTextures[i].Load(argb, 1, 1, 32, "texel"), 0);
        }
    }

    // A swap to texture (0-3) with flags, then quads one-pixel quads.
    struct Draw {
        int texture;
        unsigned flags;
        int quads;
    };

    // What the draws put into a batch, recorded.
    Render2D::Recording Record(const std::vector<Draw>& draws)
    {
        Render2D& r = Render2D::instance();
        Render2D::Recording recording;
        r.begin(3);
        r.startRecording(&recording);
        int placed = 0;
        for (const Draw& d : draws) {
            r.swapTexture(&mTextures[d.texture], d.flags, 0.0f);
            for (int i = 0; i < d.quads; ++i, ++placed) {
                const float x = float(10 + placed % 200), y = float(10 + (placed / 200) % 200);
                gltest::writtenQuad(x, y, x + 1, y + 1);
            }
        }
        r.stopRecording();
        r.end();
        return recording;
    }

    // The screen after the recording is put into a batch of its own.
    static std::vector<Rgba> Replayed(const Render2D::Recording& recording)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        Render2D& r = Render2D::instance();
        r.begin(3);
        r.replay(recording);
        r.end();
        std::vector<Rgba> screen(size_t(kWidth) * kHeight);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
        return screen;
    }

private:
    GLTexture mTextures[4] = {{false, 10}, {false, 10}, {false, 10}, {false, 10}};
};

}  // namespace

TEST_F(JoinRepeatedSwapsTest, TheJoinedRecordingDrawsTheSameWithFewerSteps)
{
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        size_t joinedSteps;
    };
    const Case cases[] = {
        {"one texture swapped again for each word", {{0, 1, 2}, {0, 1, 3}, {0, 1, 1}}, 2},
        {"another texture between", {{0, 1, 1}, {1, 1, 1}, {0, 1, 1}}, 6},
        {"the same texture with other flags", {{0, 1, 1}, {0, 0, 1}}, 4},
        {"a fourth texture restarts the batch", {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {3, 1, 1}, {0, 1, 1}}, 10},
        {"runs of at most 64 quads", {{0, 1, 40}, {0, 1, 40}, {0, 1, 20}}, 3},
        // 5,000 quads: the slot fills and is drawn between two swaps.
        {"a full slot drawn between swaps", std::vector<Draw>(50, Draw{1, 1, 100}), 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Render2D::Recording made = Record(c.draws);
        ASSERT_TRUE(made.complete);
        Render2D::Recording joined = made;
        IStage::JoinRepeatedSwaps(joined);
        EXPECT_EQ(c.joinedSteps, joined.steps.size());
        const std::vector<Rgba> expected = Replayed(made);
        EXPECT_TRUE(Replayed(joined) == expected);
        // Every quad is still drawn, in the same order.
        unsigned quads = 0;
        for (const Render2D::Recording::Step& step : joined.steps)
            quads += step.texture ? 0 : step.quads;
        EXPECT_EQ(made.positions.size() / 32, quads);
    }
}
