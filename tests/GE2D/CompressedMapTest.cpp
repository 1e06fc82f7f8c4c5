// Tile map files: both layer arrangements through their compressors, a file
// and back; the accessors at and past the layer's edges; and files whose
// header or body does not hold together, which leave the map cleared.
#include "GE2D/Map/XCompressedMap.h"
#include "GE2D/Map/XMapCompresser.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include "../ScratchDir.h"
#include "../GERender/ImageFixtures.h"
#include "MapFileWriter.h"

namespace {

using CompressedMap::MapTile;
using mapfile::LayerSpec;

bool sameTile(const MapTile& a, const MapTile& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Layer 0 row-major 5 x 3; layer 1 blocked 20 x 2 with tiles in both blocks
// of row 0, one tile with only byte 3 set in row 1's second block.
std::vector<LayerSpec> twoLayers()
{
    LayerSpec rows(CompressedMap::kRowMajor, 5, 3, 300);
    rows.parallaxX = 50;
    rows.scrollY = 7;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x)
            rows.at(x, y) = MapTile{uint8_t(y * 5 + x), 1, 0, 0};
    LayerSpec blocks(CompressedMap::kBlocked, 20, 2, -4);
    blocks.at(3, 0) = MapTile{9, 2, 0x80, 0};
    blocks.at(19, 0) = MapTile{4, 1, 0x20, 0};
    blocks.at(17, 1) = MapTile{0, 0, 0, 5};
    return {rows, blocks};
}

class CompressedMapTest : public ::testing::Test {
protected:
    std::string write(const fixtures::Bytes& bytes, const char* name = "map.wmp")
    {
        fixtures::writeFile(folder.path(name), bytes);
        return folder.path(name);
    }
    static void expectCleared(const CompressedMap::XCompressedMap& map)
    {
        for (unsigned n = 0; n < CompressedMap::kMaxLayers; ++n)
            EXPECT_EQ(nullptr, map.layers[n]) << "layer " << n;
        EXPECT_EQ(0u, map.blockCount);
        EXPECT_EQ(0u, map.tileCount);
        EXPECT_EQ(0u, map.animationCount);
        EXPECT_EQ(0u, map.header.fileSize);
        EXPECT_EQ(nullptr, map.tileArray);
    }

    scratch::ScratchDir folder{"wmp"};
};

TEST_F(CompressedMapTest, BothArrangementsRoundTripThroughAFile)
{
    const std::vector<LayerSpec> specs = twoLayers();
    CompressedMap::XCompressedMap map;
    map.load(write(mapfile::wmpFile(specs, {{2, 0x08, 3, 0.5f, 0.2f}})).c_str());
    ASSERT_NE(nullptr, map.getLayer(0));
    ASSERT_NE(nullptr, map.getLayer(1));
    EXPECT_EQ(nullptr, map.getLayer(2));
    EXPECT_EQ(2u, map.header.layerCount);

    // Row-major keeps its exact width.
    auto* rows = static_cast<CompressedMap::XOrigArrangeMapData*>(map.getLayer(0));
    EXPECT_EQ(CompressedMap::kRowMajor, rows->arrangement);
    EXPECT_EQ(5, rows->width);
    EXPECT_EQ(50, rows->parallaxX);
    EXPECT_EQ(7, rows->scrollY);
    EXPECT_EQ(300, rows->depth);
    MapTile run[5] = {};
    rows->getData(run, 3, 2, 5);  // cut at the row's end
    EXPECT_EQ(13, run[0].cell);
    EXPECT_EQ(14, run[1].cell);
    EXPECT_EQ(0, run[2].slot);
    rows->getData(run, 0, 3, 1);  // past the last row: nothing copied
    EXPECT_EQ(13, run[0].cell);

    // Width 20 is stored as 32: two block entries a row, columns 20 to 31
    // empty; the tile with only byte 3 set keeps its block.
    auto* blocks = static_cast<CompressedMap::XStandardArrangeCompressData*>(map.getLayer(1));
    EXPECT_EQ(CompressedMap::kBlocked, blocks->arrangement);
    EXPECT_EQ(32, blocks->width);
    EXPECT_EQ(-4, blocks->depth);
    EXPECT_EQ(4u, map.blockCount);
    EXPECT_EQ(0, blocks->blocks[0]);
    EXPECT_EQ(1, blocks->blocks[1]);
    EXPECT_EQ(CompressedMap::kEmptyBlock, blocks->blocks[2]);
    EXPECT_EQ(2, blocks->blocks[3]);
    EXPECT_EQ(15u + 48u, map.tileCount);
    EXPECT_TRUE(sameTile(MapTile{9, 2, 0x80, 0}, *blocks->getData(3, 0)));
    EXPECT_TRUE(sameTile(MapTile{4, 1, 0x20, 0}, *blocks->getData(19, 0)));
    EXPECT_TRUE(sameTile(MapTile{0, 0, 0, 5}, *blocks->getData(17, 1)));
    for (auto xy : {std::make_pair(20u, 0u), std::make_pair(31u, 1u), std::make_pair(2u, 1u), std::make_pair(40u, 0u),
                    std::make_pair(0u, 2u)})
        EXPECT_TRUE(sameTile(MapTile{0, 0, 0, 0}, *blocks->getData(xy.first, xy.second))) << xy.first << "," << xy.second;
    EXPECT_EQ(nullptr, blocks->getDataBlock(32 + 3));  // row 1, first block: empty
    ASSERT_NE(nullptr, blocks->getDataBlock(19));
    EXPECT_EQ(4, blocks->getDataBlock(19)[3].cell);
    EXPECT_EQ(nullptr, blocks->getDataBlock(64));
    MapTile three[48];
    std::memset(three, 0xEE, sizeof three);
    blocks->getDataBlock(three, 0, 0, 3);  // the third block lies past the layer
    EXPECT_EQ(9, three[3].cell);
    EXPECT_EQ(4, three[19].cell);
    EXPECT_TRUE(sameTile(MapTile{0, 0, 0, 0}, three[40]));

    ASSERT_EQ(1u, map.animationCount);
    EXPECT_EQ(2u, map.animations[0].slot);
    EXPECT_EQ(3u, map.animations[0].frames);
    EXPECT_FLOAT_EQ(0.5f, map.animations[0].scrollRate);

    // Back to the editing form: the tiles as drawn up.
    auto layer = std::make_unique<CompressedMap::Layer>();
    CompressedMap::XStandardArrangeMapCompresser().unCompress(blocks, *layer);
    EXPECT_EQ(32, layer->info.width);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 20; ++x)
            EXPECT_TRUE(sameTile(specs[1].tiles[y * 20 + x], layer->at(x, y))) << x << "," << y;
    CompressedMap::XOrigArrangeMapCompresser().unCompress(rows, *layer);
    EXPECT_EQ(5, layer->info.width);
    EXPECT_EQ(14, layer->at(4, 2).cell);

