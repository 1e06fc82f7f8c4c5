/*
 * Draws small quads through the one Render2D instance and reads pixels, GL state, stream cursors
 * and recordings back to check them. A test loads textures, opens a batch with begin, picks a
 * texture with swapTexture, adds quads and draws them with end. Quads go in by several routes
 * (corner by corner, straight at the cursors, or as whole arrays), and some tests compare one
 * route with another. Recordings are taken between startRecording and stopRecording and put into a
 * later batch with replay. The batcher is shared, so a batch left open by one test would carry
 * over into the next.
 */
#include "GERender/Render2D.h"

#include <cstring>
#include <vector>

#include "GERender/GLTexture.h"
#include "GLTestSupport.h"

using gltest::kBlue;
using gltest::kGreen;
using gltest::kRed;
using gltest::kWhite;
using gltest::Rgba;
using gltest::writtenQuad;

namespace {

// The drawing helpers are static so that lambdas without captures can call them too.
class Render2DTest : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        glEnable(GL_TEXTURE_2D);
        // Without blending a covered pixel takes the quad's colour outright, so colours can be
        // compared for equality.
        glDisable(GL_BLEND);
    }

    // Render2D::end can leave the matrix mode at GL_TEXTURE, so it is put back here for whatever
    // runs next.
    void TearDown() override { glMatrixMode(GL_MODELVIEW); }

    // A texture of 32-bit pixels (alpha first), one colour per texel in a
    // row, nearest filtering.
    static void load(GLTexture& texture, std::vector<Rgba> const& texels)
    {
        // The bytes are reordered from r, g, b, a to a, r, g, b: an opaque red texel goes in as
        // 255, 255, 0, 0.
        std::vector<uint8_t> argb;
        for (Rgba const& c : texels)
            argb.insert(argb.end(), {c.a, c.r, c.g, c.b});
        // The image is one row high and as wide as the list. A failed ASSERT here returns from
        // load only, and the calling test goes on.
        ASSERT_EQ(texture.Load(argb.data(), unsigned(texels.size()), 1, 32, "texels"), 0);
        // Filters belong to the bound texture, so the bind comes first. Nearest filtering keeps
        // neighbouring texels from mixing, which exact colour checks rely on.
        glBindTexture(GL_TEXTURE_2D, texture.GetID());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Red, green, blue and white textures.
    static void loadFour(GLTexture (&t)[4])
    {
        Rgba const colours[4] = {kRed, kGreen, kBlue, kWhite};
        for (int i = 0; i < 4; ++i)
            load(t[i], {colours[i]});
    }

    // One quad over the whole texture, corners in the batcher's order.
    static void quad(float x0, float y0, float x1, float y1)
    {
        // The corners go top left, bottom left, bottom right, top right, with y growing downwards.
        Render2D& r = Render2D::instance();
        r.vertex2(x0, y0);
        r.tex2(0, 0);
        r.vertex2(x0, y1);
        r.tex2(0, 1);
        r.vertex2(x1, y1);
        r.tex2(1, 1);
        r.vertex2(x1, y0);
        r.tex2(1, 0);
    }

    // The same written straight at the cursors, with one colour per vertex.
    static void directQuad(float x0, float y0, float x1, float y1, Rgba colour)
    {
        Render2D& r = Render2D::instance();
        // Room is made before the cursors are read. On this route it is the only call that can
        // deal with a full slot, so writing without it could run past the slot's end.
        r.reserveQuads(1);
        Render2D::BatchBuffer& b = r.current();
        float const corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
        for (auto const& c : corners) {
            // Values are 16.16 fixed point, so 1.0 becomes 65536.
            int32_t const pos[2] = {GLPort::tglFloatToFixed(c[0]), GLPort::tglFloatToFixed(c[1])};
            int32_t const tex[2] = {GLPort::tglFloatToFixed(c[2]), GLPort::tglFloatToFixed(c[3])};
            std::memcpy(b.m_pPosCursor, pos, 8);
            std::memcpy(b.m_pTexCursor, tex, 8);
            std::memcpy(b.m_pColCursor, &colour, 4);
            // The three streams advance together, by 8, 8 and 4 bytes a corner. One quad thus
            // takes 32 bytes of positions, 32 of texture coordinates and 16 of colours.
            b.m_pPosCursor += 8;
            b.m_pTexCursor += 8;
            b.m_pColCursor += 4;
        }
    }

    static GLint binding(GLenum which)
    {
        // Starts at -1, which no GL object has as its name, so a query that writes nothing cannot
        // pass for "nothing bound".
        GLint name = -1;
        glGetIntegerv(which, &name);
        return name;
    }
};

