// Map layers: texture lists into slots, layers that follow the camera with
// their parallax, scroll and wrap by themselves, texture animations, and the
// drawing of tiles (wrapped columns, mirroring, occlusion through the depth
// grid, tiles the textures cannot show) read back from the screen.
#include "GE2D/Map/XMap.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>

#include "../ScratchDir.h"
#include "GERender/GLTextureManager.h"
#include "GERender/Render2D.h"
#include "MapDrawSupport.h"
#include "MapFileWriter.h"

namespace {

using CompressedMap::MapTile;
using gltest::Rgba;
using mapfile::LayerSpec;
using maptest::rect;
using maptest::Vec2;

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kMagenta{255, 0, 255, 255};

class XMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        std::strcpy(savedPath, XMap::sTexturePath);
        useTextureFolder(folder.path());
    }
    void TearDown() override { std::strcpy(XMap::sTexturePath, savedPath); }

    void useTextureFolder(const std::string& path)
    {
        ASSERT_LT(path.size(), sizeof XMap::sTexturePath);
        std::strcpy(XMap::sTexturePath, path.c_str());
    }
    // A texture of w x h pixels coloured by colour(x, y), as name.tga.
    void texture(const std::string& name, unsigned w, unsigned h, const std::function<Rgba(unsigned, unsigned)>& colour)
    {
        fixtures::Bytes rgba;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                const Rgba c = colour(x, y);
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
        fixtures::writeFile(folder.path(name + ".tga"), mapfile::tgaFile(w, h, rgba));
    }
    void solid(const std::string& name, Rgba c, unsigned side = 16)
    {
        texture(name, side, side, [c](unsigned, unsigned) { return c; });
    }
    void list(const std::vector<std::string>& files, const std::string& sub = "",
              uint32_t magic = mapfile::kTextureListMagic)
    {
        const std::string dir = sub.empty() ? folder.path() : folder.path(sub);
        std::filesystem::create_directories(dir);
        fixtures::writeFile(dir + "/MapTextureNameList.mtext", mapfile::textureList(files, magic));
    }
    std::string mapFile(const std::vector<LayerSpec>& layers, const std::vector<mapfile::AnimSpec>& anims = {})
    {
        const std::string path = folder.path("map.wmp");
        fixtures::writeFile(path, mapfile::wmpFile(layers, anims));
        return path;
    }

    scratch::ScratchDir folder{"xmap"};
    char savedPath[256] = {};
};

// Three layers (a map needs layer 2): row-major 0, blocked 1 and 2.
std::vector<LayerSpec> threeLayers(unsigned width = 32, unsigned height = 17)
{
    std::vector<LayerSpec> layers;
    layers.emplace_back(CompressedMap::kRowMajor, width, height, 900);
    layers.emplace_back(CompressedMap::kBlocked, width, height, 500);
    layers.emplace_back(CompressedMap::kBlocked, width, height, 100);
    return layers;
}

