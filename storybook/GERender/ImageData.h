// The image-file layer of the renderer: BMP, TGA, PNG, JPEG and ".udi" files
// (or their images in memory) decode into one plain pixel record, BMPData,
// which the texture manager uploads; ImageData is its owning wrapper.
#pragma once

#include <cstdint>
#include <string>

// Loader results: 0 success; negative codes name what went wrong.
enum : int {
    kImgOk = 0,
    kImgOutOfMemory = -1,   // also a path without any "."
    kImgReadFailed = -2,    // unreadable or undecodable, or an unsupported BMP bit count
    kImgOpenFailed = -3,
    kImgBadSignature = -4,  // a bad BMP signature, or an extension under three characters
    kImgUnsupported = -5,   // unknown extension, BMP that failed to load, unsupported PNG
    kImgBadArgument = -6,   // null record, empty path, converter on the wrong bit count
};

// A decoded image. True-colour bodies with format 0 hold R, G, B (24 bits) or
// A, R, G, B (32 bits); palette images hold the palette, then the indices.
struct BMPData {
    unsigned width = 0;
    unsigned height = 0;
    unsigned bitsPerPixel = 0;   // of one palette entry for palette images
    unsigned paletteKind = 0;    // 0 none, 1 16 entries / 4-bit indices, 2 256 entries / 8-bit indices
    unsigned pixelFormat = 0;    // a code of UDImage::PreDefinePixelFormatTable
    unsigned char* pixels = nullptr;  // new[]; rows packed without padding

    void Clear();
};

#pragma pack(push, 1)
struct BMPFileHeader {
    uint16_t type;
    uint32_t size;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t offBits;
};

struct BMPInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
#pragma pack(pop)

// A BMP file in memory: its two headers, the palette of 8-bit files (entries
// already turned from B, G, R into R, G, B) and the pixel rows as stored,
// bottom row first, without their row padding.
struct BMPFile {
    BMPFileHeader fileHeader{};
    BMPInfoHeader infoHeader{};
    unsigned char palette[256][4]{};
    unsigned char* pixels = nullptr;  // new[]
};

class ImageData {
public:
    ImageData();
    virtual ~ImageData();
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    // False leaves the object as it was.
    bool Load(const char* path);
    // Uninitialised pixels of the given size named "noname".
    bool Create(unsigned width, unsigned height, unsigned bitsPerPixel);
    bool SaveBMP(const char* path);
    void Unload();

    std::string m_sName;
    unsigned char* m_pPixels;
    unsigned m_uiWidth;
    unsigned m_uiHeight;
    unsigned m_uiBitsPerPixel;
    bool m_bLoaded;
    unsigned m_uiRowSize;
    unsigned m_uiTotalSize;
    unsigned m_uiPaletteKind;
    unsigned m_uiPixelFormat;
};

// Images decoded from a compressed form (PNG, JPEG, run-length TGA, zlib
// ".udi") are held to this side, and so to this many bytes once decoded,
// from their headers before anything is allocated: a small file cannot
// claim gigabytes, nor minutes of decoding. Raw forms hold their pixels in
// the file, and its size is capped.
const unsigned kMaxCodedImageSide = 2048;
const unsigned kMaxCodedImageBytes = kMaxCodedImageSide * kMaxCodedImageSide * 4;

// The size of width x height pixels of bitsPerPixel bits in bytes; false when
// it is 0 or would not fit in a signed 32-bit size.
bool ImageByteSize(unsigned width, unsigned height, unsigned bitsPerPixel, unsigned* bytes);

// By the three characters after the path's last "." (any case): "bmp",
// "tga", "udi", "png" or "jpg".
int LoadImageFromFile(const char* path, BMPData* data);

int LoadBMPFile(const char* path, BMPFile* file);
int LoadBMPFile(const char* path, BMPData* data);
int LoadTGAFile(const char* path, BMPData* data);
int LoadPNGFile(const char* path, BMPData* data);
int LoadJPGFile(const char* path, BMPData* data);

// Decoders of whole file images held in memory; none reads past length.
int LoadBMPFromMemory(const void* fileData, unsigned length, BMPFile* file);
int LoadTGAFromMemory(const void* fileData, unsigned length, BMPData* data);
int LoadPNGFromMemory(const void* fileData, unsigned length, BMPData* data);
int LoadJPGFromMemory(const void* fileData, unsigned length, BMPData* data);

// Conversions of a loaded BMP body into a record; -6 on another bit count.
int LoadBMPDataBit24(BMPFile* file, BMPData* data);
int LoadBMPDataBit32(BMPFile* file, BMPData* data);
int LoadBMPDataBit8_To_24(BMPFile* file, BMPData* data);
int LoadBMPDataBit16_To_24(BMPFile* file, BMPData* data);
void UnloadBMPFile(BMPFile* file);

int FlipBMPData(BMPData* data);
void UnloadBMPData(BMPData* data);

int SaveTGA32Data(const char* path, BMPData* data);
int SaveBMPData(const char* path, BMPData* data);

// S3TC decoding into 4 bytes per pixel (R, G, B, A) at *out: type 0 R, G, B
// input, 1 four-byte input (freed afterwards), 2 DXT1, 4 DXT3, 6 DXT5.
int DECODEDDSFormat(int type, char* blocks, unsigned width, unsigned height, char** out);