TEST_F(Render2DTest, EmptyBatchMakesNoGLCall)
{
    Render2D& r = Render2D::instance();
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    // The two buffers are markers: if end touches the bindings although the batch is empty, they
    // are gone afterwards.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    ASSERT_EQ(r.begin(3), 1);
    // A second begin on an open batch returns 0, whatever mode it asks for.
    EXPECT_EQ(r.begin(11), 0);
    r.end();
    // end unbinds both buffers when it draws anything.
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), GLint(buffers[0]));
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), GLint(buffers[1]));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}

TEST_F(Render2DTest, TextureWithoutStorageDrawsWithNameZero)
{
    // Load is not called on this texture, so it has no storage to bind.
    GLTexture evicted;
    Render2D& r = Render2D::instance();
    r.begin(3);
    r.swapTexture(&evicted, 1, 0.0f);
    quad(10, 10, 20, 20);
    r.end();
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
}

// A picture refused for want of texture memory, or whose file does not
// decode, shows nothing where it stands; the other slots of its batch draw.
TEST_F(Render2DTest, ATextureWithoutStorageIsDrawnAbsent)
{
    GLTexture refused, red(false, 10);
    load(red, {kRed});
    // The screen is cleared after loading, so black at the first quad's place means that nothing
    // was drawn there.
    RH_ClearScreen();
    Render2D& r = Render2D::instance();
    r.begin(3);
    r.swapTexture(&refused, 1, 0.0f);
    quad(10, 10, 20, 20);
    r.swapTexture(&red, 1, 0.0f);
    quad(30, 10, 40, 20);
    r.end();
    EXPECT_EQ(pixel(15, 15), gltest::kBlack);
    EXPECT_EQ(pixel(35, 15), kRed);
}

// Each texture of a batch has a slot, and end draws slot by slot in the order the textures first
// came. Submission order therefore holds only within one texture, which matters as soon as quads
// of different textures overlap.
TEST_F(Render2DTest, QuadsAreDrawnGroupedBySlot)
{
    GLTexture a(false, 10), b(false, 10);
    load(a, {kRed});
    load(b, {kGreen});
    Render2D& r = Render2D::instance();
    r.begin(3);
    r.swapTexture(&a, 1, 0.0f);
    quad(10, 10, 20, 20);
    quad(30, 10, 40, 20);
    r.swapTexture(&b, 1, 0.0f);
    quad(55, 10, 70, 20);
    r.swapTexture(&a, 1, 0.0f);
    quad(50, 10, 60, 20);  // submitted after b's quad, drawn before it
    r.end();
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(pixel(35, 15), kRed);
    // x 52 lies only in a's last quad, x 57 in both that quad and b's, x 65 only in b's. Green at
    // 57 shows that b's slot was drawn last.
    EXPECT_EQ(pixel(52, 15), kRed);
    EXPECT_EQ(pixel(57, 15), kGreen);
    EXPECT_EQ(pixel(65, 15), kGreen);
}