TEST_F(XMapTest, TextureListsFillTheSlotsInOrder)
{
    solid("a", kRed);
    solid("c", kBlue);
    fixtures::writeFile(folder.path("a.udi"),
                        fixtures::udiFile({32, 32, 2, 32, 0}, fixtures::Bytes(32 * 32 * 4, 0x80), false));
    solid("07/a", kRed);
    solid("07/c", kBlue);
    list({"a.png", "b.png", "c.png"});
    list({"a.png", "b.png", "c.png"}, "07");
    GLTextureManager* manager = gxGetTextureManager();
    const GLTexture::TextureParam before = {0x2601, 0, 0x2901};
    manager->m_DefaultParam = before;

    // A name that loads under neither extension keeps its slot, empty, in
    // both forms: later names keep their slot numbers.
    for (int form = 0; form < 2; ++form) {
        XMap map;
        EXPECT_TRUE(form == 0 ? map.loadSourceRes("map") : map.loadSourceRes(7));
        ASSERT_EQ(4u, map.slots.size()) << "form " << form;
        EXPECT_EQ(nullptr, map.slots[0].texture);
        ASSERT_NE(nullptr, map.slots[1].texture);
        EXPECT_EQ(nullptr, map.slots[2].texture);
        ASSERT_NE(nullptr, map.slots[3].texture);
        // ".udi" is tried first.
        EXPECT_EQ(form == 0 ? 32u : 16u, map.slots[1].texture->GetWidth());
        EXPECT_EQ(3, map.slots[3].currentFrame);
        EXPECT_EQ(0x2600u, map.slots[3].texture->m_Param.filter);
        EXPECT_EQ(0x812Fu, map.slots[3].texture->m_Param.wrap);
        EXPECT_EQ(before.filter, manager->m_DefaultParam.filter);
        EXPECT_EQ(before.wrap, manager->m_DefaultParam.wrap);
    }

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"wrong magic", [&] { list({"a.png"}, "", 0x12345678); }, "No texture name list file is invalid!"},
        {"no list", [&] { std::filesystem::remove(folder.path("MapTextureNameList.mtext")); },
         "No texture name list file found!"},
        {"101 names", [&] { list(std::vector<std::string>(101, "a.png")); }, "at most 100"},
        {"a name of 76 characters", [&] { list({"a.png", std::string(72, 'n') + ".png"}); }, "at most 75"},
    };
    for (const Case& c : cases) {
        c.make();
        XMap map;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(map.loadSourceRes("map")) << c.what;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.what << ": " << said;
        EXPECT_EQ(1u, map.slots.size()) << c.what;
        EXPECT_EQ(before.filter, manager->m_DefaultParam.filter) << c.what;
    }

    // A name that climbs out of the texture folder gets no texture.
    solid("x/inside", kGreen);
    useTextureFolder(folder.path("x"));
    list({"../a.png", "inside.png"}, "x");
    XMap map;
    EXPECT_TRUE(map.loadSourceRes("map"));
    ASSERT_EQ(3u, map.slots.size());
    EXPECT_EQ(nullptr, map.slots[1].texture);
    EXPECT_NE(nullptr, map.slots[2].texture);
    manager->m_DefaultParam = {0x2601, 0, 0x812F};
}

