// Small image files built in memory for the loader, texture and splash tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "UdiWriter.h"

namespace fixtures {

// Encodes pixel bytes as BMP, TGA, PNG or JPEG files in memory and gives tests a folder on disk to
// put them in. The BMP and TGA builders lay out headers and pixels by hand, while the PNG and JPEG
// ones drive libpng and libjpeg with output sent to memory. Each builder returns the finished file
// as Bytes, which a test can pass on directly or store through FileTest::write, which calls
// writeFile. The builders keep no state between calls.
inline void writeFile(const std::string& path, const Bytes& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A BMP of rows as stored (bottom first, B, G, R[, A]), each padded to 4 bytes.
inline Bytes bmpFile(int width, int height, unsigned bits, const Bytes& rows)
{
    // Rounds up to a multiple of 4: two 24-bit pixels take 6 bytes, so the stride is 8.
    const unsigned rowBytes = width * (bits / 8), stride = (rowBytes + 3) & ~3u;
    // A negative height marks rows stored top first. The header keeps the sign, but sizes and the
    // row loop need the magnitude.
    const unsigned absHeight = height < 0 ? -height : height;
    Bytes out;
    const unsigned paletteBytes = bits == 8 ? 1024 : 0;
    putU16(out, 0x4D42);
    putU32(out, 54 + paletteBytes + stride * absHeight);
    putU32(out, 0);
    putU32(out, 54 + paletteBytes);
    putU32(out, 40);
    putU32(out, static_cast<unsigned>(width));
    putU32(out, static_cast<unsigned>(height));
    putU16(out, 1);
    putU16(out, bits);
    // These 24 zero bytes complete the 40-byte info header; the first four declare the pixels
    // uncompressed.
    for (int i = 0; i < 6; ++i)
        putU32(out, 0);
    out.resize(out.size() + paletteBytes);
    for (unsigned y = 0; y < absHeight; ++y) {
        // The input rows are tightly packed, so they advance by rowBytes; only the output gets
        // padding.
        out.insert(out.end(), rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes);
        out.resize(out.size() + stride - rowBytes);
    }
    return out;
}

// A true-colour TGA of pixels as stored (B, G, R[, A]); run-length packets
// when rle is set: runs of equal pixels and literal stretches.
inline Bytes tgaFile(unsigned width, unsigned height, unsigned bits, unsigned char descriptor, const Bytes& pixels,
                     bool rle)
{
    Bytes out = {0, 0, static_cast<unsigned char>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putU16(out, width);
    putU16(out, height);
    out.push_back(static_cast<unsigned char>(bits));
    out.push_back(descriptor);
    const unsigned bytes = bits / 8, count = width * height;
    if (!rle) {
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
    auto same = [&](unsigned a, unsigned b) { return !memcmp(&pixels[a * bytes], &pixels[b * bytes], bytes); };
    for (unsigned i = 0; i < count;) {
        unsigned run = 1;
        // A packet holds at most 128 pixels because its count is stored less one in 7 bits. Runs
        // may continue across row ends.
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            // The high bit marks a run: three equal pixels give 0x82 followed by one pixel.
            out.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
            out.insert(out.end(), pixels.begin() + i * bytes, pixels.begin() + (i + 1) * bytes);
            i += run;
            continue;
        }
        unsigned n = 1;
        // A literal stops before a pixel that equals its successor, leaving that pair to a run. A
        // B C C becomes 0x01 A B, then 0x81 C.
        while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1)))
            ++n;
        out.push_back(static_cast<unsigned char>(n - 1));
        out.insert(out.end(), pixels.begin() + i * bytes, pixels.begin() + (i + n) * bytes);
        i += n;
    }
    return out;
}

inline void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but a null flush callback would make libpng use its default, which
// treats the io pointer as a FILE.
inline void pngFlush(png_structp) {}

inline Bytes pngFile(unsigned width, unsigned height, int colourType, int depth, const Bytes& pixels)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    // Taking the row size from the data also covers depths below 8 bits; height must not be zero.
    const size_t rowBytes = pixels.size() / height;
    for (unsigned y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline Bytes jpegFile(unsigned width, unsigned height, int components, const Bytes& pixels)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler has to be in place before jpeg_create_compress, which can already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself; pointer and size are final only after
    // jpeg_finish_compress, and the caller must free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Reads in_color_space to choose the components and resets their sampling factors, so it
    // belongs after the first and before the loop below.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // No chroma subsampling: a 2 x 2 image keeps its four colours.
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

// A fresh folder under the build tree for each test.
class FileTest : public ::testing::Test {
protected:
    explicit FileTest(const char* suite) : mSuite(suite) {}

    void SetUp() override
    {
        mDir = std::string(SB_BINARY_DIR) + "/test-files/" + mSuite + "/" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        // Deleting first keeps files of an earlier run from being picked up.
        ASSERT_EQ(0, system(("rm -rf '" + mDir + "' && mkdir -p '" + mDir + "'").c_str()));
    }

    std::string write(const std::string& name, const Bytes& bytes) const
    {
        std::string path = mDir + "/" + name;
        writeFile(path, bytes);
        return path;
    }

    std::string mSuite;
    // Empty until SetUp has run, so write must not be called from a constructor.
    std::string mDir;
};

} // namespace fixtures
