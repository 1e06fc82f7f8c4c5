#include "GERender/ImageData.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using fixtures::Bytes;

namespace {

class ImageDataTest : public fixtures::FileTest {
protected:
    ImageDataTest() : FileTest("ImageData") {}
};

// Top row first: red, green / blue, white; alpha 255, 128 / 64, 0.
const unsigned char kRGB[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const unsigned char kAlpha[4] = {255, 128, 64, 0};

// Pixels of the 2 x 2 image in the order rows[] gives and the channel order
// "bgr", "bgra", "rgb", "argb" or "rgba".
Bytes pixels(std::initializer_list<int> rows, const std::string& order)
{
    Bytes out;
    for (int row : rows)
        for (int x = 0; x < 2; ++x) {
            const int i = row * 2 + x;
            for (char c : order)
                out.push_back(c == 'r' ? kRGB[i][0] : c == 'g' ? kRGB[i][1] : c == 'b' ? kRGB[i][2] : kAlpha[i]);
        }
    return out;
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Appends a PNG chunk: length, type, body and CRC.
void pngChunk(Bytes& png, const char* type, const Bytes& body)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<unsigned char>(body.size() >> shift));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const unsigned long crc = crc32(0, png.data() + start, png.size() - start);
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<unsigned char>(crc >> shift));
}

