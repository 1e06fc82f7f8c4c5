/*
 * Turns the current GL frame, or a caller's block of RGBA pixels, into a PNG file. SaveFramePng
 * reads the frame back, flips it and hands it to SavePixelsPng, which encodes it through libpng.
 * Both return false on failure and leave a message in error that starts with the path.
 */
#include "Host.h"

#include <GLES/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace host {

bool SaveFramePng(const std::string& path, int width, int height, std::string& error)
{
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    // Rows must follow each other without padding, since the offsets below take each row as
    // exactly width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        error = path + ": cannot read the frame back from GL";
        return false;
    }

    // GL rows run bottom-up; PNG rows top-down.
    std::vector<unsigned char> topDown(pixels.size());
    // With height 3, output row 0 is copied from source row 2, the bytes from 2 * width * 4 up to
    // 3 * width * 4.
    for (int y = 0; y < height; ++y)
        std::copy(pixels.begin() + size_t(height - 1 - y) * width * 4, pixels.begin() + size_t(height - y) * width * 4,
                  topDown.begin() + size_t(y) * width * 4);
    return SavePixelsPng(path, width, height, topDown.data(), error);
}

bool SavePixelsPng(const std::string& path, int width, int height, const unsigned char* rgba, std::string& error)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot create the file";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in the png calls below
    // also lands in this branch, which drops the half-written file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        remove(path.c_str());
        error = path + ": cannot write the PNG";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + size_t(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show here.
    if (fclose(file) != 0) {
        error = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

} // namespace host