// A batch has room for three textures, so the fourth makes the batcher draw what it holds and
// start again.
TEST_F(Render2DTest, FourthTextureRestartsTheBatchWithItsColours)
{
    GLTexture t[4] = {{false, 10}, {false, 10}, {false, 10}, {false, 10}};
    // White texels leave the vertex colour unchanged, so the pixels show the colour stream alone.
    for (GLTexture& texture : t)
        load(texture, {kWhite});
    Rgba const colours[4] = {kRed, kGreen, kRed, kBlue};
    Render2D& r = Render2D::instance();
    r.begin(Render2D::kModePosition | Render2D::kModeTexCoord | Render2D::kModeColor);
    for (int i = 0; i < 4; ++i) {
        r.swapTexture(&t[i], 1, 0.0f);
        // The quads start at x 10, 30, 50 and 70 and are 15 wide. Blue belongs to the last one
        // only, so a colour stream out of step with the positions after the restart would show.
        directQuad(10.0f + 20 * i, 30, 25.0f + 20 * i, 45, colours[i]);
    }
    r.end();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixel(15 + 20 * i, 35), colours[i]) << "texture " << i;
}

TEST_F(Render2DTest, FirstScrollOffsetWinsAndWrapModesComeBack)
{
    GLTexture a(false, 10), b(false, 10);
    // The texture is red on its left half and green on its right, so a shift by half swaps the two
    // colours.
    load(a, {kRed, kRed, kGreen, kGreen});
    load(b, {kBlue});
    Render2D& r = Render2D::instance();
    r.begin(3);
    r.swapTexture(&a, Render2D::kTexScrollS, 0.5f);
    quad(10, 50, 74, 60);
    r.swapTexture(&b, 1, 0.0f);
    quad(100, 50, 110, 60);
    // This swap asks for no scrolling, but a's slot already has the offset from its first swap, so
    // the row at y 70 comes out scrolled as well.
    r.swapTexture(&a, 1, 0.0f);
    quad(10, 70, 74, 80);
    r.end();
    // Scrolled by half the texture: green first, red wrapped in after it.
    for (int y : {55, 75}) {
        // Pixel 20 samples at (20.5 - 10) / 64 + 0.5 = 0.66, the third texel, green. Pixel 60
        // samples at 0.79 + 0.5 = 1.29, which wraps to 0.29, the second texel, red.
        EXPECT_EQ(pixel(20, y), kGreen) << y;
        EXPECT_EQ(pixel(60, y), kRed) << y;
    }
    EXPECT_EQ(pixel(105, 55), kBlue);

    GLint mode = 0;
    // The matrix mode stays at GL_TEXTURE after end, but the texture matrix must be the identity
    // again, or later textured drawing would be shifted. Entries 0, 5, 10 and 15 are its diagonal.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    GLfloat m[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // Wrap modes are kept per texture, so a has to be bound to read its own. Scrolling needed
    // repeat, and end must set clamping again.
    glBindTexture(GL_TEXTURE_2D, a.GetID());
    GLint wrap[2] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
    EXPECT_EQ(wrap[0], GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrap[1], GL_CLAMP_TO_EDGE);
}

TEST_F(Render2DTest, MoreQuadsThanASlotHoldsAreAllDrawn)
{
    GLTexture a(false, 10);
    load(a, {kWhite});
    Render2D& r = Render2D::instance();
    // 5000 one-pixel quads, 100 to a row; the slot fills at 4096, once
    // through vertex2 and tex2, once through the cursors.
    for (bool direct : {false, true}) {
        // Without this clear the pixels lit by the first pass would hide quads lost in the second.
        RH_ClearScreen();
        // The direct pass needs a mode with colours, because directQuad fills that stream too.
        r.begin(direct ? 11 : 3);
        r.swapTexture(&a, 1, 0.0f);
        for (int i = 0; i < 5000; ++i) {
            // Quad 4096, the first one past a full slot, lands at x 10 + 96 = 106, y 100 + 40 =
            // 140.
            float const x = float(10 + i % 100);
            float const y = float(100 + i / 100);
            if (direct)
                directQuad(x, y, x + 1, y + 1, kWhite);
            else
                quad(x, y, x + 1, y + 1);
        }
        r.end();
        std::vector<Rgba> block(100 * 50);
        // GL counts rows from the bottom: screen rows 100 to 149 are GL rows 171 down to 122, so
        // the block starts at 271 - 149 = 122.
        glReadPixels(10, 271 - 149, 100, 50, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
        int lit = 0;
        for (Rgba const& c : block)
            lit += c == kWhite;
        // The block has 100 x 50 pixels, one for each quad, so a single lost quad lowers the
        // count.
        EXPECT_EQ(lit, 5000) << (direct ? "direct" : "vertex2");
    }
}

}  // namespace

