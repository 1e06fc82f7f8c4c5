/*
 * Tests the layer between the program and OpenGL ES, which keeps its own record of arrays,
 * bindings and a colour stack, and turns floats and 20.12 fixed values into the 16.16 values GL
 * takes. The tests call it and then mostly ask GL itself what arrived; some change GL directly to
 * show that the layer goes by its record and does not ask GL. In the caching tests a return of 1
 * means the call went on to GL, 0 that the record already held that state.
 */
#include "GERender/GLPort.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <Selk/DisplayMPI.h>

namespace {

class GLPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mConfig.IsValid());
        // The record lives for the process; each test starts from the state
        // after module load.
        GLPort::GGLState = GLPort::GLStateBlock();
        // The record now says the array is off, so a disable through GLPort would be skipped.
        // These calls go straight to GL to bring it to the same start as the record.
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Alpha of GL's current colour in 16.16, where 65536 is 1.0. It is read from GL and not from
    // the stack, so it shows that a push or pop was really sent on.
    static GLint glColorAlphax()
    {
        GLfixed c[4] = {};
        glGetFixedv(GL_CURRENT_COLOR, c);
        return c[3];
    }

    Quorvel::Selk::SelkOpenGLConfig mConfig{4, 12};
};

TEST_F(GLPortTest, ClientStateIsIssuedOncePerChange)
{
    EXPECT_EQ(GLPort::tglDisableClientState_VertexArray(), 0);  // never enabled through GLPort
    EXPECT_EQ(GLPort::tglEnableClientState_VertexArray(), 1);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    // Turned off behind the cache's back: the second enable is skipped.
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(GLPort::tglEnableClientState_VertexArray(), 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    // The record still says on, so the disable is issued although GL has the array off already.
    EXPECT_EQ(GLPort::tglDisableClientState_VertexArray(), 1);
    EXPECT_EQ(GLPort::tglEnableClientState_ColorArray(), 1);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(GLPort::tglDisableClientState_ColorArray(), 1);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST_F(GLPortTest, TextureBindIsCachedAcrossTargets)
{
    GLuint names[2];
    glGenTextures(2, names);
    EXPECT_EQ(GLPort::tglBindTexture(names[0], GL_TEXTURE_2D), 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[0]);

    glBindTexture(GL_TEXTURE_2D, names[1]);
    // One cached name for every target: this bind is skipped, so GL keeps
    // the other texture.
    EXPECT_EQ(GLPort::tglBindTexture(names[0], 0x1234), 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[1]);
    // The record still holds names[0], so this bind is issued although GL already has names[1].
    EXPECT_EQ(GLPort::tglBindTexture(names[1], GL_TEXTURE_2D), 1);
    glDeleteTextures(2, names);
}

TEST_F(GLPortTest, BufferBindsAreCachedPerTarget)
{
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    EXPECT_EQ(GLPort::tglBindVertexBuffer(buffers[0]), 1);
    EXPECT_EQ(GLPort::tglBindVertexBuffer(buffers[0]), 0);
    // The same name counts as a change here, because index buffers are recorded apart from vertex
    // buffers.
    EXPECT_EQ(GLPort::tglBindIndexBuffer(buffers[0]), 1);
    EXPECT_EQ(GLPort::tglBindIndexBuffer(buffers[1]), 1);
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), buffers[0]);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), buffers[1]);
    // Unbinding through GLPort clears the record too. GL unbinds a deleted buffer by itself and
    // may give out its name again; a record still holding that name would skip the new buffer's
    // bind.
    GLPort::tglBindVertexBuffer(0);
    GLPort::tglBindIndexBuffer(0);
    glDeleteBuffers(2, buffers);
}

