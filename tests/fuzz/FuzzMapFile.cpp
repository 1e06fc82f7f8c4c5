// Tile map files (".wmp"): the input is loaded as a map, every tile of every
// layer is read through its accessors, and a map that loads is stepped and
// follows a moving camera (no textures: the texture folder has no list).
// Sample seeds: Data/Sample/MiniGames/Climb/Climb.wmp
#include "FuzzSupport.h"

#include <cstring>

#include "GE2D/Map/XMap.h"
#include "GE2D/Map/XMapData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("map.wmp", data, size);
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (folder.size() >= sizeof XMap::sTexturePath)
        return 0;
    std::strcpy(XMap::sTexturePath, folder.c_str());

    XMap map;
    if (!map.loadMapFile(path.c_str()))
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
    for (int n = 0; n < MapLayer_Count; ++n)
        map.setAutoScroll(MapLayer(n), tMath::tVector<float, 2>(float(n * 7 - 20), float(n * 5 - 10)));
    for (int step = 0; step < 4; ++step) {
        const float left = float(step * 300 - 500);
        map.updateViewFrustum(XMap::Rect(tMath::tVector<float, 2>(left, left), tMath::tVector<float, 2>(left + 480, left + 272)));
        map.update(0.7f);
    }
    return 0;
}
