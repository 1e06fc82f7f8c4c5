/*
 * Checks that ".udi" images load with the same fields from a file and from memory, and that
 * damaged, cut or oversized ones are refused. The tests build a file with fixtures::udiFile, in
 * some cases alter it, and hand it to the readers. Altered offsets refer to the 36-byte header
 * that udiFile writes: unpacked size at 8, file size at 12, width at 16, compression at 20 and
 * palette kind at 27, with the body after it.
 */
#include "GERender/UDImage.h"

#include "GERender/ImageData.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using fixtures::Bytes;

namespace {

class UDImageTest : public fixtures::FileTest {
protected:
    UDImageTest() : FileTest("UDImage") {}
};

// Steps of 7 modulo 256 repeat only after 256 bytes, so a body read a few bytes off does not
// compare equal.
Bytes counting(size_t size)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(i * 7);
    return out;
}

TEST_F(UDImageTest, ReadsRawAndCompressedBodiesOfEveryKind)
{
    struct Case {
        const char* name;
        fixtures::UdiHeader header;
        size_t bodySize;
        bool compressed;
    };
    // Body sizes follow from the header. Without a palette it is the pixels alone, 3 x 2 x 2 = 12
    // bytes. Kind 1 has 16 palette entries and half a byte a pixel, 16 x 2 + 32; kind 2 has 256
    // entries and one byte a pixel, 256 x 4 + 64. With a palette, the bits give the size of a
    // palette entry.
    const Case cases[] = {
        {"rgba4444", {3, 2, 4, 16, 0}, 12, false},
        {"rgb888", {2, 2, 6, 24, 0}, 12, true},
        {"kind1 rgb565", {8, 8, 3, 16, 1}, 32 + 32, true},
        {"kind2 rgba8888", {8, 8, 1, 32, 2}, 1024 + 64, false},
        {"kind2 rgba5551", {8, 8, 2, 16, 2}, 512 + 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = counting(c.bodySize);
        const Bytes file = fixtures::udiFile(c.header, body, c.compressed);
        const std::string path = write(std::string(c.name) + ".udi", file);

        BMPData fromFile, fromMemory;
        ASSERT_EQ(kImgOk, LoadImageFromFile(path.c_str(), &fromFile));
        ASSERT_EQ(kImgOk, LoadUDIFromMemory(file.data(), file.size(), &fromMemory));
        for (BMPData* data : {&fromFile, &fromMemory}) {
            EXPECT_EQ(c.header.width, data->width);
            EXPECT_EQ(c.header.height, data->height);
            EXPECT_EQ(c.header.format, data->pixelFormat);
            EXPECT_EQ(c.header.bits, data->bitsPerPixel);
            EXPECT_EQ(c.header.paletteKind, data->paletteKind);
            EXPECT_EQ(0, memcmp(body.data(), data->pixels, body.size()));
            data->Clear();
        }
    }
}

// The file reader hands over what the palette kind needs; the memory reader
// the whole body.
TEST_F(UDImageTest, FileReaderKeepsTheBytesTheImageNeeds)
{
    const Bytes body = counting(40);
    const Bytes file = fixtures::udiFile({2, 2, 6, 24, 0}, body, false);
    UDImage::UserDefineImage image;
    ASSERT_TRUE(image.Load(write("big.udi", file).c_str()));
    // The 2 x 2 image of 24 bits needs only 12 of the 40 bytes. The image object keeps the whole
    // body, while the BMPData below is compared over those 12 alone.
    EXPECT_EQ(40u, image.m_uiBodySize);
    EXPECT_EQ(6u, image.Format());
    EXPECT_EQ(24u, image.BitsPerPixel());
    BMPData data;
    ASSERT_EQ(kImgOk, LoadUDIFile((mDir + "/big.udi").c_str(), &data));
    EXPECT_EQ(0, memcmp(body.data(), data.pixels, 12));
    data.Clear();
}

TEST_F(UDImageTest, DamagedHeadersAreRejected)
{
    // 4 x 4 pixels of 3 bytes fill the 48-byte body exactly, so the raw file has 84 bytes and a
    // size field that is slightly off no longer fits.
    const fixtures::UdiHeader rgb = {4, 4, 6, 24, 0};
    const Bytes body = counting(48);
    auto put32 = [](Bytes& b, size_t at, unsigned v) { memcpy(&b[at], &v, 4); };
    struct Case {
        const char* name;
        bool compressed;
        std::function<void(Bytes&)> damage;
        bool fileLoads;
        bool memoryLoads;
    };
    // A stated file size one short is the one case where the readers differ: the memory reader
    // accepts a byte after the stated end, the file reader does not. Width 5 would need 5 x 4 x 3
    // = 60 bytes, and palette kind 2 would need 256 x 3 = 768 for its palette alone.
    const Case cases[] = {
        {"good", false, [](Bytes&) {}, true, true},
        {"signature without its zero", false, [](Bytes& b) { b[3] = 'X'; }, false, false},
        {"file size one short", false, [&](Bytes& b) { put32(b, 12, b.size() - 1); }, false, true},
        {"file size one long", false, [&](Bytes& b) { put32(b, 12, b.size() + 1); }, false, false},
        {"raw body shorter than its size", false, [&](Bytes& b) { put32(b, 8, b.size() + 4); }, false, false},
        {"raw sizes differ", false, [&](Bytes& b) { put32(b, 8, b.size() - 4); }, false, false},
        {"inflates short", true, [&](Bytes& b) { put32(b, 8, 36 + 60); }, false, false},
        {"unpacked below the header", true, [&](Bytes& b) { put32(b, 8, 20); }, false, false},
        {"dimensions beyond the body", false, [](Bytes& b) { b[16] = 5; }, false, false},
        {"dimensions of zero", false, [](Bytes& b) { b[16] = 0; }, false, false},
        {"unknown palette kind", false, [](Bytes& b) { b[27] = 3; }, false, false},
        {"palette larger than the body", false, [](Bytes& b) { b[27] = 2; }, false, false},
        {"unknown compression", false, [](Bytes& b) { b[20] = 2; }, false, false},
        {"damaged zlib stream", true, [](Bytes& b) { b[40] ^= 0xFF; }, false, false},
        {"huge unpacked size", true, [&](Bytes& b) { put32(b, 8, 0x7FFFFFF0u); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = fixtures::udiFile(rgb, body, c.compressed);
        c.damage(file);
        const std::string path = write("damaged.udi", file);
        UDImage::UserDefineImage image;
        EXPECT_EQ(c.fileLoads, image.Load(path.c_str()));
        // A refused load must leave no body behind in the image object.
        EXPECT_EQ(c.fileLoads, image.m_pBody != nullptr);
        BMPData data;
        EXPECT_EQ(c.fileLoads ? kImgOk : kImgReadFailed, LoadUDIFile(path.c_str(), &data));
        data.Clear();
        EXPECT_EQ(c.memoryLoads ? kImgOk : kImgReadFailed, LoadUDIFromMemory(file.data(), file.size(), &data));
        data.Clear();
    }
}

// A zlib body inflates up to about a thousand times its size: a compressed
// image is held to the largest texture, 2048 on a side and 16 MiB of body,
// from its header before the body is allocated.
TEST_F(UDImageTest, CompressedImagesAreHeldToTheLargestTexture)
{
    ASSERT_EQ(16u << 20, kMaxCodedImageBytes);
    struct Case {
        const char* name;
        fixtures::UdiHeader header;
        size_t bodyBytes;
        bool loads;
    };
    // 2048 x 2048 pixels of 4 bytes make exactly 16 MiB, which still loads. The 2049 cases have
    // bodies of about 2 KB, so it is the side that gets them refused and not the size.
    const Case cases[] = {
        {"2049 wide", {2049, 1, 7, 8, 0}, 2049, false},
        {"2049 high", {1, 2049, 7, 8, 0}, 2049, false},
        {"2048 x 2048 of 32 bits", {2048, 2048, 1, 32, 0}, kMaxCodedImageBytes, true},
        // The body may be longer than the image needs, but not past the cap.
        {"one pixel in a body past the cap", {1, 1, 1, 32, 0}, kMaxCodedImageBytes + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = fixtures::udiFile(c.header, Bytes(c.bodyBytes, 0), true);
        const std::string path = write("large.udi", file);
        BMPData data;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.loads ? kImgOk : kImgReadFailed, LoadUDIFile(path.c_str(), &data));
        data.Clear();
        EXPECT_EQ(c.loads ? kImgOk : kImgReadFailed, LoadUDIFromMemory(file.data(), file.size(), &data));
        data.Clear();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(!c.loads, said.find("is larger than a texture") != std::string::npos) << said;
    }
}

TEST_F(UDImageTest, CutFilesFailWithoutOverReading)
{
    const Bytes file = fixtures::udiFile({8, 8, 4, 16, 1}, counting(64), true);
    // Each length from 0 to one below the whole file is tried, so the cuts fall all through the
    // header and the zlib stream. The copy holds just that many bytes, so a reader that went by
    // the header's sizes alone would run past its end.
    for (size_t length = 0; length < file.size(); ++length) {
        Bytes cut(file.begin(), file.begin() + length);
        BMPData data;
        EXPECT_NE(kImgOk, LoadUDIFromMemory(cut.data(), cut.size(), &data)) << length;
        UDImage::UserDefineImage image;
        EXPECT_FALSE(image.Load(write("cut.udi", cut).c_str())) << length;
    }
    UDImage::UserDefineImage image;
    EXPECT_FALSE(image.Load((mDir + "/missing.udi").c_str()));
}

} // namespace