TEST_F(GLPortTest, FloatsRoundHalfAwayFromZero)
{
    // A translation lands in the fourth column of the model-view matrix as
    // the 16.16 value GL received.
    struct Case {
        float value;
        GLfixed expected;
    };
    const Case cases[] = {
        {-0.5f / 65536.0f, -1}, {1.5f / 65536.0f, 2}, {0.25f / 65536.0f, 0}, {2.0f, 0x20000}, {-3.25f, -0x34000},
    };
    glMatrixMode(GL_MODELVIEW);
    for (const Case& c : cases) {
        // A translation multiplies onto the current matrix, so without this m[12] would add up the
        // cases. In units of 1 / 65536, -0.5 becomes -1, 1.5 becomes 2 and 0.25 becomes 0.
        glLoadIdentity();
        GLPort::tglTranslate(c.value, 0.0f, 0.0f);
        GLfixed m[16];
        glGetFixedv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[12], c.expected) << c.value;
    }
}

TEST_F(GLPortTest, MatrixCallsConvertFloatAndFixed)
{
    glMatrixMode(GL_MODELVIEW);
    // Column by column, as GL stores it: scales 2, 3 and 1 on the diagonal, the translation 5, -6,
    // 0.5 in elements 12 to 14.
    const float scale[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, -6, 0.5f, 1};
    GLPort::tglLoadMatrix(scale);
    float out[16];
    GLPort::tglGetModelViewMatrix(out);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(out[i], scale[i]) << i;

    // Fixed raw values (20.12): 1.5 is 6144.
    long identity[16] = {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096};
    GLPort::tglLoadMatrixx(identity);
    GLPort::tglTranslatex(6144, -4096, 0);
    // Scales by 2 in x and y. Coming after the translation, it leaves elements 12 and 13 at 1.5
    // and -1, raw 6144 and -4096.
    GLPort::tglScalex(8192, 8192, 4096);
    long fixedOut[16];
    GLPort::tglGetModelViewMatrix(fixedOut);
    EXPECT_EQ(fixedOut[0], 8192);
    EXPECT_EQ(fixedOut[12], 6144);
    EXPECT_EQ(fixedOut[13], -4096);

    // Multiplied on the right of the current matrix: element 0 becomes 2 * 2, and the new
    // translation of 5 is doubled by the scale already there before 1.5 is added, giving 11.5.
    GLPort::tglMultMatrix(scale);
    GLPort::tglGetModelViewMatrix(out);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
    EXPECT_FLOAT_EQ(out[12], 1.5f + 10.0f);
}

// Float matrices reach GL rounded element by element as tglFloatToFixed
// rounds: halves away from zero, negatives and -0 included, in every column.
TEST_F(GLPortTest, FloatMatrixElementsRoundAsTglFloatToFixed)
{
    const float values[16] = {0.5f / 65536,  -0.5f / 65536, 1.5f / 65536, -1.5f / 65536, -0.0f,   1.0f / 3,
                              -1.0f / 3,     0.99999f,      255.75f,      -1234.5678f,   32767.0f, 1e-6f,
                              -2.5f / 65536, 0.1f,          -0.7f,        1.0f};
    // Each round moves the values five places back, so each is tried in all four rows: 1/3 sits at
    // element 5, then 0, 11 and 6.
    for (int shift = 0; shift < 4; ++shift) {
        float m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = values[(i + shift * 5) % 16];
        glMatrixMode(GL_MODELVIEW);
        GLPort::tglLoadMatrix(m);
        GLfixed out[16];
        glGetFixedv(GL_MODELVIEW_MATRIX, out);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], GLPort::tglFloatToFixed(m[i])) << shift << " " << i << " " << m[i];
    }
}

TEST_F(GLPortTest, MulAlphaPushAndPopReachGL)
{
    GLPort::tglPushMulAlpha(0.5f);
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), 0.5f);
    GLfixed c[4] = {};
    glGetFixedv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[0], 65536);
    EXPECT_EQ(c[1], 65536);
    EXPECT_EQ(c[2], 65536);
    EXPECT_EQ(c[3], 32768);

    // Multiplies with the alpha on top of the stack: 0.5 * 0.5 is 0.25, 16384 in GL. Each pop
    // sends the uncovered colour to GL again, down to the opaque white at the bottom.
    GLPort::tglPushMulAlpha(0.5f);
    EXPECT_EQ(glColorAlphax(), 16384);
    GLPort::tglPopAlpha();
    EXPECT_EQ(glColorAlphax(), 32768);
    GLPort::tglPopAlpha();
    EXPECT_EQ(glColorAlphax(), 65536);
    EXPECT_FLOAT_EQ(GLPort::tglGetAlphaf(), 1.0f);
}

