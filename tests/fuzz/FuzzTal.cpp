// Sprite layer ".tal" files: the input parses as a layer, and each frame
// image of a layer that parses has its cell rectangle computed.
// Sample seeds: Data/AnimatedSprites/*/*.tal
#include "FuzzSupport.h"

#include "GERender/AnimatedSpriteData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    anim2d::LayerHeader header;
    std::vector<anim2d::SpriteInfo> sprites;
    if (ParseLayerFile(data, size, "fuzz.tal", &header, &sprites))
        for (anim2d::SpriteInfo& sprite : sprites)
            sprite.computeCellRect();
    return 0;
}