TEST_F(ImageDataTest, DecodesTwoByTwoImagesOfEveryFormat)
{
    struct Case {
        const char* name;
        Bytes file;
        unsigned bits, format;
        Bytes expected;
        int tolerance;
    };
    const Case cases[] = {
        // BMP rows stay bottom first, as stored; 24-bit rows carry padding.
        {"b24.bmp", fixtures::bmpFile(2, 2, 24, pixels({1, 0}, "bgr")), 24, 0, pixels({1, 0}, "rgb"), 0},
        {"b32.bmp", fixtures::bmpFile(2, 2, 32, pixels({1, 0}, "bgra")), 32, 0, pixels({1, 0}, "argb"), 0},
        // A bottom-left TGA is turned top row first; a top-left one is kept.
        {"raw24.tga", fixtures::tgaFile(2, 2, 24, 0x00, pixels({1, 0}, "bgr"), false), 24, 0, pixels({0, 1}, "rgb"), 0},
        {"raw32.tga", fixtures::tgaFile(2, 2, 32, 0x28, pixels({0, 1}, "bgra"), false), 32, 0, pixels({0, 1}, "argb"), 0},
        {"rle24.tga", fixtures::tgaFile(2, 2, 24, 0x00, pixels({1, 0}, "bgr"), true), 24, 0, pixels({0, 1}, "rgb"), 0},
        {"rle32.tga", fixtures::tgaFile(2, 2, 32, 0x08, pixels({1, 0}, "bgra"), true), 32, 0, pixels({0, 1}, "argb"), 0},
        {"rgb.png", fixtures::pngFile(2, 2, PNG_COLOR_TYPE_RGB, 8, pixels({0, 1}, "rgb")), 24, 6, pixels({0, 1}, "rgb"), 0},
        {"rgba.PNG", fixtures::pngFile(2, 2, PNG_COLOR_TYPE_RGBA, 8, pixels({0, 1}, "rgba")), 32, 1, pixels({0, 1}, "rgba"), 0},
        {"grey.png", fixtures::pngFile(2, 2, PNG_COLOR_TYPE_GRAY, 8, {10, 20, 30, 40}), 8, 7, {10, 20, 30, 40}, 0},
        {"ga.png", fixtures::pngFile(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 16, 5, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"photo.jpg", fixtures::jpegFile(2, 2, 3, pixels({0, 1}, "rgb")), 24, 6, pixels({0, 1}, "rgb"), 8},
        // A grey JPEG still hands over three bytes a pixel, as its format says.
        {"grey.jpg", fixtures::jpegFile(2, 2, 1, {0, 85, 170, 255}), 24, 6, {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMPData data;
        ASSERT_EQ(kImgOk, LoadImageFromFile(write(c.name, c.file).c_str(), &data));
        EXPECT_EQ(2u, data.width);
        EXPECT_EQ(2u, data.height);
        EXPECT_EQ(c.bits, data.bitsPerPixel);
        EXPECT_EQ(c.format, data.pixelFormat);
        EXPECT_EQ(0u, data.paletteKind);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(c.expected[i], data.pixels[i], c.tolerance) << "byte " << i;
        data.Clear();
    }
}

TEST_F(ImageDataTest, ChoosesTheDecoderByExtension)
{
    const Bytes png = fixtures::pngFile(2, 2, PNG_COLOR_TYPE_RGB, 8, pixels({0, 1}, "rgb"));
    ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/dir.png'").c_str()));
    struct Case {
        std::string name;
        int result;
    };
    const Case cases[] = {
        {"a.PnG", kImgOk},
        {"a.jpeg", kImgUnsupported},
        {"dir.png/file", kImgUnsupported},  // judged by the folder's dot
        {"nodot", kImgOutOfMemory},
        {"a.pn", kImgBadSignature},
        {"missing.png", kImgOpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name == "missing.png" ? mDir + "/" + c.name : write(c.name, png);
        BMPData data;
        EXPECT_EQ(c.result, LoadImageFromFile(path.c_str(), &data));
        data.Clear();
    }
    BMPData data;
    EXPECT_EQ(kImgBadArgument, LoadImageFromFile("", &data));
    EXPECT_EQ(kImgBadArgument, LoadImageFromFile("a.png", nullptr));
}

TEST_F(ImageDataTest, RefusesBitmapsWithoutAConverter)
{
    const std::string eight = write("eight.bmp", fixtures::bmpFile(4, 2, 8, Bytes(8, 1)));
    const std::string sixteen = write("sixteen.bmp", fixtures::bmpFile(2, 2, 16, Bytes(8, 1)));
    const std::string topDown = write("topdown.bmp", fixtures::bmpFile(2, -2, 24, pixels({0, 1}, "bgr")));
    BMPData data;
    EXPECT_EQ(kImgReadFailed, LoadImageFromFile(eight.c_str(), &data));
    EXPECT_EQ(kImgReadFailed, LoadImageFromFile(sixteen.c_str(), &data));
    EXPECT_EQ(kImgUnsupported, LoadImageFromFile(topDown.c_str(), &data));
    EXPECT_EQ(kImgUnsupported, LoadBMPFile(eight.c_str(), &data));
    EXPECT_EQ(kImgReadFailed, LoadBMPFile(topDown.c_str(), &data));
    EXPECT_EQ(nullptr, data.pixels);

    // The 8-bit converter maps indices through the palette.
    Bytes file = fixtures::bmpFile(4, 1, 8, {0, 1, 1, 0});
    const unsigned char entry1[4] = {30, 20, 10, 0};  // B, G, R
    memcpy(&file[54 + 4], entry1, 4);
    BMPFile bmp;
    ASSERT_EQ(kImgOk, LoadBMPFromMemory(file.data(), file.size(), &bmp));
    EXPECT_EQ(kImgBadArgument, LoadBMPDataBit24(&bmp, &data));
    ASSERT_EQ(kImgOk, LoadBMPDataBit8_To_24(&bmp, &data));
    const Bytes expected = {0, 0, 0, 10, 20, 30, 10, 20, 30, 0, 0, 0};
    EXPECT_EQ(expected, Bytes(data.pixels, data.pixels + 12));
    UnloadBMPFile(&bmp);
    data.Clear();
}

// Every cut of a good file, and every single damaged byte, gives a result and
// never reads outside its exact-size buffer (the sanitizer watches).
TEST_F(ImageDataTest, CutAndDamagedFilesFailWithoutOverReading)
{
    using Decode = int (*)(const Bytes&, BMPData*);
    struct Case {
        const char* name;
        Bytes file;
        Decode decode;
    };
    auto bmp = [](const Bytes& b, BMPData* d) {
        BMPFile file;
        int result = LoadBMPFromMemory(b.data(), b.size(), &file);
        if (result == kImgOk)
            result = file.infoHeader.bitCount == 24 ? LoadBMPDataBit24(&file, d) : kImgReadFailed;
        UnloadBMPFile(&file);
        return result;
    };
    auto tga = [](const Bytes& b, BMPData* d) { return LoadTGAFromMemory(b.data(), b.size(), d); };
    auto png = [](const Bytes& b, BMPData* d) { return LoadPNGFromMemory(b.data(), b.size(), d); };
    auto jpg = [](const Bytes& b, BMPData* d) { return LoadJPGFromMemory(b.data(), b.size(), d); };
    const Case cases[] = {
        {"bmp", fixtures::bmpFile(4, 3, 24, Bytes(36, 7)), bmp},
        {"tga", fixtures::tgaFile(3, 3, 24, 0, Bytes(27, 7), false), tga},
        {"rle", fixtures::tgaFile(2, 3, 32, 0, pixels({0, 1, 0}, "bgra"), true), tga},
        {"png", fixtures::pngFile(3, 3, PNG_COLOR_TYPE_RGB, 8, Bytes(27, 7)), png},
        {"jpg", fixtures::jpegFile(8, 8, 3, Bytes(192, 7)), jpg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t length = 0; length < c.file.size(); ++length) {
            Bytes cut(c.file.begin(), c.file.begin() + length);
            BMPData data;
            EXPECT_NE(kImgOk, c.decode(cut, &data)) << "cut at " << length;
            data.Clear();
        }
        for (size_t i = 0; i < c.file.size(); ++i) {
            Bytes damaged = c.file;
            damaged[i] ^= 0xA5;
            BMPData data;
            c.decode(damaged, &data);
            data.Clear();
        }
    }
}

TEST_F(ImageDataTest, RefusesSizesThatOverflow)
{
    // 65535 x 65535 x 4 bytes does not fit a 32-bit size.
    const Bytes tga = fixtures::tgaFile(65535, 65535, 32, 0, Bytes(4, 0), false);
    BMPData data;
    EXPECT_EQ(kImgReadFailed, LoadTGAFromMemory(tga.data(), tga.size(), &data));

    Bytes bmp = fixtures::bmpFile(1, 1, 32, Bytes(4, 0));
    const unsigned huge = 0x7FFFFFFF;
    memcpy(&bmp[18], &huge, 4);
    memcpy(&bmp[22], &huge, 4);
    BMPFile file;
    EXPECT_EQ(kImgReadFailed, LoadBMPFromMemory(bmp.data(), bmp.size(), &file));

    // PNG headers claiming 60000 x 60000 RGBA pixels, and an empty IDAT:
    // larger than any texture, refused while the header is read.
    Bytes png = kPngSignature;
    pngChunk(png, "IHDR", {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 6, 0, 0, 0});
    pngChunk(png, "IDAT", {});
    EXPECT_EQ(kImgReadFailed, LoadPNGFromMemory(png.data(), png.size(), &data));
    EXPECT_EQ(nullptr, data.pixels);

    // A JPEG wider than the largest texture is refused before decoding.
    const Bytes wide = fixtures::jpegFile(4096, 1, 1, Bytes(4096, 9));
    testing::internal::CaptureStdout();
    EXPECT_EQ(kImgReadFailed, LoadJPGFromMemory(wide.data(), wide.size(), &data));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("larger than a texture"), std::string::npos);
}

// Compressed and ancillary data claim sizes that their bytes cannot hold; the
// loaders refuse them before allocating what they claim.
TEST_F(ImageDataTest, RefusesClaimsTheBytesCannotHold)
{
    // A 19-byte run-length TGA claiming 65287 x 8193 pixels (1.6 GB): its one
    // body byte holds no packet.
    Bytes tga = fixtures::tgaFile(65287, 8193, 24, 0, {}, false);
    tga[2] = 10;
    tga.push_back(0x81);
    ASSERT_EQ(19u, tga.size());
    BMPData data;
    testing::internal::CaptureStdout();
    EXPECT_EQ(kImgReadFailed, LoadTGAFromMemory(tga.data(), tga.size(), &data));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("need more than the 19 bytes"), std::string::npos);
    // Packets of 1 + 3 bytes give at most 128 pixels each: two packets are
    // enough for 256 pixels but not for 257.
    for (unsigned pixels : {256u, 257u}) {
        Bytes runs = fixtures::tgaFile(pixels, 1, 24, 0x20, {}, false);
        runs[2] = 10;
        runs.insert(runs.end(), {0xFF, 1, 2, 3, 0xFF, 4, 5, 6});
        testing::internal::CaptureStdout();
        LoadTGAFromMemory(runs.data(), runs.size(), &data);
        const bool refusedBeforeDecoding =
            testing::internal::GetCapturedStdout().find("need more than") != std::string::npos;
        EXPECT_EQ(pixels > 256, refusedBeforeDecoding) << pixels;
        data.Clear();
    }

    // A 1 x 1 PNG followed by an sPLT chunk whose length claims 1.5 GB: the
    // chunk is refused instead of being allocated.
    Bytes png = kPngSignature;
    pngChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    png.insert(png.end(), {0x60, 0, 0, 0, 's', 'P', 'L', 'T'});
    png.resize(175, 'x');
    testing::internal::CaptureStdout();
    EXPECT_EQ(kImgReadFailed, LoadPNGFromMemory(png.data(), png.size(), &data));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("claims more bytes"), std::string::npos);
    EXPECT_EQ(nullptr, data.pixels);
}

// A run-length TGA gives up to 128 pixels for 5 bytes: 2.6 MB of packets
// make an 8192 x 8192 picture of 256 MiB, minutes to decode. Like the other
// compressed forms it is held to the largest texture side, from its header,
// before anything is allocated.
TEST_F(ImageDataTest, RunLengthTgaIsHeldToTheTextureSideBeforeDecoding)
{
    ASSERT_EQ(2048u, kMaxCodedImageSide);
    struct Case {
        unsigned width, height;
        bool loads;
    };
    const Case cases[] = {{8192, 8192, false}, {2049, 1, false}, {1, 2049, false}, {2048, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Runs of 128 pixels of one colour, as many as the picture needs.
        Bytes tga = fixtures::tgaFile(c.width, c.height, 32, 0x28, {}, false);
        tga[2] = 10;
        for (size_t n = 0; n < (size_t(c.width) * c.height + 127) / 128; ++n)
            tga.insert(tga.end(), {0xFF, 0x20, 0x40, 0x80, 0xFF});
        BMPData data;
        testing::internal::CaptureStdout();
        const int result = LoadTGAFromMemory(tga.data(), tga.size(), &data);
        const std::string said = testing::internal::GetCapturedStdout();
        if (c.loads) {
            EXPECT_EQ(kImgOk, result) << said;
        } else {
            EXPECT_EQ(kImgReadFailed, result);
            EXPECT_NE(said.find("is larger than a texture"), std::string::npos) << said;
            EXPECT_EQ(nullptr, data.pixels);
        }
        data.Clear();
    }
}

TEST_F(ImageDataTest, RefusesRunLengthPacketsBeyondTheImage)
{
    Bytes tga = fixtures::tgaFile(2, 1, 24, 0x20, {}, false);
    const Bytes packets = {0x82, 1, 2, 3};  // a run of three pixels into two
    tga.insert(tga.end(), packets.begin(), packets.end());
    tga[2] = 10;
    BMPData data;
    EXPECT_EQ(kImgReadFailed, LoadTGAFromMemory(tga.data(), tga.size(), &data));
}

// An ordinary 32-bit BMP leaves the fourth byte 0; one pixel with an alpha
// keeps them all.
TEST_F(ImageDataTest, ThirtyTwoBitBitmapsWithoutAlphaAreOpaque)
{
    const Bytes noAlpha = {1, 2, 3, 0, 4, 5, 6, 0};
    const Bytes oneAlpha = {1, 2, 3, 0, 4, 5, 6, 9};
    struct Case {
        Bytes stored, expected;  // B, G, R, A as stored; A, R, G, B loaded
    };
    const Case cases[] = {
        {noAlpha, {255, 3, 2, 1, 255, 6, 5, 4}},
        {oneAlpha, {0, 3, 2, 1, 9, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        const std::string path = write("a.bmp", fixtures::bmpFile(2, 1, 32, c.stored));
        BMPData data;
        ASSERT_EQ(kImgOk, LoadImageFromFile(path.c_str(), &data));
        EXPECT_EQ(c.expected, Bytes(data.pixels, data.pixels + 8));
        data.Clear();
        ASSERT_EQ(kImgOk, LoadBMPFile(path.c_str(), &data));
        EXPECT_EQ(c.expected, Bytes(data.pixels, data.pixels + 8));
        data.Clear();
    }
}

// Bodies the converters would read as wrong pixels are refused with a trace.
TEST_F(ImageDataTest, RefusesBitmapsLaidOutOtherwise)
{
    struct Case {
        const char* name;
        unsigned bits;
        size_t offset;  // of the 32-bit field changed
        uint32_t value;
    };
    const Case cases[] = {
        {"bit fields", 32, 30, 3},
        {"run-length", 24, 30, 1},
        {"longer header", 24, 14, 108},
        {"pixels after a gap", 24, 10, 58},
        {"short palette", 8, 10, 54 + 16 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = fixtures::bmpFile(4, 1, c.bits, Bytes(4 * c.bits / 8, 1));
        memcpy(&file[c.offset], &c.value, 4);
        BMPFile bmp;
        testing::internal::CaptureStdout();
        EXPECT_EQ(kImgReadFailed, LoadBMPFromMemory(file.data(), file.size(), &bmp));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("BMP: "), std::string::npos);
        EXPECT_EQ(nullptr, bmp.pixels);
    }
}

TEST_F(ImageDataTest, RefusesPalettePngAndSixteenBitPng)
{
    BMPData data;
    const Bytes palette = fixtures::pngFile(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0});
    EXPECT_EQ(kImgUnsupported, LoadPNGFromMemory(palette.data(), palette.size(), &data));
    const Bytes deep = fixtures::pngFile(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0, 1});
    EXPECT_EQ(kImgUnsupported, LoadPNGFromMemory(deep.data(), deep.size(), &data));
    const Bytes notPng(16, 'x');
    EXPECT_EQ(kImgUnsupported, LoadPNGFromMemory(notPng.data(), notPng.size(), &data));
}

// The decoder skips zlib's checksum of the decoded bytes; each chunk's CRC
// still catches damage anywhere in the compressed image data.
TEST_F(ImageDataTest, DamagedPngImageDataFailsOnItsChunkCrc)
{
    Bytes body;
    for (int i = 0; i < 16 * 16 * 4; ++i)
        body.push_back(static_cast<unsigned char>(i * 37 + i / 64));
    const Bytes file = fixtures::pngFile(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, body);
    BMPData data;
    ASSERT_EQ(kImgOk, LoadPNGFromMemory(file.data(), file.size(), &data));
    EXPECT_EQ(0, memcmp(data.pixels, body.data(), body.size()));
    data.Clear();
    size_t idat = 0;
    for (size_t i = 8; i + 8 <= file.size() && !idat; i += 12 + (size_t(file[i]) << 24 | file[i + 1] << 16 |
                                                                 file[i + 2] << 8 | file[i + 3]))
        if (!memcmp(&file[i + 4], "IDAT", 4))
            idat = i;
    ASSERT_NE(0u, idat);
    const size_t length = size_t(file[idat + 2]) << 8 | file[idat + 3];
    for (size_t at = idat + 8; at < idat + 8 + length; ++at) {
        Bytes damaged = file;
        damaged[at] ^= 0x10;
        EXPECT_NE(kImgOk, LoadPNGFromMemory(damaged.data(), damaged.size(), &data)) << "byte " << at - idat - 8;
        data.Clear();
    }
}

TEST_F(ImageDataTest, ImageDataLoadsCreatesAndKeepsItselfOnFailure)
{
    ImageData image;
    EXPECT_FALSE(image.Create(0, 10, 32));
    EXPECT_FALSE(image.m_bLoaded);

    const std::string path = write("a.tga", fixtures::tgaFile(2, 2, 32, 0x20, pixels({0, 1}, "bgra"), false));
    ASSERT_TRUE(image.Load(path.c_str()));
    EXPECT_EQ(path, image.m_sName);
    EXPECT_EQ(8u, image.m_uiRowSize);
    EXPECT_EQ(16u, image.m_uiTotalSize);
    unsigned char* kept = image.m_pPixels;
    EXPECT_FALSE(image.Load((mDir + "/missing.tga").c_str()));
    EXPECT_EQ(kept, image.m_pPixels);
    EXPECT_EQ(path, image.m_sName);

    ASSERT_TRUE(image.Create(3, 1, 24));
    EXPECT_EQ("noname", image.m_sName);
    EXPECT_EQ(9u, image.m_uiTotalSize);
    image.Unload();
    EXPECT_EQ(nullptr, image.m_pPixels);
    EXPECT_EQ(0u, image.m_uiWidth);
}

TEST_F(ImageDataTest, SaversWriteTheirHeaders)
{
    BMPData data;
    data.width = 3;
    data.height = 2;
    data.bitsPerPixel = 24;
    data.pixels = new unsigned char[18];
    for (int i = 0; i < 18; ++i)
        data.pixels[i] = static_cast<unsigned char>(i);
    const std::string bmpPath = mDir + "/out.bmp";
    ASSERT_EQ(kImgOk, SaveBMPData(bmpPath.c_str(), &data));
    BMPFile file;
    ASSERT_EQ(kImgOk, LoadBMPFile(bmpPath.c_str(), &file));
    EXPECT_EQ(3, static_cast<int>(file.infoHeader.width));
    EXPECT_EQ(2, static_cast<int>(file.infoHeader.height));
    EXPECT_EQ(0, memcmp(file.pixels, data.pixels, 18));  // rows padded on disk, packed again here
    UnloadBMPFile(&file);

    const std::string tgaPath = mDir + "/out.tga";
    EXPECT_EQ(kImgOk, SaveTGA32Data(tgaPath.c_str(), &data));  // not 32 bits: nothing written
    EXPECT_FALSE(std::ifstream(tgaPath).good());
    data.Clear();
    data.width = 1;
    data.height = 1;
    data.bitsPerPixel = 32;
    data.pixels = new unsigned char[4]{1, 2, 3, 4};
    ASSERT_EQ(kImgOk, SaveTGA32Data(tgaPath.c_str(), &data));
    std::ifstream in(tgaPath, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), {});
    const Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 1, 2, 3, 4};
    EXPECT_EQ(expected, written);
    data.Clear();
}

TEST(DDSDecoder, DecodesDxt1AndDxt5Blocks)
{
    // Red and blue end colours; the pixels of the first row take indices 0..3.
    char dxt1[8] = {0, static_cast<char>(0xF8), 0x1F, 0, static_cast<char>(0xE4), 0, 0, 0};
    std::vector<char> out(4 * 4 * 4);
    char* dst = out.data();
    EXPECT_EQ(1, DECODEDDSFormat(2, dxt1, 4, 4, &dst));
    const unsigned char row[16] = {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255};
    EXPECT_EQ(0, memcmp(row, out.data(), 16));

    // DXT5: alpha end points 200 and 100, first pixel index 0, second index 1.
    char dxt5[16] = {static_cast<char>(200), 100, 0x08, 0, 0, 0, 0, 0};
    memcpy(dxt5 + 8, dxt1, 8);
    EXPECT_EQ(1, DECODEDDSFormat(6, dxt5, 4, 4, &dst));
    EXPECT_EQ(200, static_cast<unsigned char>(out[3]));
    EXPECT_EQ(100, static_cast<unsigned char>(out[7]));
}

} // namespace
