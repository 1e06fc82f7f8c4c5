// Fuzz target: any bytes as a terrain binary file, read whole; what was read
// holds every record the counts name.
#include "TerrainFuzzSupport.h"
#include "GE2D/Map/TerrainFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    terrainFuzzReady();
    const std::string path = fuzz::WriteScratch("level.trn", data, size);
    Terrain2D::TRFileHeader header;
    Terrain2D::TRFileDataBase* block = nullptr;
    if (Terrain2D::ReadFromFile(path.c_str(), header, &block) && block) {
        if (block->shapes.size() != block->shapeCount || block->lists.size() != block->listCount)
            abort();
        for (const auto& list : block->lists) {
            for (const Terrain2D::TRFileEntry& entry : list) {
                if (entry.indices.size() != entry.count)
                    abort();
            }
        }
        for (const Terrain2D::GeoShape* shape : block->shapes) {
            if (shape) {
                Terrain2D::Box2 box;
                shape->getBoundingBox(box);
            }
        }
    }
    delete block;
    return 0;
}
