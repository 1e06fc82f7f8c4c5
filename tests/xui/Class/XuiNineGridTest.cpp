// The nine-grid: its pieces, drawn on the shared GL context from a picture
// whose corners, edges and centre have colours of their own; loading, hit
// testing and preloading as the image does, never resized.
#include <gtest/gtest.h>

#include <string>

#include "XuiClassGLTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Class/XuiNineGridClass.h"

namespace {

using gltest::kBlack;
using gltest::kBlue;
using gltest::kGreen;
using gltest::kRed;
using gltest::pixel;
using gltest::Rgba;

Xui::XuiNineGrid* GridOf(_XUIOBJ* hObj)
{
    return xuitest::PartOf<Xui::XuiNineGrid>(hObj);
}

class XuiNineGridTest : public xuitest::XuiClassGLTest {
protected:
    void SetUp() override
    {
        XuiClassGLTest::SetUp();
        xuitest::g_hostBasePath = mDir.Path("");
        mHost = Create("Host", "scene");
        WriteFrame("frame.tga", 30);
        WriteHalfClearTga("half.tga");
    }

    // size x size in three bands each way: red corners, green edges, a blue
    // centre.
    void WriteFrame(const char* name, int size)
    {
        WriteTga(name, size, size, 24, [size](int x, int y) {
            const int middles = (x >= size / 3 && x < 2 * size / 3) + (y >= size / 3 && y < 2 * size / 3);
            return middles == 2 ? std::string("\xff\x00\x00", 3)
                                : middles == 1 ? std::string("\x00\xff\x00", 3) : std::string("\x00\x00\xff", 3);
        });
    }

    void TearDown() override
    {
        DestroyObjects();
        XuiClassGLTest::TearDown();
        Xui::XuiCachingImageEnable(0);
    }

    // A 200 x 100 nine-grid at (100, 100) under the host with the picture and
    // the same offset on every side, its resources initialised.
    _XUIOBJ* MakeGrid(const char* file, uint32_t offset, float width = 200, float height = 100)
    {
        _XUIOBJ* grid = Create("XuiNineGrid", "grid");
        Xui::XuiElement* element = Xui::XuiElementFromHandle(grid);
        element->m_Width = width;
        element->m_Height = height;
        element->m_Position = XUIVector{100, 100, 0};
        element->SetTransfromInfoChangeBits(Xui::XUI_XFORM_POSITION);
        Xui::XuiNineGrid* self = GridOf(grid);
        self->m_LeftOffset = self->m_TopOffset = self->m_RightOffset = self->m_BottomOffset = offset;
        self->m_TextureFileName = file;
        Link(mHost, grid);
        InitResources(grid);
        return grid;
    }