TEST_F(XMapTest, LayersFollowTheCameraWithTheirParallax)
{
    std::vector<LayerSpec> layers = threeLayers(40, 20);
    layers[0].parallaxX = layers[0].parallaxY = 25;
    layers[0].fill(0, 0, 40, 20, MapTile{0, 1, 0, 0});
    layers[1].fill(2, 3, 11, 4, MapTile{0, 1, 0, 0});
    layers[2].at(0, 0) = MapTile{0, 1, 0, 0};
    XMap map;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(map.loadMapFile(mapFile(layers).c_str()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Load map texture failed!"));
    // A map of three layers has no layers 3 to 5.
    for (int n = 3; n < 6; ++n) {
        EXPECT_EQ(nullptr, map.getLayer(n));
        EXPECT_FALSE(map.setLayerSpeed(MapLayer(n), Vec2(1, 1)));
        EXPECT_FALSE(map.setAutoScroll(MapLayer(n), Vec2(1, 1)));
    }
    XRenderAbleController renderList;
    map.getRenderAble(renderList);
    EXPECT_EQ(3, renderList.getCount());
    EXPECT_EQ(48u, map.mapWidth);  // the blocked layers are stored 48 wide
    EXPECT_EQ(48u, map.getLayer(1)->data->width);
    EXPECT_EQ(20u, map.mapHeight);
    EXPECT_FLOAT_EQ(500, map.getLayer(1)->getRenderParams().depth);

    XMapData* sky = map.getLayer(0);
    XMapData* rocks = map.getLayer(1);
    XMapData* wall = map.getLayer(2);
    EXPECT_TRUE(sky->parallaxOn);
    EXPECT_FALSE(rocks->parallaxOn);
    EXPECT_EQ(Vec2(32, 48), rocks->contentBounds.min);
    EXPECT_EQ(Vec2(192, 96), rocks->contentBounds.max);

    EXPECT_TRUE(map.setLayerSpeed(MapLayer_1, Vec2(1, 1)));
    EXPECT_FALSE(rocks->parallaxOn);
    EXPECT_TRUE(map.setLayerSpeed(MapLayer_2, Vec2(0.5f, 1)));
    EXPECT_TRUE(wall->parallaxOn);
    map.updateViewFrustum(rect(10, 20));
    EXPECT_EQ(Vec2(10, 20), wall->frustum.min);
    map.updateViewFrustum(rect(110, 60));
    EXPECT_EQ(Vec2(110, 60), rocks->frustum.min);
    EXPECT_EQ(Vec2(590, 332), rocks->frustum.max);
    EXPECT_EQ(Vec2(60, 60), wall->frustum.min);
    EXPECT_EQ(Vec2(35, 30), sky->frustum.min);
    EXPECT_EQ(Vec2(10, 20), map.lastView.min);

    // A stopped map does not follow; a restart puts every layer on the view.
    map.viewState = 2;
    map.updateViewFrustum(rect(300, 60));
    EXPECT_EQ(Vec2(60, 60), wall->frustum.min);
    map.setViewFrustum(rect(5, 6));
    for (XMapData* layer : {sky, rocks, wall})
        EXPECT_EQ(Vec2(5, 6), layer->frustum.min);
}

TEST_F(XMapTest, AutoScrollWrapsAlongTheAxesItWasSwitchedOnFor)
{
    std::vector<LayerSpec> layers = threeLayers(40, 20);
    layers[1].fill(2, 3, 11, 4, MapTile{0, 1, 0, 0});  // content 32..192 x 48..96
    layers[2].fill(5, 0, 1, 20, MapTile{0, 1, 0, 0});  // one column: span 0
    XMap map;
    ASSERT_TRUE(map.loadMapFile(mapFile(layers).c_str()));
    XMapData* rocks = map.getLayer(1);
    map.setViewFrustum(rect(0, 0));

    EXPECT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(20, 0)));
    EXPECT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(0, 10)));
    EXPECT_TRUE(rocks->wrapX);
    EXPECT_TRUE(rocks->wrapY);
    EXPECT_EQ(Vec2(0, 10), rocks->autoScroll);
    map.update(1);
    EXPECT_EQ(Vec2(0, 10), rocks->frustum.min);
    // Past the content's bottom edge the rectangle comes back by the span
    // (48 px); along x, where the speed is 0, it is left alone.
    rocks->frustum = rect(500, 100);
    map.update(1);
    EXPECT_EQ(Vec2(500, 110 - 48), rocks->frustum.min);
    EXPECT_EQ(Vec2(980, 110 - 48 + 272), rocks->frustum.max);
    rocks->frustum = rect(500, 100000);
    map.update(0);
    EXPECT_LE(rocks->frustum.min.y, 96.0f);
    EXPECT_GT(rocks->frustum.min.y, 48.0f);

    EXPECT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(-30, 0.0000001f)));
    EXPECT_EQ(Vec2(-30, 0.0000001f), rocks->autoScroll);
    rocks->frustum = rect(-1000, 0, 100, 50);
    map.update(0);
    EXPECT_GE(rocks->frustum.max.x, 32.0f);
    EXPECT_FLOAT_EQ(100, rocks->frustum.max.x - rocks->frustum.min.x);
    EXPECT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(0, 0)));
    EXPECT_FALSE(rocks->wrapX || rocks->wrapY);
    EXPECT_EQ(Vec2(0, 0), rocks->autoScroll);

    // Neither a layer of one column nor one without tiles wraps.
    EXPECT_TRUE(map.setAutoScroll(MapLayer_2, Vec2(5, 0)));
    EXPECT_TRUE(map.setAutoScroll(MapLayer_0, Vec2(5, 5)));
    map.getLayer(2)->frustum = rect(5000, 0);
    map.getLayer(0)->frustum = rect(5000, 5000);
    map.update(1);
    EXPECT_EQ(Vec2(5005, 0), map.getLayer(2)->frustum.min);
    EXPECT_EQ(Vec2(5005, 5005), map.getLayer(0)->frustum.min);
    maptest::drawFrame(map, rect(5000, 0));
}

