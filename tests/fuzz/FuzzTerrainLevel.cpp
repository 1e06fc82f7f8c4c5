// Fuzz target: any bytes as a level file, loaded as the terrain of a level
// and in the older level form; every layer is then asked the terrain queries
// at the boxes of its shapes and around them, and a camera follows a point
// across the level against its camera shapes.
// Sample seeds: Data/Sample/MiniGames/Climb/*.xml
#include "TerrainFuzzSupport.h"
#include "GE2D/Camera/XCamera.h"
#include "GE2D/Map/TerrainManager.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

typedef TerrainManager::Box Box;
typedef TerrainManager::Vec Vec;

void ask(TerrainManager& terrain)
{
    std::vector<Box> boxes = {Box(Vec(0, 0), Vec(480, 272)), Box(Vec(-50, -50), Vec(50, 50))};
    if (terrain.root) {
        const float* b = terrain.root->box;
        boxes.push_back(Box(Vec(b[0], b[1]), Vec(b[2], b[3])));
    }
    for (size_t i = 0; i < terrain.mShapeData.size() && boxes.size() < 24; ++i) {
        if (const Terrain2D::GeoShape* shape = terrain.mShapeData[i].shape) {
            Box b;
            shape->getBoundingBox(b);
            boxes.push_back(b);
        }
    }
    const Vec moves[] = {Vec(0, 0), Vec(-20, 15), Vec(30, -5)};
    const unsigned layers = terrain.getLayerCount() + 1; // one past the last
    for (const Box& box : boxes) {
        for (unsigned layer = 0; layer < layers && layer < 4; ++layer) {
            for (const Vec& move : moves) {
                std::vector<Terrain2D::GeoShape*> shapes;
                terrain.getTerrainCollisionData(box, layer, &move, shapes);
                for (Terrain2D::GeoShape* shape : shapes) {
                    if (!shape || shape->geoUsage != eGU_Terrain)
                        abort();
                }
                terrain.getTerrainHeight(box, layer, move);
                Collision2DInput input{move, Vec(0, 0), 0.02f};
                Collision2DOutput output;
                terrain.detectTerrainCollision(box, layer, &input, &output);
                terrain.detectTerrainCollision(box, layer, &input, nullptr);
            }
            Vec correction;
            terrain.detectTerrainIntersection(box, layer, correction);
            terrain.detectTerrainCollision(box, layer, nullptr, nullptr);
        }
        std::vector<Terrain2D::GeoShape*> camera;
        terrain.getCameraCollisionData(box, &moves[1], camera);
        for (Terrain2D::GeoShape* shape : camera) {
            if (!shape || shape->geoUsage != eGU_Camera)
                abort();
        }
        terrain.getLegalLayerIndex(box.min.y);
        terrain.getCurrentLocationNode(box.max);
    }

    XCamera camera;
    camera.setWorld(nullptr, &terrain);
    for (size_t i = 0; i < boxes.size(); ++i) {
        camera.mFollowPoint = boxes[i].min;
        camera.update(0.02f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    terrainFuzzReady();
    const std::string path = fuzz::WriteScratch("level.xml", data, size);
    TerrainManager terrain;
    if (terrain.loadFromXML(path.c_str()))
        ask(terrain);
    else if (!terrain.mLayerZ.empty() || !terrain.mShapeData.empty())
        abort(); // a refused level leaves the manager empty
    if (terrain.loadFromOriXML(path.c_str()))
        ask(terrain);
    return 0;
}