    _XUIOBJ* mHost = nullptr;
};

TEST_F(XuiNineGridTest, PiecesInOrderAndUnderTheirConditions)
{
    Xui::XuiNineGridPiece p[9];
    // All offsets 0: only the centre, with the whole texture.
    ASSERT_EQ(1, Xui::XuiNineGridPieces(200, 100, 30, 30, 0, 0, 0, 0, false, p));
    EXPECT_EQ(0.0f, p[0].x);
    EXPECT_EQ(200.0f, p[0].width);
    EXPECT_EQ(100.0f, p[0].height);
    EXPECT_EQ(0.0f, p[0].left);
    EXPECT_EQ(1.0f, p[0].right);
    EXPECT_EQ(1.0f, p[0].bottom);

    // Every offset: four edges, four corners, the centre last.
    ASSERT_EQ(9, Xui::XuiNineGridPieces(200, 100, 30, 30, 10, 5, 20, 15, false, p));
    const float expected[9][8] = {
        {0, 0, 10, 100, 0, 0, 10.f / 30, 1},
        {0, 0, 200, 5, 0, 0, 1, 5.f / 30},
        {180, 0, 20, 100, 10.f / 30, 0, 1, 1},
        {0, 85, 200, 15, 0, 15.f / 30, 1, 1},
        {0, 0, 10, 5, 0, 0, 10.f / 30, 5.f / 30},
        {180, 0, 20, 5, 10.f / 30, 0, 1, 5.f / 30},
        {0, 85, 10, 15, 0, 15.f / 30, 10.f / 30, 1},
        {180, 85, 20, 15, 10.f / 30, 15.f / 30, 1, 1},
        {10, 5, 170, 80, 10.f / 30, 5.f / 30, 10.f / 30, 15.f / 30},
    };
    for (int i = 0; i < 9; ++i) {
        const float got[8] = {p[i].x, p[i].y, p[i].width, p[i].height, p[i].left, p[i].top, p[i].right, p[i].bottom};
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(expected[i][k], got[k]) << "piece " << i << " value " << k;
    }

    // No centre when asked, or when it has no positive width or height; the
    // edges and corners still draw, overlapping.
    EXPECT_EQ(8, Xui::XuiNineGridPieces(200, 100, 30, 30, 10, 10, 10, 10, true, p));
    EXPECT_EQ(8, Xui::XuiNineGridPieces(20, 100, 30, 30, 12, 10, 12, 10, false, p));
    EXPECT_EQ(8, Xui::XuiNineGridPieces(200, 20, 30, 30, 10, 10, 10, 10, false, p));
    // Only the sides that have a width: here the left edge and the centre.
    EXPECT_EQ(2, Xui::XuiNineGridPieces(200, 100, 30, 30, 10, 0, 0, 0, false, p));
    EXPECT_EQ(10.0f, p[1].x);
    EXPECT_EQ(190.0f, p[1].width);
}

TEST_F(XuiNineGridTest, BordersKeepTheirThicknessAndTheCentreStretches)
{
    struct Probe {
        int x, y;
        Rgba framed, stretched, noCentre;
    } probes[] = {
        {105, 105, kRed, kRed, kRed},      // corner
        {200, 105, kGreen, kGreen, kGreen},  // top edge
        {105, 150, kGreen, kGreen, kGreen},  // left edge
        {200, 150, kBlue, kBlue, kBlack},       // centre
        // Just inside the border: the centre's edge when framed, the picture's
        // left edge band when stretched.
        {130, 150, kBlue, kGreen, kBlack},
        {295, 195, kRed, kRed, kRed},      // bottom right corner
        {305, 150, kBlack, kBlack, kBlack},
    };
    _XUIOBJ* framed = MakeGrid("frame.tga", 10);
    Render(mHost);
    for (const Probe& p : probes)
        EXPECT_EQ(p.framed, pixel(p.x, p.y)) << "framed " << p.x << ", " << p.y;

    GridOf(framed)->m_NoCenter = 1;
    Render(mHost);
    for (const Probe& p : probes)
        EXPECT_EQ(p.noCentre, pixel(p.x, p.y)) << "no centre " << p.x << ", " << p.y;
    XuiDestroyObject(framed);

    _XUIOBJ* stretched = MakeGrid("frame.tga", 0);
    Render(mHost);
    for (const Probe& p : probes)
        EXPECT_EQ(p.stretched, pixel(p.x, p.y)) << "stretched " << p.x << ", " << p.y;

    // Hidden or transparent grids draw nothing.
    Xui::XuiElementFromHandle(stretched)->m_Opacity = 0.0f;
    Render(mHost);
    EXPECT_EQ(kBlack, pixel(200, 150));
}

// The right border reaches the element's last column, also on a grid
// narrower than its picture (a button face on a small button); nothing is
// drawn past it.
TEST_F(XuiNineGridTest, TheRightBorderIsDrawnToTheLastColumn)
{
    struct Case {
        float width;
        int lastColumn;
    } cases[] = {{200, 299}, {25, 124}, {21, 120}};
    for (const Case& c : cases) {
        _XUIOBJ* grid = MakeGrid("frame.tga", 10, c.width);
        Render(mHost);
        const int rightEdgeStart = c.lastColumn - 9;
        for (int x = rightEdgeStart; x <= c.lastColumn; ++x) {
            EXPECT_EQ(kGreen, pixel(x, 150)) << "width " << c.width << ", right edge at x " << x;
            EXPECT_EQ(kRed, pixel(x, 105)) << "width " << c.width << ", top right corner at x " << x;
            EXPECT_EQ(kRed, pixel(x, 195)) << "width " << c.width << ", bottom right corner at x " << x;
        }
        EXPECT_EQ(kBlack, pixel(c.lastColumn + 1, 150)) << "width " << c.width;
        XuiDestroyObject(grid);
    }
}

// A grid keeps the quads of its last draw: a new size, new borders or a
// picture of another size draw what a fresh grid of the same kind draws.
TEST_F(XuiNineGridTest, KeptPiecesFollowTheSizeTheBordersAndThePicture)
{
    // 60 x 60 in bands of 20: with borders of 10 the centre piece starts in
    // the picture's edge band, where the 30 x 30 picture's starts in its blue
    // centre.
    WriteFrame("frame60.tga", 60);
    _XUIOBJ* grid = MakeGrid("frame.tga", 10);
    Render(mHost);
    ASSERT_EQ(kGreen, pixel(295, 150));
    ASSERT_EQ(kBlue, pixel(130, 150));

    // Narrower: the right edge moves in with the element's last column.
    Xui::XuiElementFromHandle(grid)->m_Width = 100;
    Render(mHost);
    EXPECT_EQ(kGreen, pixel(195, 150));
    EXPECT_EQ(kRed, pixel(195, 105));
    EXPECT_EQ(kBlack, pixel(200, 150));
    EXPECT_EQ(kBlack, pixel(295, 150));

    // No borders: the whole picture stretched, its left band just inside.
    Xui::XuiNineGrid* self = GridOf(grid);
    self->m_LeftOffset = self->m_TopOffset = self->m_RightOffset = self->m_BottomOffset = 0;
    Render(mHost);
    EXPECT_EQ(kGreen, pixel(105, 150));
    EXPECT_EQ(kBlue, pixel(150, 150));

    // Borders again, over a picture of another size.
    self->m_LeftOffset = self->m_TopOffset = self->m_RightOffset = self->m_BottomOffset = 10;
    ASSERT_EQ(XUI_S_OK, SetString(grid, "TextureFileName", "frame60.tga", Xui::XuiNineGrid::s_hClass));
    Render(mHost);
    EXPECT_EQ(kRed, pixel(105, 105));
    EXPECT_EQ(kGreen, pixel(113, 150));
    EXPECT_EQ(kBlue, pixel(150, 150));
}

TEST_F(XuiNineGridTest, TheElementKeepsItsSize)
{
    _XUIOBJ* grid = MakeGrid("frame.tga", 10);
    EXPECT_NE(nullptr, GridOf(grid)->m_pCurrent);
    EXPECT_EQ(200.0f, Xui::XuiElementFromHandle(grid)->m_Width);
    EXPECT_EQ(100.0f, Xui::XuiElementFromHandle(grid)->m_Height);
    _XUIOBJ* empty = MakeGrid("frame.tga", 10, 0, 0);
    EXPECT_NE(nullptr, GridOf(empty)->m_pCurrent);
    EXPECT_EQ(0.0f, Xui::XuiElementFromHandle(empty)->m_Width);
    EXPECT_EQ(0.0f, Xui::XuiElementFromHandle(empty)->m_Height);
}

TEST_F(XuiNineGridTest, AMissingPictureIsSaidAndNeitherDrawnNorHit)
{
    testing::internal::CaptureStdout();
    _XUIOBJ* grid = MakeGrid("missing.png", 10);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("XuiImage::SetImage failed file = " + mDir.Path("missing.png") +
                                           ", XuiElement path = scene/grid"))
        << said;
    EXPECT_EQ(nullptr, GridOf(grid)->m_pCurrent);
    Render(mHost);
    EXPECT_EQ(kBlack, pixel(200, 150));
    EXPECT_EQ(0, Hit(grid, 200, 150));

