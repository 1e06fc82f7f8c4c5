// Terrains for the map and camera tests: a manager holding the given layers
// and shapes, built as a level load leaves it.
#pragma once
#include "GE2D/GameObjectTestClasses.h"
#include "GE2D/Map/TerrainManager.h"

#include <vector>

// One shape given by two points: the ends of a segment or opposite corners of a rectangle. Tests
// fill it by position in braces, so the field order matters.
struct TerrainShapeSpec {
    eGeoShapeType type;
    float x1, y1, x2, y2;
    float z;
    eGeoUsage usage;
    eGeoAttribute attribute;
};

inline TerrainManager::Box terrainBox(float x0, float y0, float x1, float y1)
{
    return TerrainManager::Box(TerrainManager::Vec(x0, y0), TerrainManager::Vec(x1, y1));
}

inline void setUpTerrain(TerrainManager& terrain, const std::vector<float>& layers,
                         const std::vector<TerrainShapeSpec>& shapes)
{
    initReflection();
    terrain.clear();
    terrain.mLayerZ = layers;
    // Sized before the loop so that each index handed to pushData lies within the table.
    terrain.mShapeData.resize(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        const TerrainShapeSpec& s = shapes[i];
        Terrain2D::GeoShape* shape = Terrain2D::createShape(s.type);
        const TerrainManager::Vec points[2] = {TerrainManager::Vec(s.x1, s.y1), TerrainManager::Vec(s.x2, s.y2)};
        shape->setData(points);
        shape->geoUsage = s.usage;
        shape->geoAttribute = s.attribute;
        terrain.pushData(static_cast<unsigned>(i), s.z, shape);
    }
    // Comes last because the tree is built from the shapes and layers set above; shapes pushed
    // later would need another build.
    terrain.buildQuadTree();
}