// A script takes any finite speed, and the view can be anywhere: a step of
// any size, or a rectangle however far off, comes back over the content at
// once and exactly (the step less whole spans), and stays finite. Taking a
// span at a time never ended for a position where that changed nothing.
TEST_F(XMapTest, AnyFiniteSpeedTimeOrPlaceWrapsAtOnceAndExactly)
{
    std::vector<LayerSpec> layers = threeLayers(40, 20);
    layers[1].fill(2, 3, 11, 4, MapTile{0, 1, 0, 0});  // content 32..192 x 48..96: spans 160 and 48
    XMap map;
    ASSERT_TRUE(map.loadMapFile(mapFile(layers).c_str()));
    XMapData* rocks = map.getLayer(1);
    const float kHuge = 0x1p100f, kMax = FLT_MAX;
    struct Case {
        const char* what;
        Vec2 speed;
        float dt, left, top;
        Vec2 expected;  // the rectangle's low corner after the step
    };
    const Case cases[] = {
        // 3e38 / 60 is 16 more than whole spans of 48.
        {"3e38 down", Vec2(0, 3e38f), 1.0f / 60, 500, 100, Vec2(500, 116 - 48)},
        {"3e38 up", Vec2(0, -3e38f), 1.0f / 60, 500, -300, Vec2(500, -316 + 96)},
        // Whole spans of 160 exactly: taken off by one float product, they
        // left a remainder that taking a span at a time never changed.
        {"1e20 right for 0.016 s", Vec2(1e20f, 0), 0.016f, 32, 0, Vec2(32, 0)},
        {"1e20 left for 0.016 s", Vec2(-1e20f, 0), 0.016f, 32, 0, Vec2(32, 0)},
        // 2^100 is 96 more than whole spans of 160.
        {"2^100 right", Vec2(kHuge, 0), 1, 32, 0, Vec2(128, 0)},
        {"2^100 left", Vec2(-kHuge, 0), 1, 32, 0, Vec2(-64, 0)},
        // Steps beyond the largest float: 7 * 2^100 is 32 more than whole
        // spans, the others whole spans.
        {"a long time", Vec2(7, 0), kHuge, 32, 0, Vec2(64, 0)},
        {"the longest time", Vec2(20, 0), kMax, 32, 0, Vec2(32, 0)},
        {"the largest speeds for the longest time", Vec2(kMax, -kMax), kMax, 32, 48, Vec2(32, 48)},
        // So far out the rectangle is 0 wide (x + 480 is x).
        {"far right", Vec2(20, 0), 0, 1e30f, 0, Vec2(160, 0)},
        {"far left", Vec2(-20, 0), 0, -1e30f, 0, Vec2(160, 0)},
        {"far right, a denormal step", Vec2(20, 0), 1e-45f, 1e30f, 0, Vec2(160, 0)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(map.setAutoScroll(MapLayer_1, c.speed)) << c.what;
        rocks->frustum = rect(c.left, c.top);
        const Vec2 size = rocks->frustum.max - rocks->frustum.min;
        map.update(c.dt);
        EXPECT_EQ(c.expected, rocks->frustum.min) << c.what;
        EXPECT_EQ(c.expected + size, rocks->frustum.max) << c.what;
        // It goes on scrolling from there.
        ASSERT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(c.speed.x ? 10.0f : 0.0f, c.speed.y ? 10.0f : 0.0f)));
        map.update(1);
        EXPECT_EQ(c.expected + Vec2(c.speed.x ? 10.0f : 0.0f, c.speed.y ? 10.0f : 0.0f), rocks->frustum.min)
            << c.what;
        map.setAutoScroll(MapLayer_1, Vec2(0, 0));
    }

    // The same for the camera's moves times a layer's parallax: a layer that
    // repeats takes the move less whole spans (16 * 2^100 is 96 more), one
    // that does not stays where it was rather than at infinity.
    ASSERT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(1, 0)));
    ASSERT_TRUE(map.setLayerSpeed(MapLayer_1, Vec2(kHuge, 1)));
    ASSERT_TRUE(map.setLayerSpeed(MapLayer_2, Vec2(1e37f, 1)));
    XMapData* wall = map.getLayer(2);
    map.updateViewFrustum(rect(0, 0));
    map.updateViewFrustum(rect(16, 0));
    EXPECT_EQ(Vec2(96, 0), rocks->frustum.min);
    EXPECT_EQ(Vec2(16 * 1e37f, 0), wall->frustum.min);
    // 480 * 1e37 is beyond the floats.
    map.updateViewFrustum(rect(496, 0));
    EXPECT_EQ(Vec2(96, 0), rocks->frustum.min);
    EXPECT_EQ(Vec2(16 * 1e37f, 0), wall->frustum.min);
    EXPECT_TRUE(std::isfinite(wall->frustum.max.x));
}

