// Map texture lists ("MapTextureNameList.mtext"): the input is the list of
// the texture folder, loaded into a map's texture slots (no texture file
// lies in the folder, so nothing reaches the GL).
// Sample seeds: Data/Sample/MiniGames/Climb/MapTextures/MapTextureNameList.mtext
#include "FuzzSupport.h"

#include <cstring>

#include "GE2D/Map/XMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("MapTextureNameList.mtext", data, size);
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (folder.size() >= sizeof XMap::sTexturePath)
        return 0;
    std::strcpy(XMap::sTexturePath, folder.c_str());
    XMap map;
    map.loadSourceRes("map");
    return 0;
}