TEST_F(Render2DTest, ARecordingDrawsTheSameAgainAcrossTexturesAndABatchRestart)
{
    GLTexture t[4] = {{false, 10}, {false, 10}, {false, 10}, {false, 10}};
    loadFour(t);
    Render2D& r = Render2D::instance();
    Render2D::Recording recording;
    r.begin(3);
    r.startRecording(&recording);
    for (int i = 0; i < 4; ++i) {
        r.swapTexture(&t[i], 1, 0.0f);
        writtenQuad(10.0f + 20 * i, 10, 20.0f + 20 * i, 20);
    }
    // The fourth texture drew the first three: a later quad on the first
    // texture goes into the new batch.
    r.swapTexture(&t[0], 1, 0.0f);
    writtenQuad(90, 10, 100, 20);
    // Stopping comes before end, because an end inside the recorded stretch leaves the recording
    // incomplete.
    r.stopRecording();
    r.end();
    ASSERT_TRUE(recording.complete);
    Rgba const expected[5] = {kRed, kGreen, kBlue, kWhite, kRed};

    // The live drawing is wiped, so the colours read below can only come from the replay.
    glClear(GL_COLOR_BUFFER_BIT);
    r.begin(3);
    r.replay(recording);
    r.end();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pixel(15 + 20 * i, 15), expected[i]) << i;
}

// A recording takes in what writtenQuad adds. If anything else changes the batch meanwhile, the
// recording no longer tells the whole picture and must stay incomplete.
TEST_F(Render2DTest, DrawsTheRecordingCannotSeeLeaveItIncomplete)
{
    GLTexture a(false, 10);
    load(a, {kRed});
    Render2D& r = Render2D::instance();
    struct Case {
        char const* name;
        // Lambdas without captures convert to this plain pointer, so each one reaches the batcher
        // through instance().
        void (*draw)();
    };
    Case const cases[] = {
        {"vertex writers", [] { quad(10, 10, 20, 20); }},
        {"cursor writers", [] { directQuad(10, 10, 20, 20, kWhite); }},
        {"a drawer's word", [] { Render2D::instance().spoilRecording(); }},
        {"end", [] { Render2D::instance().end(); }},
    };
    for (Case const& c : cases) {
        Render2D::Recording recording;
        // Opened with colours for the sake of the case that writes at the cursors.
        r.begin(11);
        r.startRecording(&recording);
        r.swapTexture(&a, 1, 0.0f);
        writtenQuad(30, 10, 40, 20);
        c.draw();
        r.stopRecording();
        // In the "end" case the batch is closed already, so this call finds none open.
        r.end();
        EXPECT_FALSE(recording.complete) << c.name;
        // Nothing is put in from an incomplete recording.
        glClear(GL_COLOR_BUFFER_BIT);
        r.begin(3);
        r.replay(recording);
        r.end();
        // The recorded writtenQuad covers this pixel, so red here would mean that part of the
        // recording was replayed.
        EXPECT_NE(pixel(35, 15), kRed) << c.name;
    }
}

