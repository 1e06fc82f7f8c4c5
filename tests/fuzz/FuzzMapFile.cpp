// Tile map files (".wmp"): the input is loaded as a map and every tile of
// every layer is read through its accessors; a map that loads is scrolled and
// drawn frame by frame, as the game world draws it, over textures of the
// sizes a tile texture may have and of one it may not (and a name without a
// file). The map is as many bytes as its header's file size; the bytes after
// it steer the scroll: which layers take an automatic speed and which a
// parallax speed, then those speeds (any float bits: huge, negative,
// denormal, not a number), then frames of a time and a camera move each.
// A map without them scrolls at fixed speeds over four fixed views.
// Sample seeds: Data/Sample/MiniGames/Climb/Climb.wmp Data/Games/MiniGames/Jungle/Jungle.wmp
// Draws on the GL stand-in when fuzzing (the seed program draws with the driver).
#include "../GE2D/MapFileWriter.h"
#include "FuzzSupport.h"

#include <Selk/DisplayMPI.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GE2D/Map/XMap.h"
#include "GE2D/Map/XMapData.h"
#include "GERender/GLPort.h"

namespace {

typedef tMath::tVector<float, 2> Vec2;

// At most this many frames an input; a frame is 12 bytes.
const int kMaxFrames = 32;

// The bytes after the map, read in order; past their end nothing is read.
struct Controls {
    const uint8_t* at;
    size_t left;

    template <class T>
    bool take(T& out)
    {
        if (left < sizeof out)
            return false;
        std::memcpy(&out, at, sizeof out);
        at += sizeof out;
        left -= sizeof out;
        return true;
    }
};

struct Frame {
    float dt, dx, dy;
};

void writeFile(const std::string& name, const mapfile::Bytes& bytes)
{
    fuzz::WriteScratch(name.c_str(), bytes.data(), bytes.size());
}

// A texture of w x h pixels in stripes of colour, its alpha 0 in the last 8
// columns of every 32.
mapfile::Bytes stripes(unsigned w, unsigned h)
{
    mapfile::Bytes rgba;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {uint8_t((x ^ y) * 8), uint8_t(y * 16), uint8_t(x * 16),
                                     uint8_t(x % 32 < 24 ? 255 : 0)});
    return mapfile::tgaFile(w, h, rgba);
}

// The texture list and its textures in the scratch folder, beside the map:
// slots 1 to 6 hold textures of 64 x 64, 16 x 16, 256 x 16 and 32 x 128
// pixels, one of 24 x 16 (no tile texture) and none (no file).
void writeTextures()
{
    const struct {
        const char* name;
        unsigned w, h;
    } textures[] = {{"a", 64, 64}, {"b", 16, 16}, {"c", 256, 16}, {"d", 32, 128}, {"e", 24, 16}, {"none", 0, 0}};
    std::vector<std::string> files;
    for (const auto& t : textures) {
        files.push_back(std::string(t.name) + ".tga");
        if (t.w)
            writeFile(files.back(), stripes(t.w, t.h));
    }
    writeFile("MapTextureNameList.mtext", mapfile::textureList(files));
}

// Once a process: a current GL context, the render system (the depth grid
// with it), the textures, and the scratch folder as the working folder. The
// map and its textures are named from there: the scratch folder's own name
// differs from run to run, and the texture manager hashes the names.
bool prepare()
{
    static const bool ready = [] {
        static Quorvel::Selk::SelkOpenGLConfig context(4, 12);
        RH_InitRenderSystem();
        writeTextures();
        return chdir(fuzz::ScratchPath("").c_str()) == 0;
    }();
    return ready;
}

// One frame as the world draws it: the depth grid reset, the layers on the
// render list, the camera's view, the list drawn.
void drawFrame(XMap& map, const XMap::Rect& view)
{
    resetDepthGrid();
    XRenderAbleController list;
    map.getRenderAble(list);
    map.updateViewFrustum(view);
    list.render();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    if (!prepare())
        return 0;
    // The header's file size splits the map from the scroll's bytes.
    uint32_t mapSize = 0;
    if (size >= 8)
        std::memcpy(&mapSize, data + 4, sizeof mapSize);
    if (mapSize > size)
        mapSize = uint32_t(size);
    Controls controls{data + mapSize, size - mapSize};
    fuzz::WriteScratch("map.wmp", data, mapSize);
    std::strcpy(XMap::sTexturePath, ".");

    XMap map;
    if (!map.loadMapFile("map.wmp"))
        return 0;
    for (unsigned n = 0; n < CompressedMap::kMaxLayers; ++n) {
        const CompressedMap::XCompressedMapData* layer = map.map.getLayer(n);
        if (!layer)
            continue;
        CompressedMap::MapTile row[16 * 3];
        for (unsigned y = 0; y <= layer->height; ++y) {
            for (unsigned x = 0; x <= layer->width; x += 7) {
                if (layer->arrangement == CompressedMap::kBlocked) {
                    auto* blocked = static_cast<const CompressedMap::XStandardArrangeCompressData*>(layer);
                    (void)blocked->getData(x, y)->slot;
                    blocked->getDataBlock(row, x, y, 3);
                } else {
                    static_cast<const CompressedMap::XOrigArrangeMapData*>(layer)->getData(row, x, y, 16);
                }
            }
        }
    }

    std::vector<Frame> frames;
    uint8_t automatic = 0, parallax = 0;
    if (controls.take(automatic) && controls.take(parallax)) {
        for (int n = 0; n < MapLayer_Count; ++n) {
            Vec2 speed(0, 0);
            if ((automatic >> n & 1) && controls.take(speed.x) && controls.take(speed.y))
                map.setAutoScroll(MapLayer(n), speed);
        }
        for (int n = 0; n < MapLayer_Count; ++n) {
            Vec2 speed(1, 1);
            if ((parallax >> n & 1) && controls.take(speed.x) && controls.take(speed.y))
                map.setLayerSpeed(MapLayer(n), speed);
        }
        Frame frame;
        while (int(frames.size()) < kMaxFrames && controls.take(frame.dt) && controls.take(frame.dx) &&
               controls.take(frame.dy))
            frames.push_back(frame);
    } else {
        for (int n = 0; n < MapLayer_Count; ++n)
            map.setAutoScroll(MapLayer(n), Vec2(float(n * 7 - 20), float(n * 5 - 10)));
        frames = {{0.7f, -500, -500}, {0.7f, 300, 300}, {0.7f, 300, 300}, {0.7f, 300, 300}};
    }
    XMap::Rect view(Vec2(0, 0), Vec2(480, 272));
    for (const Frame& frame : frames) {
        map.update(frame.dt);
        view = XMap::Rect(view.min + Vec2(frame.dx, frame.dy), view.max + Vec2(frame.dx, frame.dy));
        drawFrame(map, view);
    }
    return 0;
}
