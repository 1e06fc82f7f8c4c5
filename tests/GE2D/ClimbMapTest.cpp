// The climb's sample map: its files are what make_climb_map writes from the
// text form beside them, and it draws for two camera rectangles 100 px apart
// as the layers' parallax, depths and atlases say (both frames are saved as
// PNGs in the build folder).
#include "GE2D/Map/XMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "MapDrawSupport.h"
#include "MapFileWriter.h"

namespace {

using gltest::Rgba;
using maptest::rect;

const std::string kClimb = std::string(SB_SOURCE_DIR) + "/sample/Data/Sample/MiniGames/Climb";

bool readDescription(mapfile::MapDescription& map)
{
    std::string text, error;
    if (!mapfile::readText(kClimb + "/ClimbMap.txt", text))
        return false;
    const bool parsed = mapfile::parseDescription(text, map, &error);
    EXPECT_TRUE(parsed) << error;
    return parsed;
}

TEST(ClimbMapTest, SampleFilesAreWhatTheGeneratorWrites)
{
    mapfile::MapDescription map;
    ASSERT_TRUE(readDescription(map));
    EXPECT_EQ(6u, map.layers.size());
    EXPECT_EQ(3u, map.atlasNames.size());
    for (const auto& file : mapfile::describedFiles(map)) {
        std::ifstream in(kClimb + "/" + file.first, std::ios::binary);
        ASSERT_TRUE(in.good()) << file.first;
        const fixtures::Bytes stored((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(file.second == stored) << file.first << ": run make_climb_map again";
    }
}

// The colour of screen pixel (x, y) as the description says: the nearest
// layer with a tile there, each layer seen through its own rectangle.
Rgba expectedPixel(const mapfile::MapDescription& map, const std::vector<XMap::Rect>& frustums, int x, int y)
{
    std::vector<size_t> order(map.layers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return map.layers[a].depth < map.layers[b].depth; });
    for (size_t n : order) {
        const mapfile::LayerSpec& layer = map.layers[n];
        const int wx = x + int(std::floor(frustums[n].min.x)), wy = y + int(std::floor(frustums[n].min.y));
        if (wx < 0 || wy < 0 || wx >= int(layer.width) * 16 || wy >= int(layer.height) * 16)
            continue;
        const CompressedMap::MapTile tile = layer.tiles[size_t(wy / 16) * layer.width + size_t(wx / 16)];
        if (!tile.slot)
            continue;
        const std::vector<mapfile::Rgb>& cells = map.atlasCells[size_t(tile.slot) - 1];
        const mapfile::Rgb c =
            mapfile::atlasPixel(cells, (tile.cell % 4) * 16 + unsigned(wx % 16), (tile.cell / 4) * 16 + unsigned(wy % 16));
        return Rgba{c.r, c.g, c.b, 255};
    }
    return Rgba{0, 0, 0, 255};
}

TEST(ClimbMapTest, SampleMapDrawsWithParallaxAndHiding)
{
    mapfile::MapDescription description;
    ASSERT_TRUE(readDescription(description));
    gltest::makeCurrent();
    char saved[256];
    std::strcpy(saved, XMap::sTexturePath);
    const std::string textures = kClimb + "/MapTextures";
    ASSERT_LT(textures.size(), sizeof XMap::sTexturePath);
    std::strcpy(XMap::sTexturePath, textures.c_str());

    XMap map;
    ASSERT_TRUE(map.loadMapFile((kClimb + "/Climb.wmp").c_str()));
    std::strcpy(XMap::sTexturePath, saved);
    ASSERT_EQ(4u, map.slots.size());
    for (int n = 0; n < 6; ++n)
        ASSERT_NE(nullptr, map.getLayer(n)) << n;
    EXPECT_EQ(GLTextureEx::kScrollU, map.slots[3].animFlags);

    const XMap::Rect cameras[2] = {rect(100, 700), rect(200, 700)};
    fixtures::Bytes screens[2];
    for (int f = 0; f < 2; ++f) {
        maptest::drawFrame(map, cameras[f]);
        screens[f] = maptest::readScreen();
        maptest::savePng(screens[f], std::string(SB_BINARY_DIR) + "/climb_map_" + char('a' + f) + ".png");

        std::vector<XMap::Rect> frustums;
        for (const mapfile::LayerSpec& layer : description.layers) {
            XMap::Rect r = cameras[f];
            if (f == 1 && (layer.parallaxX != 100 || layer.parallaxY != 100)) {
                const float dx = (cameras[1].min.x - cameras[0].min.x) * layer.parallaxX / 100.0f;
                r = rect(cameras[0].min.x + dx, cameras[0].min.y);
            }
            frustums.push_back(r);
        }
        int wrong = 0;
        for (int y = 0; y < maptest::kHeight; ++y)
            for (int x = 0; x < maptest::kWidth; ++x)
                if (maptest::at(screens[f], x, y) != expectedPixel(description, frustums, x, y) && wrong++ < 5)
                    ADD_FAILURE() << "frame " << f << " pixel " << x << "," << y << ": "
                                  << maptest::at(screens[f], x, y) << " where "
                                  << expectedPixel(description, frustums, x, y) << " was drawn up";
        EXPECT_EQ(0, wrong) << "frame " << f;
    }

    // The far rocks (50 %) moved 50 px: the pillar of columns 22-24 starts at
    // screen x 252, then at 202 (the right wall covers it from x 232 there);
    // the walls (100 %) moved the full 100 px.
    const int y = 100;
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ(maptest::at(screens[0], 252 + k, y), maptest::at(screens[1], 202 + k, y)) << k;
    EXPECT_NE(maptest::at(screens[0], 251, y), maptest::at(screens[0], 253, y));
    EXPECT_EQ(maptest::at(screens[0], 340, y), maptest::at(screens[1], 240, y));
    // The boulder of the near layer (depth 20) marked the depth grid where
    // it lies, over the far rocks of columns 14-17.
    const int column = 16 * 16 + 8 - 200, row = 58 * 16 + 8 - 700;
    EXPECT_FLOAT_EQ(20, GDepthBuf.cells[1 + row / 16][1 + column / 16]);
}

}  // namespace