namespace {

// Runs of one-pixel quads, each run after a swap to texture[run.texture],
// laid out 100 to a row from (10, 10).
struct QuadRun {
    int texture;
    int quads;
    unsigned flags;
};

void drawRuns(GLTexture* textures, std::vector<QuadRun> const& runs)
{
    // n runs on across all runs, so no two quads share a pixel and the picture does not depend on
    // the order in which slots are drawn.
    int n = 0;
    for (QuadRun const& run : runs) {
        // The swap is made for every run, even when the texture stays the same. Those repeated
        // swaps are the ones a recording may leave out.
        Render2D::instance().swapTexture(&textures[run.texture], run.flags, 0.0f);
        for (int i = 0; i < run.quads; ++i, ++n) {
            float const x = float(10 + n % 100), y = float(10 + n / 100);
            writtenQuad(x, y, x + 1, y + 1);
        }
    }
}

// Rows come bottom first, which does not matter as long as whole screens are compared with each
// other.
std::vector<Rgba> screen()
{
    std::vector<Rgba> pixels(480 * 272);
    glReadPixels(0, 0, 480, 272, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

// Draws the runs live, then again while recording, then from the recording, and wants the same
// screen from the first and the last.
TEST_F(Render2DTest, ARecordingLeavesOutOnlySwapsThatChangeNothing)
{
    GLTexture t[4] = {{false, 10}, {false, 10}, {false, 10}, {false, 10}};
    loadFour(t);
    struct Case {
        char const* name;
        std::vector<QuadRun> runs;
        size_t swaps;  // swap steps recorded
    };
    // A run is {texture, quads, flags}. A swap to the texture already in use is not recorded, even
    // with other flags, as the first flags of a slot win. Going 0, 1, 0 records three swaps,
    // because each changes the slot. In the last case 4100 quads overflow a slot of 4096, and the
    // repeated swap after that is still left out, which gives 2.
    Case const cases[] = {
        {"the same texture again, other flags", {{0, 3, 1}, {0, 2, 0}}, 1},
        {"back to the first texture", {{0, 3, 1}, {1, 2, 1}, {0, 2, 1}}, 3},
        {"four textures, then the first twice", {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {0, 1, 1}, {0, 1, 1}}, 5},
        {"the same texture after a full slot", {{1, 4100, 1}, {1, 5, 1}, {2, 1, 1}}, 2},
    };
    Render2D& r = Render2D::instance();
    for (Case const& c : cases) {
        RH_ClearScreen();
        r.begin(3);
        drawRuns(t, c.runs);
        r.end();
        std::vector<Rgba> const live = screen();

        Render2D::Recording recording;
        r.begin(3);
        r.startRecording(&recording);
        drawRuns(t, c.runs);
        r.stopRecording();
        r.end();
        ASSERT_TRUE(recording.complete) << c.name;
        size_t swaps = 0;
        // Only steps with a texture are swaps, so the others are not counted.
        for (Render2D::Recording::Step const& step : recording.steps)
            swaps += step.texture != nullptr;
        EXPECT_EQ(swaps, c.swaps) << c.name;

        RH_ClearScreen();
        r.begin(3);
        r.replay(recording);
        r.end();
        EXPECT_TRUE(screen() == live) << c.name;
    }
}

// Each case runs twice, once through the single call drawQuads and once through the four calls it
// stands for. Screen, cursors and the recording's state must agree.
TEST_F(Render2DTest, DrawQuadsDrawsAsBeginSwapWriteAndEnd)
{
    GLTexture red(false, 10), green(false, 10), white(false, 10);
    load(red, {kRed});
    load(green, {kGreen});
    load(white, {kWhite});
    // count quads side by side from (10, 10), and one colour per quad.
    struct Quads {
        // Two fixed-point values per corner in each array, and four equal colours per quad.
        std::vector<int32_t> positions, coords;
        std::vector<Rgba> colours;
    };
    auto makeQuads = [](unsigned count) {
        Quads q;
        Rgba const palette[3] = {kBlue, kGreen, kRed};
        for (unsigned i = 0; i < count; ++i) {
            // Quads are 10 wide with gaps of 5: x 10 to 20, 25 to 35, 40 to 50.
            float const x0 = 10.0f + 15 * i, x1 = x0 + 10, y0 = 10, y1 = 20;
            float const corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
            for (auto const& c : corners) {
                q.positions.insert(q.positions.end(), {GLPort::tglFloatToFixed(c[0]), GLPort::tglFloatToFixed(c[1])});
                q.coords.insert(q.coords.end(), {GLPort::tglFloatToFixed(c[2]), GLPort::tglFloatToFixed(c[3])});
                q.colours.push_back(palette[i % 3]);
            }
        }
        return q;
    };
    unsigned const coloured = Render2D::kModePosition | Render2D::kModeTexCoord | Render2D::kModeColor;
    struct Case {
        char const* name;
        unsigned mode;
        GLTexture* texture;
        unsigned count;
        bool colours;
        bool open;  // a batch holding a green quad is open
        bool recording;
    };
    Case const cases[] = {
        {"one quad", 3, &red, 1, false, false, false},
        {"three coloured quads", coloured, &white, 3, true, false, false},
        {"no quads", 3, &red, 0, false, false, false},
        {"into an open batch", 3, &red, 2, false, true, false},
        {"while recording", 3, &red, 2, false, false, true},
    };
    Render2D& r = Render2D::instance();
    for (Case const& c : cases) {
        Quads const q = makeQuads(c.count);
        std::vector<Rgba> screens[2];
        size_t cursors[2][3] = {};
        bool complete[2] = {};
        for (int way = 0; way < 2; ++way) {
            glClear(GL_COLOR_BUFFER_BIT);
            Render2D::Recording recording;
            if (c.recording)
                r.startRecording(&recording);
            // With this batch open, the later begin is refused and the quads join the green one.
            // The end that follows draws both, and drawQuads has to come to the same result.
            if (c.open) {
                r.begin(3);
                r.swapTexture(&green, 1, 0.0f);
                writtenQuad(10, 40, 20, 50);
            }
            void const* colours = c.colours ? q.colours.data() : nullptr;
            if (way == 0) {
                r.drawQuads(c.mode, c.texture, 1, 0.0f, q.positions.data(), q.coords.data(), colours, c.count);
            } else {
                r.begin(c.mode);
                r.swapTexture(c.texture, 1, 0.0f);
                r.writeQuads(q.positions.data(), q.coords.data(), colours, c.count);
                r.end();
            }
            r.stopRecording();
            complete[way] = recording.complete;
            screens[way] = screen();
            Render2D::BatchBuffer& b = r.current();
            // Offsets from the start of each stream are kept, since raw pointers would agree only
            // if both ways ended in the same buffer.
            cursors[way][0] = size_t(b.m_pPosCursor - b.m_pPositions);
            cursors[way][1] = size_t(b.m_pTexCursor - b.m_pTexCoords);
            cursors[way][2] = size_t(b.m_pColCursor - b.m_pColors);
        }
        EXPECT_TRUE(screens[0] == screens[1]) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cursors[0][i], cursors[1][i]) << c.name << " stream " << i;
        EXPECT_EQ(complete[0], complete[1]) << c.name;
        // The screen now shows the second way; the comparison above carries the result over to the
        // first. With a count of zero there is no quad to look for.
        if (c.count) {
            EXPECT_EQ(pixel(15, 15), c.colours ? kBlue : kRed) << c.name;
        }
        if (c.open) {
            EXPECT_EQ(pixel(15, 45), kGreen) << c.name;
        }
    }
}

// Quads moved on their way into the batch reach it as the moved quads
// written plainly would: the same pixels, cursors and recording, across a
// slot that fills and with a move that takes values below zero.
TEST_F(Render2DTest, MovedQuadsReachTheBatchAsTheMovedQuadsWouldWrittenPlainly)
{
    GLTexture white(false, 10);
    load(white, {kWhite});
    // count one-pixel quads, 100 to a row from (x, 100), in 16.16.
    auto makeQuads = [](unsigned count, float x, std::vector<int32_t>& positions, std::vector<int32_t>& coords) {
        positions.clear();
        coords.clear();
        for (unsigned i = 0; i < count; ++i) {
            float const x0 = x + float(i % 100), y0 = float(100 + i / 100);
            // These corners go round the other way from those in quad: top left, top right, bottom
            // right, bottom left.
            float const corners[4][4] = {{x0, y0, 0, 0}, {x0 + 1, y0, 1, 0}, {x0 + 1, y0 + 1, 1, 1}, {x0, y0 + 1, 0, 1}};
            for (auto const& c : corners) {
                positions.insert(positions.end(), {GLPort::tglFloatToFixed(c[0]), GLPort::tglFloatToFixed(c[1])});
                coords.insert(coords.end(), {GLPort::tglFloatToFixed(c[2]), GLPort::tglFloatToFixed(c[3])});
            }
        }
    };
    struct Case {
        char const* name;
        unsigned count;
        float from;  // where the quads are before the move
        int dx, dy;  // the move in whole pixels
        bool recording;
    };
    // In the third case x0 runs from -20 to 19 before the move and from 30 to 69 after it, so
    // negative fixed-point values take part.
    Case const cases[] = {
        {"three quads", 3, 30, 5, 7, false},
        {"more than a slot holds", 5000, 10, 0, 3, false},
        {"from left of the screen", 40, -20, 50, 0, false},
        {"while recording", 3, 30, -4, 2, true},
    };
    Render2D& r = Render2D::instance();
    for (Case const& c : cases) {
        std::vector<int32_t> moved, coords, before, unused;
        // Whole-pixel moves are exact in 16.16: 30 + 5 gives 35 * 65536, the same as 30 * 65536 +
        // 5 * 65536. Both routes can therefore match to the bit.
        makeQuads(c.count, c.from + float(c.dx), moved, coords);
        // A move leaves texture coordinates alone, so the second set is dropped and both ways use
        // coords.
        makeQuads(c.count, c.from, before, unused);
        // The moved quads are dy lower than those before the move.
        for (size_t k = 0; k < moved.size(); k += 2)
            moved[k + 1] += c.dy * 65536;
        std::vector<Rgba> screens[2];
        size_t cursors[2][3] = {};
        Render2D::Recording recordings[2];
        for (int way = 0; way < 2; ++way) {
            RH_ClearScreen();
            // Recording here spans begin and end. Both ways do the same, so what they recorded can
            // still be compared.
            if (c.recording)
                r.startRecording(&recordings[way]);
            r.begin(3);
            r.swapTexture(&white, 1, 0.0f);
            if (way == 0)
                r.writeQuads(moved.data(), coords.data(), nullptr, c.count);
            else
                r.writeMovedQuads(before.data(), coords.data(), c.count, c.dx * 65536, c.dy * 65536);
            // Cursors are read before end, while they still show how far this batch has been
            // filled. After 5000 quads they also show how the full slot was handled.
            Render2D::BatchBuffer& b = r.current();
            cursors[way][0] = size_t(b.m_pPosCursor - b.m_pPositions);
            cursors[way][1] = size_t(b.m_pTexCursor - b.m_pTexCoords);
            cursors[way][2] = size_t(b.m_pColCursor - b.m_pColors);
            r.end();
            r.stopRecording();
            screens[way] = screen();
        }
        EXPECT_TRUE(screens[0] == screens[1]) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cursors[0][i], cursors[1][i]) << c.name << " stream " << i;
        // In the cases that do not record, both sides are empty and agree trivially; the size
        // check below makes sure the recording case holds data.
        EXPECT_TRUE(recordings[0].positions == recordings[1].positions) << c.name;
        EXPECT_TRUE(recordings[0].coords == recordings[1].coords) << c.name;
        EXPECT_EQ(recordings[0].steps.size(), recordings[1].steps.size()) << c.name;
        if (c.recording) {
            // A quad's positions take 4 corners x 2 values x 4 bytes = 32 bytes, so three quads
            // give 96.
            EXPECT_EQ(size_t(c.count) * 32, recordings[1].positions.size()) << c.name;
        }
        // The first quad is lit where the move put it.
        int const x = int(c.from) + c.dx;
        // For the first case this is x 30 + 5 = 35, y 100 + 7 = 107.
        if (x >= 0) {
            EXPECT_EQ(kWhite, pixel(x, 100 + c.dy)) << c.name;
        }
    }
}