    // A new name loads at once; the same name again loads nothing more.
    ASSERT_EQ(XUI_S_OK, SetString(grid, "TextureFileName", "frame.tga", Xui::XuiNineGrid::s_hClass));
    Xui::XuiTexture* loaded = GridOf(grid)->m_pCurrent;
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(XUI_S_OK, SetString(grid, "TextureFileName", "frame.tga", Xui::XuiNineGrid::s_hClass));
    EXPECT_EQ(loaded, GridOf(grid)->m_pCurrent);
    EXPECT_EQ(1u, GridOf(grid)->m_Cache.Count());

    // Discarding drops the picture until the next InitResources.
    XUIMessageDiscardResources discard = {0};
    XuiSendMessageData(grid, XM_DISCARD_RESOURCES, &discard, sizeof(discard));
    EXPECT_EQ(nullptr, GridOf(grid)->m_pCurrent);
    EXPECT_TRUE(GridOf(grid)->m_Cache.Empty());
    InitResources(grid);
    EXPECT_NE(nullptr, GridOf(grid)->m_pCurrent);
}

TEST_F(XuiNineGridTest, HitsFollowThePictureStretchedOverTheElement)
{
    // A 200 x 100 grid over a picture whose left half is transparent.
    _XUIOBJ* grid = MakeGrid("half.tga", 3);
    XUIMessageDiscardResources flags = {0};
    XuiSendMessageData(grid, XM_GET_DISCARD_FLAGS, &flags, sizeof(flags));
    EXPECT_EQ(1u, flags.dwFlags);
    Xui::XuiElementFromHandle(grid)->m_EnableEffects = 1;
    GridOf(grid)->m_Cache.Clear();
    GridOf(grid)->m_pCurrent = nullptr;
    InitResources(grid);
    ASSERT_NE(nullptr, GridOf(grid)->m_pCurrent);
    EXPECT_EQ(0, Hit(grid, 150, 150));
    EXPECT_EQ(1, Hit(grid, 250, 150));
    EXPECT_EQ(0, Hit(grid, 310, 150));
}