// Texture animations under a time step below 0: their clocks wind back from
// the end of the period, so that the frame stays one of the animation's and
// the scroll within one texture (a clock far below 0 once gave a frame no
// int holds and an offset beyond GL's 16.16).
TEST_F(XMapTest, TextureClocksWindBackForATimeStepBelowZero)
{
    for (const char* name : {"a", "b", "c", "d"})
        solid(name, kRed);
    list({"a.png", "b.png", "c.png", "d.png"});
    // Slot 1: three frames of 0.2 s; slot 4: scrolls 4 times a second.
    XMap map;
    ASSERT_TRUE(map.loadMapFile(mapFile(threeLayers(), {{1, 0x08, 3, 0, 0.2f}, {4, 0x02, 0, 4, 0}}).c_str()));
    struct Step {
        float dt;
        int frame;
        float offset;
    };
    for (const Step& s : {Step{0.1f, 1, 0.4f}, Step{-0.2f, 3, 0.6f}, Step{0.2f, 1, 0.4f}}) {
        map.update(s.dt);
        EXPECT_EQ(s.frame, map.slots[1].currentFrame) << s.dt;
        EXPECT_NEAR(s.offset, map.slots[4].scrollOffset, 1e-5f) << s.dt;
    }
    for (float dt : {-1e30f, -FLT_MAX, 1e30f}) {
        map.update(dt);
        EXPECT_GE(map.slots[1].currentFrame, 1) << dt;
        EXPECT_LE(map.slots[1].currentFrame, 3) << dt;
        EXPECT_GE(map.slots[4].scrollOffset, 0.0f) << dt;
        EXPECT_LT(map.slots[4].scrollOffset, 1.0f) << dt;
    }
}

TEST_F(XMapTest, WrappedColumnsRepeatEveryTenColumns)
{
    // Cell k of a 256 x 16 atlas in its own colour.
    texture("cells", 256, 16, [](unsigned x, unsigned) { return Rgba{uint8_t(x / 16 * 16), 200, 40, 255}; });
    list({"cells.png"});
    std::vector<LayerSpec> layers = threeLayers(32, 3);
    for (unsigned c = 2; c <= 12; ++c)
        layers[1].at(c, 0) = MapTile{uint8_t(c), 1, 0, 0};
    for (unsigned c = 0; c < 4; ++c)
        layers[2].at(c, 1) = MapTile{uint8_t(c), 1, 0, 0};
    XMap map;
    ASSERT_TRUE(map.loadMapFile(mapFile(layers).c_str()));
    ASSERT_TRUE(map.setAutoScroll(MapLayer_1, Vec2(1, 0)));
    maptest::drawFrame(map, rect(-32, 0));
    const fixtures::Bytes screen = maptest::readScreen();
    auto cellColour = [](unsigned cell) { return Rgba{uint8_t(cell * 16), 200, 40, 255}; };
    // Column c lies at screen x 16c + 32.
    struct Case {
        int column;
        unsigned cell;
    };
    for (const Case& c : {Case{1, 11}, Case{0, 10}, Case{-1, 9}, Case{2, 2}, Case{12, 12}, Case{13, 3}, Case{22, 12}, Case{23, 3}})
        EXPECT_EQ(cellColour(c.cell), maptest::at(screen, 16 * c.column + 40, 8)) << "column " << c.column;
    // The layer that does not wrap starts with its column 0 at x = 32.
    EXPECT_EQ(kBlack, maptest::at(screen, 20, 24));
    EXPECT_EQ(cellColour(0), maptest::at(screen, 40, 24));
    EXPECT_EQ(cellColour(3), maptest::at(screen, 88, 24));
    EXPECT_EQ(kBlack, maptest::at(screen, 104, 24));
}