    map.clear();
    expectCleared(map);
}

TEST_F(CompressedMapTest, CompressorsRefuseNullRecordsAndOversizedLayers)
{
    auto layer = std::make_unique<CompressedMap::Layer>();
    layer->info = CompressedMap::MapLayerInfo{};
    int blocks = -1, tiles = -1;
    MapTile tile;
    unsigned short entry;
    EXPECT_EQ(0, CompressedMap::XOrigArrangeMapCompresser().compress(nullptr, *layer, &entry, &tile, blocks, tiles));
    EXPECT_EQ(0, CompressedMap::XStandardArrangeMapCompresser().compress(nullptr, *layer, &entry, &tile, blocks, tiles));
    layer->info.width = CompressedMap::Layer::kLayerColumns + 1;
    layer->info.height = 1;
    CompressedMap::XStandardArrangeCompressData record;
    EXPECT_EQ(0, CompressedMap::XOrigArrangeMapCompresser().compress(&record, *layer, &entry, &tile, blocks, tiles));
}

// Each case spoils a good file; every one leaves the map cleared.
TEST_F(CompressedMapTest, DamagedFilesLeaveTheMapCleared)
{
    const mapfile::MapBody good = mapfile::mapBody(twoLayers(), {});
    auto withBody = [&](const std::function<void(mapfile::MapBody&)>& spoil) {
        mapfile::MapBody body = good;
        spoil(body);
        return mapfile::wmpFile(body);
    };
    auto setU32 = [](fixtures::Bytes& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    const size_t recordSize = sizeof(CompressedMap::MapLayerInfo);
    struct Case {
        const char* what;
        fixtures::Bytes file;
    };
    std::vector<Case> cases;
    fixtures::Bytes longer = mapfile::wmpFile(good);
    longer.push_back(0);
    cases.push_back({"size field one byte short of the length", longer});
    fixtures::Bytes shorter = mapfile::wmpFile(good);
    setU32(shorter, 4, uint32_t(shorter.size() + 1));
    cases.push_back({"size field one byte past the length", shorter});
    fixtures::Bytes corrupt = mapfile::wmpFile(good);
    corrupt[30] ^= 0xFF;
    corrupt[31] ^= 0xFF;
    cases.push_back({"stream that does not inflate", corrupt});
    fixtures::Bytes shortBody = mapfile::wmpFile(good);
    setU32(shortBody, 8, uint32_t(good.body.size() + 28 + 10));
    cases.push_back({"body inflating short of its size", shortBody});
    fixtures::Bytes hugeBody = mapfile::wmpFile(good);
    setU32(hugeBody, 8, 0xFFFFFFF0u);
    cases.push_back({"body size beyond what the stream can hold", hugeBody});
    cases.push_back({"seven layers", withBody([](mapfile::MapBody& b) { b.layerCount = 7; })});
    cases.push_back({"arrangement 2", withBody([](mapfile::MapBody& b) { b.body[5] = 2; })});
    cases.push_back({"row-major tiles past the array", withBody([&](mapfile::MapBody& b) { setU32(b.body, 16, 60); })});
    cases.push_back({"block entries past the table",
                     withBody([&](mapfile::MapBody& b) { setU32(b.body, recordSize + 12, 3); })});
    cases.push_back({"block past the tiles", withBody([&](mapfile::MapBody& b) {
                         b.body[2 * recordSize + 2] = 9;  // the third block-table entry
                         b.body[2 * recordSize + 3] = 0;
                     })});
    cases.push_back({"blocked width not a multiple of 16",
                     withBody([&](mapfile::MapBody& b) { b.body[recordSize + 8] = 20; })});
    cases.push_back({"more tiles announced than the body holds", withBody([](mapfile::MapBody& b) { b.tileCount += 100; })});
    cases.push_back({"animation records past the body",
                     withBody([&](mapfile::MapBody& b) { setU32(b.body, b.body.size() - 4, 1); })});
    cases.push_back({"a file of 27 bytes", fixtures::Bytes(27, 0)});
    fixtures::Bytes headerOnly(28, 0);
    setU32(headerOnly, 4, 28);
    setU32(headerOnly, 8, 28);
    cases.push_back({"a header with no stream", headerOnly});

    for (const Case& c : cases) {
        CompressedMap::XCompressedMap map;
        map.load(write(mapfile::wmpFile(good)).c_str());
        ASSERT_NE(nullptr, map.getLayer(1));
        map.load(write(c.file).c_str());
        SCOPED_TRACE(c.what);
        expectCleared(map);
    }
    CompressedMap::XCompressedMap missing;
    missing.load(folder.path("missing.wmp").c_str());
    expectCleared(missing);
    missing.load(nullptr);
    expectCleared(missing);
}

// A map file and its body are at most 16 MiB each. A file over the cap is
// refused before it is read: a sparse gigabyte whose header names its length,
// the good map's stream followed by zeros, was read whole and then inflated
// into a buffer of the size it announced.
TEST_F(CompressedMapTest, MapsPastTheirCapsAreRefusedBeforeTheyAreRead)
{
    const uint64_t cap = uint64_t(16) << 20;
    auto sparse = [&](const char* name, uint64_t length) {
        fixtures::Bytes bytes = mapfile::wmpFile(twoLayers());
        const uint32_t field = uint32_t(length);
        std::memcpy(&bytes[4], &field, 4);
        std::memcpy(&bytes[8], &field, 4);
        const std::string path = write(bytes, name);
        EXPECT_EQ(0, truncate(path.c_str(), off_t(length)));
        return path;
    };
    for (uint64_t length : {cap + 1, uint64_t(1) << 30}) {
        SCOPED_TRACE(length);
        const std::string path = sparse(length > cap + 1 ? "gigabyte.wmp" : "over.wmp", length);
        CompressedMap::XCompressedMap map;
        testing::internal::CaptureStdout();
        map.load(path.c_str());
        const std::string trace = testing::internal::GetCapturedStdout();
        expectCleared(map);
        EXPECT_NE(trace.find(path + " cannot be read: larger than its reader takes"), std::string::npos) << trace;
        EXPECT_NE(trace.find("Map file " + path + ": cannot be read"), std::string::npos) << trace;
    }

    // The body: a map of no layers whose body is zeros loads at the cap; one
    // byte more is refused before the body is allocated.
    for (uint64_t size : {cap, cap + 1}) {
        SCOPED_TRACE(size);
        mapfile::MapBody zeros;
        zeros.body.assign(size_t(size), 0);
        const std::string path = write(mapfile::wmpFile(zeros), "zeros.wmp");
        CompressedMap::XCompressedMap map;
        testing::internal::CaptureStdout();
        map.load(path.c_str());
        const std::string trace = testing::internal::GetCapturedStdout();
        if (size == cap) {
            EXPECT_NE(0u, map.header.fileSize) << trace;
        } else {
            expectCleared(map);
            EXPECT_NE(trace.find("Map file " + path + ": its body is larger than a map holds (16 MiB)"),
                      std::string::npos)
                << trace;
        }
    }
}

}  // namespace