TEST_F(GLPortTest, ColourPushForms)
{
    GLPort::tglPushColor4(0.25f, 0.5f, 0.75f, 0.5f);
    // Fixed alpha product: 0.5 times 1.0 (4096) is 2048 / 4096 exactly.
    GLPort::tglPushColor4MA(Fixed(1.0f), Fixed(0.0f), Fixed(0.0f), Fixed::fromRaw(4096));
    const float* top = GLPort::tglGetColor4();
    EXPECT_FLOAT_EQ(top[0], 1.0f);
    EXPECT_FLOAT_EQ(top[3], 0.5f);
    EXPECT_EQ(GLPort::tglGetAlphax().raw(), 2048);

    const float half[4] = {0, 1, 0, 0.5f};
    // The MA forms take the colour as given and multiply only the alpha: 0.5 * 0.5 is 0.25.
    GLPort::tglPushColor4MA(half);
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), 0.25f);
    // Replaces the alpha, 0.75 and not 0.25 * 0.75, and carries the colour below upwards, so green
    // stays 1.
    GLPort::tglPushAlpha(Fixed(0.75f));
    EXPECT_FLOAT_EQ(GLPort::tglGetColor4f()[1], 1.0f);
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), 0.75f);
    GLPort::tglPushMulAlpha(Fixed::fromRaw(2048));
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), 0.375f);

    const Fixed* x = GLPort::tglGetColor4x();
    EXPECT_EQ(x[1].raw(), 4096);
    // 0.75 * 0.5 is 0.375, and 0.375 * 4096 is 1536.
    EXPECT_EQ(x[3].raw(), 1536);
    GLPort::tglPopColor4();
    // The same record, overwritten by the next call.
    EXPECT_EQ(GLPort::tglGetColor4x(), x);
    // The old pointer now shows the uncovered alpha, 0.75 * 4096. A caller that needs the earlier
    // values must copy them before the next call.
    EXPECT_EQ(x[3].raw(), 3072);

    // Five colours were pushed and one is popped above; these four pops reach the bottom entry.
    for (int i = 0; i < 4; ++i)
        GLPort::tglPopColor4();
    EXPECT_EQ(GLPort::GGLState.m_ColorStack.topIndex, 0);
    EXPECT_EQ(glColorAlphax(), 65536);
}

TEST_F(GLPortTest, PushesPastTheSixteenthKeepTheTopColour)
{
    // A scene nested deeper than the stack draws its deep levels with the
    // last colour that fitted, and the levels above it get theirs back.
    for (int i = 0; i < 15; ++i)
        GLPort::tglPushMulAlpha(0.5f);
    // Entry 0 is the starting colour, so fifteen pushes fill all sixteen entries.
    EXPECT_EQ(GLPort::GGLState.m_ColorStack.nextIndex, 16);
    const float deepest = GLPort::tglGetAlpha();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        GLPort::tglPushMulAlpha(0.5f);
    // A push that does not fit prints the failed condition to standard output and leaves the top
    // colour alone.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nextIndex < MaxDepth"), std::string::npos);
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), deepest);
    // Pushes that did not fit are still counted, so their three pops uncover nothing. Only the
    // fourth pop removes a stored colour, and alpha goes from 0.5 to the 15th power back to the
    // 14th.
    for (int i = 0; i < 3; ++i)
        GLPort::tglPopAlpha();
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), deepest);
    GLPort::tglPopAlpha();
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), deepest * 2);
    for (int i = 0; i < 14; ++i)
        GLPort::tglPopAlpha();
    EXPECT_EQ(GLPort::GGLState.m_ColorStack.topIndex, 0);

    // A pop with only the starting colour left prints its failed condition and keeps that colour,
    // so alpha stays 1.
    testing::internal::CaptureStdout();
    GLPort::tglPopAlpha();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("topIndex > 0"), std::string::npos);
    EXPECT_FLOAT_EQ(GLPort::tglGetAlpha(), 1.0f);
}

}  // namespace
