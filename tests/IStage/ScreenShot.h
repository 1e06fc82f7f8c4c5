// The 480 x 272 screen of the GL test context read back, and written as an
// RGBA PNG so that a drawing test leaves a picture of what it checked.
#pragma once
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"

namespace stagetest {

// The screen's pixels, top row first.
inline std::vector<gltest::Rgba> ReadScreen()
{
    std::vector<gltest::Rgba> pixels;
    pixels.reserve(480 * 272);
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x)
            pixels.push_back(gltest::pixel(x, y));
    return pixels;
}

inline bool WritePng(const std::string& path, const std::vector<gltest::Rgba>& pixels)
{
    if (pixels.size() != size_t(480) * 272)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 480, 272, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 272; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * 480]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace stagetest
