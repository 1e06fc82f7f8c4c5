/*
 * Exercises the blend-mode, brush-flag and deferred-command calls of a render context created
 * afresh for each test. Results are read back from GL state or from the context's own fields. The
 * deferred-command test works through file-level globals: record and pushMore append to gCalls,
 * and gDC gives pushMore a context to push to, because a callback receives only its payload and
 * word.
 */
#include "xui/Core/XuiRender.h"

#include <GLES/gl.h>

#include <cstring>
#include <vector>

#include "../../GERender/GLTestSupport.h"

namespace {

class XuiRenderDCTest : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        ASSERT_EQ(Xui::XuiRenderCreateDC(&mDC), XUI_S_OK);
        ASSERT_NE(mDC, nullptr);
    }
    void TearDown() override { Xui::XuiRenderDestroyDC(mDC); }

    static GLint get(GLenum what)
    {
        // GL writes nothing when a query fails, and -1 matches no blend factor the tests expect.
        GLint v = -1;
        glGetIntegerv(what, &v);
        return v;
    }

    _XUIDC* mDC = nullptr;
};

TEST_F(XuiRenderDCTest, BlendModes)
{
    // Mode 0 is already the new context's mode: no GL call.
    glDisable(GL_BLEND);
    // None of the table's modes expects a GL_ONE source, so this pair shows whether mode 0 touched
    // GL.
    glBlendFunc(GL_ONE, GL_ONE);
    EXPECT_EQ(Xui::XuiSetBlendMode(mDC, 0), XUI_S_OK);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(get(GL_BLEND_SRC), GL_ONE);

    struct Case {
        uint32_t mode;
        GLint src, dst;
    } const cases[] = {
        {2, GL_ZERO, GL_SRC_COLOR},
        {5, GL_SRC_ALPHA, GL_ONE},
        {3, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (Case const& c : cases) {
        // Blending goes off before each row so that the enable check proves this call turned it
        // on. The last two rows expect equal factors, so for mode 1 only that flag tells.
        glDisable(GL_BLEND);
        EXPECT_EQ(Xui::XuiSetBlendMode(mDC, c.mode), XUI_S_OK);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.mode;
        EXPECT_EQ(get(GL_BLEND_SRC), c.src) << c.mode;
        EXPECT_EQ(get(GL_BLEND_DST), c.dst) << c.mode;
    }
    EXPECT_EQ(Xui::XuiSetBlendMode(nullptr, 2), XUI_E_INVALID_OBJECT);
    EXPECT_EQ(Xui::XuiSelectBrushEx(nullptr, nullptr, 0), XUI_E_INVALID_OBJECT);
    EXPECT_EQ(Xui::XuiSelectBrushEx(mDC, nullptr, 7), XUI_S_OK);
    EXPECT_EQ(mDC->dwBrushFlags, 7u);
}

std::vector<uint32_t> gCalls;

void record(void* payload, uint32_t word)
{
    uint32_t value = 0;
    std::memcpy(&value, payload, sizeof value);
    // Packs both inputs into one number: value 66 with word 2 logs 66002.
    gCalls.push_back(value * 1000 + word);
}

Xui::DeferredCallee command(uint32_t value, uint32_t word, void (*call)(void*, uint32_t) = record)
{
    Xui::DeferredCallee c{};
    c.pfnCallee = call;
    c.dwWord = word;
    std::memcpy(c.payload, &value, sizeof value);
    return c;
}

_XUIDC* gDC = nullptr;

// Pushes one more command the first time it runs.
void pushMore(void*, uint32_t)
{
    gCalls.push_back(0);
    Xui::DeferredCallee const more = command(9, 9);
    Xui::XuiPushDeferredRenderCommand(gDC, &more);
}

TEST_F(XuiRenderDCTest, DeferredCommands)
{
    gCalls.clear();
    Xui::XuiEnableDeferredRender(mDC, 1);
    EXPECT_EQ(Xui::XuiIsDeferredRenderEnabled(mDC), 1);
    for (uint32_t i = 1; i <= 65; ++i) {
        Xui::DeferredCallee const c = command(i, 1);
        Xui::XuiPushDeferredRenderCommand(mDC, &c);
    }
    EXPECT_EQ(mDC->deferredCommands.size(), 65u);
    // The 66th push finds 65 and empties the list first.
    Xui::DeferredCallee const last = command(66, 2);
    Xui::XuiPushDeferredRenderCommand(mDC, &last);
    ASSERT_EQ(mDC->deferredCommands.size(), 1u);
    Xui::XuiExecuteDeferredRenderCommand(mDC);
    Xui::XuiExecuteDeferredRenderCommand(mDC);  // the list is kept
    EXPECT_EQ(gCalls, (std::vector<uint32_t>{66002, 66002}));

    // Commands pushed while executing run in the same pass.
    gCalls.clear();
    // Must be set before the execute call below, since pushMore reads it.
    gDC = mDC;
    // Command 66 is still in the list, as executing keeps it; without this clear the log would
    // begin with 66002.
    Xui::XuiClearDeferredRenderCommand(mDC);
    Xui::DeferredCallee const pusher = command(0, 0, pushMore);
    Xui::XuiPushDeferredRenderCommand(mDC, &pusher);
    Xui::XuiExecuteDeferredRenderCommand(mDC);
    EXPECT_EQ(gCalls, (std::vector<uint32_t>{0, 9009}));

    // Switching on again empties the list.
    Xui::XuiEnableDeferredRender(mDC, 1);
    EXPECT_TRUE(mDC->deferredCommands.empty());
    Xui::XuiEnableDeferredRender(mDC, 0);
    EXPECT_EQ(Xui::XuiIsDeferredRenderEnabled(mDC), 0);
}

}  // namespace
