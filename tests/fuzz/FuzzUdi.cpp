// ".udi" images: the input decodes from memory and is read as a file, both
// the record form and the file reader's own.
// Sample seeds: Data/Logo_Screen/*.udi
#include "FuzzSupport.h"

#include "GERender/ImageData.h"
#include "GERender/UDImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    BMPData image;
    LoadUDIFromMemory(data, static_cast<unsigned>(size), &image);
    image.Clear();

    const std::string path = fuzz::WriteScratch("image.udi", data, size);
    LoadUDIFile(path.c_str(), &image);
    image.Clear();
    UDImage::UserDefineImage file;
    file.Load(path.c_str());
    return 0;
}