TEST_F(XMapTest, OpaqueNearTilesHideFarTilesWhollyUnderThem)
{
    solid("far", kRed);
    // Opaque in the map, see-through in its texture: a far tile that is
    // drawn shows through it, one that was left out leaves the screen black.
    solid("glass", Rgba{0, 0, 0, 0});
    list({"far.png", "glass.png"});
    std::vector<LayerSpec> layers = threeLayers(32, 17);
    layers[1].fill(0, 0, 32, 17, MapTile{0, 1, 0, 0});
    layers[2].fill(0, 0, 10, 10, MapTile{0, 2, MapTile::kOpaque, 0});
    layers[2].fill(20, 0, 4, 4, MapTile{0, 2, 0, 0});  // not opaque
    XMap map;
    ASSERT_TRUE(map.loadMapFile(mapFile(layers).c_str()));
    maptest::drawFrame(map, rect(0, 0));
    const fixtures::Bytes screen = maptest::readScreen();
    maptest::savePng(screen, std::string(SB_BINARY_DIR) + "/map_occlusion.png");
    struct Case {
        int column, row;
        Rgba colour;
    };
    for (const Case& c : {Case{0, 0, kRed}, Case{3, 0, kRed}, Case{0, 4, kRed}, Case{1, 1, kBlack},
                          Case{5, 5, kBlack}, Case{8, 8, kBlack}, Case{9, 5, kRed}, Case{5, 9, kRed},
                          Case{10, 5, kRed}, Case{21, 1, kRed}, Case{15, 15, kRed}})
        EXPECT_EQ(c.colour, maptest::at(screen, 16 * c.column + 8, 16 * c.row + 8)) << c.column << "," << c.row;
    EXPECT_FLOAT_EQ(100, GDepthBuf.cells[1 + 5][1 + 5]);
    EXPECT_FLOAT_EQ(1000, GDepthBuf.cells[1 + 2][1 + 21]);
}

