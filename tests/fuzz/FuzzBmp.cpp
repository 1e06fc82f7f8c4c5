// BMP: the input decodes from memory, and a body that loads goes through the
// converter of its bit count and is turned top row first.
#include "FuzzSupport.h"

#include "GERender/ImageData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    BMPFile file;
    if (LoadBMPFromMemory(data, static_cast<unsigned>(size), &file) == kImgOk) {
        BMPData image;
        int (*const converters[])(BMPFile*, BMPData*) = {LoadBMPDataBit24, LoadBMPDataBit32, LoadBMPDataBit8_To_24,
                                                         LoadBMPDataBit16_To_24};
        for (auto convert : converters)
            if (convert(&file, &image) == kImgOk)
                FlipBMPData(&image);
        image.Clear();
    }
    UnloadBMPFile(&file);
    return 0;
}
