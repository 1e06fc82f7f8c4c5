// Tile banks ("LATS" files): the input is read as a bank file.
// Sample seeds: Data/Tiles/*/*.tal
#include "FuzzSupport.h"

#include "GERender/TilingTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("bank.tal", data, size);
    bool badSignature = false;
    delete TilingTexture::TiTilingTextureBank::Read(path, &badSignature);
    return 0;
}