TEST_F(XMapTest, MirroredFramedAndUndrawableTiles)
{
    texture("quad", 16, 16, [](unsigned x, unsigned y) {
        return y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
    });
    solid("frameA", Rgba{200, 0, 0, 255});
    solid("frameB", Rgba{0, 200, 0, 255});
    solid("frameC", Rgba{0, 0, 200, 255});
    texture("wide", 48, 16, [](unsigned, unsigned) { return kWhite; });
    solid("last", kMagenta);
    list({"quad.png", "frameA.png", "frameB.png", "frameC.png", "wide.png", "last.png"});
    std::vector<LayerSpec> layers = threeLayers(32, 2);
    const MapTile row[] = {
        {0, 1, 0, 0},     // 0: as stored
        {0, 1, 0xC0, 0},  // 1: turned about
        {0, 2, 0, 0},     // 2: three frames
        {0, 5, 0, 0},     // 3: a texture 48 wide
        {5, 1, 0, 0},     // 4: a cell the texture does not have
        {0, 6, 0, 0},     // 5: frames past the last slot
        {0, 9, 0, 0},     // 6: no such slot
        {0, 1, 0x80, 0},  // 7: mirrored left to right
    };
    for (unsigned c = 0; c < sizeof row / sizeof row[0]; ++c)
        layers[1].at(c, 0) = row[c];
    const std::vector<mapfile::AnimSpec> anims = {
        {2, 0x08, 3, 0.2f, 0.2f}, {6, 0x08, 4, 0.2f, 0.2f}, {40, 0x08, 2, 0.2f, 0.2f}};
    XMap map;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(map.loadMapFile(mapFile(layers, anims).c_str()));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("animation record for slot 40")) << said;
    EXPECT_EQ(nullptr, map.map.animations);

    auto tileAt = [](const fixtures::Bytes& screen, int column, int x, int y) {
        return maptest::at(screen, 16 * column + x, y);
    };
    maptest::drawFrame(map, rect(0, 0));
    fixtures::Bytes screen = maptest::readScreen();
    EXPECT_EQ(kRed, tileAt(screen, 0, 3, 3));
    EXPECT_EQ(kWhite, tileAt(screen, 0, 12, 12));
    EXPECT_EQ(kWhite, tileAt(screen, 1, 3, 3));
    EXPECT_EQ(kGreen, tileAt(screen, 1, 3, 12));
    EXPECT_EQ(kRed, tileAt(screen, 1, 12, 12));
    EXPECT_EQ(kGreen, tileAt(screen, 7, 3, 3));
    EXPECT_EQ((Rgba{200, 0, 0, 255}), tileAt(screen, 2, 8, 8));
    EXPECT_EQ(kBlack, tileAt(screen, 3, 8, 8));
    EXPECT_EQ(kBlack, tileAt(screen, 4, 8, 8));
    EXPECT_EQ(kMagenta, tileAt(screen, 5, 8, 8));
    EXPECT_EQ(kBlack, tileAt(screen, 6, 8, 8));

    // Three frames of 0.2 s: slots 2, 3, 4, then 2 again from 0.6 s.
    struct Step {
        float dt;
        int frame;
        Rgba colour;
    };
    for (const Step& s : {Step{0.1f, 2, {200, 0, 0, 255}}, Step{0.2f, 3, {0, 200, 0, 255}},
                          Step{0.2f, 4, {0, 0, 200, 255}}, Step{0.2f, 2, {200, 0, 0, 255}}}) {
        map.update(s.dt);
        EXPECT_EQ(s.frame, map.slots[2].currentFrame);
        maptest::drawFrame(map, rect(0, 0));
        screen = maptest::readScreen();
        EXPECT_EQ(s.colour, tileAt(screen, 2, 8, 8)) << "frame " << s.frame;
    }
    // Slot 6's second frame would be slot 7, which the map does not have.
    EXPECT_EQ(6 + 3, map.slots[6].currentFrame);
    EXPECT_EQ(kBlack, tileAt(screen, 5, 8, 8));

    // Single tiles into the caller's batch, by slot and atlas cell.
    gltest::makeCurrent();
    Render2D::instance().begin(Render2D::kModePosition | Render2D::kModeTexCoord);
    map.renderMapTile(200, 100, 1, 0, true, true);
    map.renderMapTile(240, 100, 1, 0, false, false);
    map.renderMapTile(280, 100, 9, 0, false, false);
    map.renderMapTile(300, 100, 1, 256, false, false);
    map.renderMapTile(320, 100, 5, 0, false, false);
    Render2D::instance().end();
    screen = maptest::readScreen();
    EXPECT_EQ(kWhite, maptest::at(screen, 203, 103));
    EXPECT_EQ(kRed, maptest::at(screen, 212, 112));
    EXPECT_EQ(kRed, maptest::at(screen, 243, 103));
    for (int x : {288, 308, 328})
        EXPECT_EQ(kBlack, maptest::at(screen, x, 108)) << x;
}

