// Fuzz target: any bytes as the binary terrain of a level (view offset, layer
// z values, then the quad tree block of shapes and nodes), loaded as it
// stands; a loaded tree is then asked for the terrain of every layer and for
// its camera shapes, and never read past the bytes it was given.
#include "TerrainFuzzSupport.h"
#include "GE2D/Map/TerrainManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    terrainFuzzReady();
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<char> bytes(data, data + size);
    char* cursor = bytes.data();
    const char* end = bytes.data() + bytes.size();
    TerrainManager terrain;
    if (!terrain.loadFromBin(cursor, end))
        return 0;
    if (cursor < bytes.data() || cursor > end)
        abort();
    typedef TerrainManager::Box Box;
    typedef TerrainManager::Vec Vec;
    const Box boxes[] = {Box(Vec(-1e6f, -1e6f), Vec(1e6f, 1e6f)), Box(Vec(0, 0), Vec(100, 100))};
    for (const Box& box : boxes) {
        for (unsigned layer = 0; layer <= terrain.getLayerCount() && layer < 4; ++layer) {
            std::vector<Terrain2D::GeoShape*> shapes;
            terrain.getTerrainCollisionData(box, layer, nullptr, shapes);
            terrain.getTerrainHeight(box, layer, Vec(0, 10));
            Vec correction;
            terrain.detectTerrainIntersection(box, layer, correction);
        }
        std::vector<Terrain2D::GeoShape*> camera;
        terrain.getCameraCollisionData(box, nullptr, camera);
        terrain.getCurrentLocationNode(box.min);
    }
    return 0;
}
