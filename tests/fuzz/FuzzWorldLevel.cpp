// Fuzz target: any bytes as the level file of a game world, whose entities,
// camera element and triggers are loaded and then stepped, drawn into the
// lists and released; the seeds are the climb's level and levels of blocks,
// items and triggers (seeds/WorldLevel/).
// Sample seeds: Data/Sample/MiniGames/Climb/Climb.xml
#include "TerrainFuzzSupport.h"
#include "GE2D/XBaseGameWorld.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    terrainFuzzReady();
    const std::string path = fuzz::WriteScratch("level.xml", data, size);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder.size() >= sizeof XBaseGameWorld::mLevelFilePath)
        abort();
    strcpy(XBaseGameWorld::mLevelFilePath, folder.c_str());
    XBaseGameWorld world;
    if (world.loadEntityFromXML("level.xml")) {
        for (int step = 0; step < 3; ++step)
            world.update(0.02f);
        world.releaseLevel();
        if (world.getPool().size() != 0 || world.getObjectIDFromEntityID(1).mSlot != INVALID_OBJID.mSlot)
            abort();
    }
    return 0;
}