// A frame that shows what the frame before it showed builds no tile list and
// places no tile; a camera that moves with every tile in its depth-grid cell
// moves the places worked out before, one that puts tiles in other cells
// works out the cells under their centres again, and one that brings other
// tiles in (keeping those the list before held), or an animation's next
// frame, builds the tile list and places its tiles. What an opaque wall hides
// of the layers behind it is read from the depth grid as they are drawn.
// Each frame draws what a map loaded anew draws there.
TEST_F(XMapTest, TileListsAndPlacesAreWorkedOutAgainOnlyWhenWhatTheyDrawChanges)
{
    solid("far", kRed);
    solid("near", kBlue);
    solid("frameA", Rgba{200, 0, 0, 255});
    solid("frameB", Rgba{0, 200, 0, 255});
    list({"far.png", "near.png", "frameA.png", "frameB.png"});
    std::vector<LayerSpec> layers = threeLayers(40, 20);
    layers[0].fill(0, 0, 40, 20, MapTile{0, 1, 0, 0});
    layers[1].fill(4, 2, 30, 12, MapTile{0, 3, 0, 0});
    layers[2].fill(6, 3, 8, 8, MapTile{0, 2, MapTile::kOpaque, 0});
    layers[2].fill(20, 10, 3, 3, MapTile{0, 2, 0, 0});
    const std::string path = mapFile(layers, {{3, 0x08, 2, 0.2f, 0.2f}});
    // The wall (layer 2) does not follow the camera.
    auto load = [&](XMap& map) {
        ASSERT_TRUE(map.loadMapFile(path.c_str()));
        ASSERT_TRUE(map.setLayerSpeed(MapLayer_2, Vec2(0, 0)));
    };
    XMap map;
    load(map);
    // Tile lists built, tiles placed and centres' cells worked out, layer by
    // layer.
    auto builds = [&] {
        std::vector<unsigned> counts;
        for (int n = 0; n < 3; ++n) {
            counts.push_back(map.getLayer(n)->tileListBuilds);
            counts.push_back(map.getLayer(n)->tilePlacements);
            counts.push_back(map.getLayer(n)->centrePlacements);
        }
        return counts;
    };
    // What a map loaded anew draws with the camera there and the wall where
    // it started.
    auto drawnAnew = [&](const XMap::Rect& camera, float dt, const XMap::Rect& wall) {
        XMap fresh;
        load(fresh);
        fresh.update(dt);
        maptest::drawFrame(fresh, camera, [&] { fresh.getLayer(2)->frustum = wall; });
        return maptest::readScreen();
    };

    maptest::drawFrame(map, rect(0, 0));
    EXPECT_EQ(std::vector<unsigned>({1, 1, 1, 1, 1, 1, 1, 1, 1}), builds());
    const fixtures::Bytes still = maptest::readScreen();
    maptest::drawFrame(map, rect(0, 0));
    EXPECT_EQ(std::vector<unsigned>({1, 1, 1, 1, 1, 1, 1, 1, 1}), builds());
    EXPECT_TRUE(still == maptest::readScreen());

    struct Step {
        const char* what;
        float left, top, dt;
        std::vector<unsigned> built;  // lists, places and centres, layer by layer
        float wallLeft = 0, wallTop = 0;
    };
    const Step steps[] = {
        {"inside the same cells", 5, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"back", 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"into the next cells", 9, 0, 0, {0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {"a tile on", 21, 3, 0, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
        {"the animation's next frame", 21, 3, 0.25f, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a tile back", 5, 3, 0, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
        // The far layers stay: what the wall hides of them changes with
        // the depth grid alone.
        {"the wall a tile on", 5, 3, 0, {0, 0, 0, 0, 0, 0, 1, 1, 1}, 16, 0},
        {"the wall within its cells", 5, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 19, 2},
        {"the wall into the next cells", 5, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 26, 2},
        {"a tile down and two on", 37, 19, 0, {1, 1, 1, 1, 1, 1, 0, 0, 0}, 26, 2},
    };
    float clock = 0;
    for (const Step& step : steps) {
        const std::vector<unsigned> before = builds();
        map.update(step.dt);
        clock += step.dt;
        const XMap::Rect wall = rect(step.wallLeft, step.wallTop);
        maptest::drawFrame(map, rect(step.left, step.top), [&] { map.getLayer(2)->frustum = wall; });
        const std::vector<unsigned> after = builds();
        for (size_t n = 0; n < after.size(); ++n)
            EXPECT_EQ(before[n] + step.built[n], after[n])
                << step.what << ", layer " << n / 3 << (n % 3 == 0 ? " list" : n % 3 == 1 ? " places" : " centres");
        EXPECT_TRUE(maptest::readScreen() == drawnAnew(rect(step.left, step.top), clock, wall)) << step.what;
    }
}

}  // namespace
