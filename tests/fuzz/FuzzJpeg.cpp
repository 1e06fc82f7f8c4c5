// JPEG: the input decodes from memory, and a picture that loads is turned
// top row first.
#include "FuzzSupport.h"

#include "GERender/ImageData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    BMPData image;
    if (LoadJPGFromMemory(data, static_cast<unsigned>(size), &image) == kImgOk)
        FlipBMPData(&image);
    image.Clear();
    return 0;
}