TEST_F(XuiNineGridTest, TimelinePicturesArePreloaded)
{
    WriteTga("a.tga");
    WriteTga("b.tga");
    _XUIOBJ* host = BuildScene("<Host><Properties><Id>scene</Id></Properties>"
                               "<XuiNineGrid><Properties><Id>grid</Id><Width>10</Width><Height>10</Height>"
                               "<TextureFileName>frame.tga</TextureFileName></Properties></XuiNineGrid>"
                               "<Timelines><Timeline><Id>grid</Id><TimelineProp>TextureFileName</TimelineProp>"
                               "<KeyFrame><Time>0</Time><Prop>a.tga</Prop></KeyFrame>"
                               "<KeyFrame><Time>10</Time><Prop>b.tga</Prop></KeyFrame>"
                               "</Timeline></Timelines></Host>");
    ASSERT_NE(nullptr, host);
    _XUIOBJ* grid = XuiGetOuter(Xui::XuiFindChild(host, "grid", nullptr));
    Xui::XuiNineGrid* self = GridOf(grid);
    ASSERT_NE(nullptr, self);
    InitResources(grid);
    EXPECT_EQ(1u, self->m_Cache.Count());

    Xui::XuiCachingImageEnable(1);
    InitResources(grid);
    for (const char* name : {"a.tga", "b.tga", "frame.tga"})
        EXPECT_NE(nullptr, self->m_Cache.Find(name)) << name;
    EXPECT_EQ(self->m_Cache.Find("frame.tga"), self->m_pCurrent);
    EXPECT_EQ(10.0f, Xui::XuiElementFromHandle(grid)->m_Width);
}

}  // namespace
