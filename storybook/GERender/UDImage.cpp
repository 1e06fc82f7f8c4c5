/*
 * Turns a ".udi" container, read from a file or a memory buffer, into a heap-allocated pixel block
 * in a BMPData record. Both readers decode and check the header with parseHeader, then get the
 * body from readBody, which copies or inflates the stored bytes. The file path keeps the body in a
 * UserDefineImage and copies out just the bytes the image needs, while the memory path hands
 * readBody's buffer straight to the record. The record's old pixels are freed only once the new
 * block exists, so a failed load leaves the record as it was.
 */
#include "GERender/UDImage.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/ImageData.h"

#include <cstring>
#include <new>

#include <zlib.h>

#define UDI_TRACE(...) trace(__FILE__, __LINE__, false, false, false, __VA_ARGS__)

namespace UDImage {

const char HEADER_TAG[4] = {'U', 'D', 'I', '\0'};

const PixelFormatName PreDefinePixelFormatTable[8] = {
    {"A8R8G8B8", "Pixel=32,A=8,R=8,G=8,B=8"}, {"R8G8B8A8", "Pixel=32,R=8,G=8,B=8,A=8"},
    {"R5G5B5A1", "Pixel=16,R=5,G=5,B=5,A=1"}, {"R5G6B5", "Pixel=16,R=5,G=6,B=5,A=0"},
    {"R4G4B4A4", "Pixel=16,R=4,G=4,B=4,A=4"}, {"L8A8", "Pixel=16,L=8,A=8"},
    {"R8G8B8", "Pixel=16,R=8,G=8,B=8"},       {"L8", "Pixel=16,L=8"},
};

} // namespace UDImage

namespace {

// Caps a body at 2^31 - 1 bytes, so a size worked out in 64 bits can be narrowed to unsigned
// without loss.
const unsigned kMaxBodyBytes = 0x7FFFFFFFu;
// zlib never inflates a stream by more than about this factor; a header that
// claims more describes no real file and would only make us allocate for it.
const uint64_t kMaxInflateRatio = 1032;

enum : unsigned char { kRawBody = 0, kZlibBody = 1 };

// Filled field by field from the bytes, never overlaid on them, so struct padding and the
// machine's byte order do not matter.
struct UdiHeader {
    unsigned unpackedSize;
    unsigned fileSize;
    uint16_t width;
    uint16_t height;
    unsigned char compression;
    uint32_t info[3];

    // The first info word packs three values: 0x02002005 gives format 5, 32 bits and palette kind
    // 2.
    unsigned format() const { return info[0] & 0xFF; }
    unsigned bits() const { return (info[0] >> 8) & 0xFF; }
    unsigned paletteKind() const { return (info[0] >> 24) & 0xFF; }
    // The unpacked size counts the header too. This wraps to a huge number when unpackedSize is
    // below 36, so parseHeader tests that first.
    unsigned bodySize() const { return unpackedSize - UDImage::HEADER_SIZE; }
};

// Little-endian: 24 00 00 00 in hex gives 36. Each byte is widened before its shift, because a top
// byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Reads the header and checks what both readers rely on: the signature, a
// known palette kind, and a body at least as large as the image needs.
bool parseHeader(const unsigned char* in, UdiHeader* header)
{
    // The signature is compared as a string: "UDI" must end in its zero byte.
    if (memcmp(in, UDImage::HEADER_TAG, sizeof UDImage::HEADER_TAG) != 0) {
        UDI_TRACE("UDI: bad signature");
        return false;
    }
    header->unpackedSize = readU32(in + 8);
    header->fileSize = readU32(in + 12);
    header->width = static_cast<uint16_t>(in[16] | (in[17] << 8));
    header->height = static_cast<uint16_t>(in[18] | (in[19] << 8));
    header->compression = in[20];
    for (int i = 0; i < 3; ++i)
        header->info[i] = readU32(in + 24 + i * 4);
    unsigned needed;
    // The order matters: the minimum sizes are tested before bodySize() can wrap, and BodySize
    // must succeed before needed is read. A 4 x 4 image at 32 bits with palette kind 0 needs 64
    // bytes, so its unpackedSize must be at least 100.
    if (header->fileSize < UDImage::HEADER_SIZE || header->unpackedSize < UDImage::HEADER_SIZE ||
        header->bodySize() > kMaxBodyBytes ||
        !UDImage::BodySize(header->width, header->height, header->bits(), header->paletteKind(), &needed) ||
        needed > header->bodySize()) {
        UDI_TRACE("UDI: header of %u x %u, %u bits, palette kind %u does not match its body of %u bytes",
                  header->width, header->height, header->bits(), header->paletteKind(),
                  header->unpackedSize - (header->unpackedSize >= UDImage::HEADER_SIZE ? UDImage::HEADER_SIZE : 0));
        return false;
    }
    return true;
}

// The body from the stored bytes after the header: copied when raw, else
// inflated; it must come out at exactly the header's size.
unsigned char* readBody(const UdiHeader& header, const unsigned char* stored, unsigned storedLength, bool compressed)
{
    const unsigned size = header.bodySize();
    if (!compressed && storedLength < size) {
        UDI_TRACE("UDI: raw body of %u bytes holds only %u", size, storedLength);
        return nullptr;
    }
    // These limits apply to compressed bodies alone. A raw body is already bounded by the bytes
    // that are present, while a few compressed bytes could ask for a very large allocation.
    if (compressed && (header.width > kMaxCodedImageSide || header.height > kMaxCodedImageSide ||
                       size > kMaxCodedImageBytes)) {
        UDI_TRACE("UDI: compressed %u x %u with a body of %u bytes is larger than a texture (%u on a side, %u bytes)",
                  header.width, header.height, size, kMaxCodedImageSide, kMaxCodedImageBytes);
        return nullptr;
    }
    // The ratio is a 64-bit constant, so the product cannot overflow. With 100 stored bytes, a
    // body of up to 103264 bytes passes.
    if (compressed && size > storedLength * kMaxInflateRatio + 64) {
        UDI_TRACE("UDI: %u stored bytes cannot inflate to %u", storedLength, size);
        return nullptr;
    }
    unsigned char* body = new (std::nothrow) unsigned char[size ? size : 1];
    if (!body)
        return nullptr;
    if (!compressed) {
        memcpy(body, stored, size);
        return body;
    }
    // uncompress takes the buffer's capacity here and puts the byte count back. A stream that ends
    // early still returns Z_OK, so the count has to be compared as well.
    uLongf produced = size;
    int result = uncompress(body, &produced, stored, storedLength);
    if (result != Z_OK || produced != size) {
        UDI_TRACE("UDI: body does not inflate to %u bytes (zlib %d, %lu bytes)", size, result,
                  static_cast<unsigned long>(produced));
        delete[] body;
        return nullptr;
    }
    return body;
}

// For palette kinds 1 and 2 bitsPerPixel is the width of a palette entry, not of an index.
void describe(BMPData* data, const UdiHeader& header)
{
    data->width = header.width;
    data->height = header.height;
    data->bitsPerPixel = header.bits();
    data->pixelFormat = header.format();
    data->paletteKind = header.paletteKind();
}

} // namespace

// Kind 1 is 16 palette entries and 4-bit indices, kind 2 is 256 entries and 8-bit indices. For 64
// x 64 at 16 bits, kind 0 needs 8192 bytes, kind 1 needs 32 + 2048 = 2080, and kind 2 needs 512 +
// 4096 = 4608. *bytes is written only on success.
bool UDImage::BodySize(unsigned width, unsigned height, unsigned bits, unsigned paletteKind, unsigned* bytes)
{
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    const unsigned entryBytes = bits / 8;
    uint64_t size;
    switch (paletteKind) {
    case 0: size = pixels * entryBytes; break;
    case 1: size = 16u * entryBytes + pixels / 2; break;
    case 2: size = 256u * entryBytes + pixels; break;
    default: return false;
    }
    // An image without pixels, or with entries narrower than a byte, is refused, so a successful
    // size is above zero for these kinds.
    if (pixels == 0 || entryBytes == 0 || size > kMaxBodyBytes)
        return false;
    *bytes = static_cast<unsigned>(size);
    return true;
}

UDImage::UserDefineImage::UserDefineImage() : m_usWidth(0), m_usHeight(0), m_uiInfo{}, m_pBody(nullptr), m_uiBodySize(0)
{
}

UDImage::UserDefineImage::~UserDefineImage() { Clear(); }

// Nulling the pointer makes a repeated call, or the destructor after it, harmless. The dimensions
// and info words stay as they were.
void UDImage::UserDefineImage::Clear()
{
    delete[] m_pBody;
    m_pBody = nullptr;
    m_uiBodySize = 0;
}

bool UDImage::UserDefineImage::Load(const char* path)
{
    File file;
    if (!path || !file.open(path, "rb"))
        return false;
    file.seek(0, SEEK_END);
    const long length = file.tell();
    file.seek(0, SEEK_SET);
    if (length <= 3)
        return false;
    // From here on a failure leaves the object without a body. The fields are set at the very end,
    // after the whole body has been read.
    Clear();
    unsigned char raw[HEADER_SIZE];
    if (length < static_cast<long>(HEADER_SIZE) || file.read(raw, 1, HEADER_SIZE) != HEADER_SIZE) {
        UDI_TRACE("UDI %s: cut header", path);
        return false;
    }
    UdiHeader header;
    if (!parseHeader(raw, &header))
        return false;
    if (header.fileSize != static_cast<unsigned long>(length)) {
        UDI_TRACE("UDI %s: header says %u bytes, the file has %ld", path, header.fileSize, length);
        return false;
    }
    if (header.compression != kRawBody && header.compression != kZlibBody) {
        UDI_TRACE("UDI %s: unknown compression %u", path, header.compression);
        return false;
    }
    // A raw body is stored as it is, so both sizes must agree. That makes the stored length equal
    // to the body size readBody expects.
    if (header.compression == kRawBody && header.unpackedSize != header.fileSize) {
        UDI_TRACE("UDI %s: raw body of %u bytes in a file of %u", path, header.unpackedSize, header.fileSize);
        return false;
    }
    const unsigned storedLength = header.fileSize - HEADER_SIZE;
    unsigned char* stored = new (std::nothrow) unsigned char[storedLength ? storedLength : 1];
    if (!stored)
        return false;
    unsigned char* body = nullptr;
    // On a short read body stays null, so both kinds of failure meet in the one check after stored
    // has been freed.
    if (file.read(stored, 1, storedLength) == storedLength)
        body = readBody(header, stored, storedLength, header.compression == kZlibBody);
    delete[] stored;
    if (!body) {
        UDI_TRACE("UDI %s: unreadable body", path);
        return false;
    }
    m_usWidth = header.width;
    m_usHeight = header.height;
    memcpy(m_uiInfo, header.info, sizeof m_uiInfo);
    // The object now owns the buffer, and Clear releases it.
    m_pBody = body;
    m_uiBodySize = header.bodySize();
    return true;
}

int LoadUDIFile(const char* path, BMPData* data)
{
    if (!data)
        return kImgBadArgument;
    UDImage::UserDefineImage image;
    if (!image.Load(path))
        return kImgReadFailed;
    unsigned size = 0;
    // The result needs no check: Load accepted the same figures through parseHeader, so size is
    // set and above zero.
    UDImage::BodySize(image.m_usWidth, image.m_usHeight, image.BitsPerPixel(), image.PaletteKind(), &size);
    unsigned char* pixels = new (std::nothrow) unsigned char[size];
    if (!pixels)
        return kImgReadFailed;
    memcpy(pixels, image.m_pBody, size);
    // The record's old pixels must be null or come from new[], since they are released here.
    delete[] data->pixels;
    data->pixels = pixels;
    data->width = image.m_usWidth;
    data->height = image.m_usHeight;
    data->bitsPerPixel = image.BitsPerPixel();
    data->pixelFormat = image.Format();
    data->paletteKind = image.PaletteKind();
    return kImgOk;
}

// Unlike the file reader, a buffer longer than the header's file size is
// accepted; any compression byte other than 0 means zlib.
int LoadUDIFromMemory(const void* fileData, unsigned length, BMPData* data)
{
    if (!data || !fileData)
        return kImgBadArgument;
    const unsigned char* in = static_cast<const unsigned char*>(fileData);
    UdiHeader header;
    if (length < UDImage::HEADER_SIZE || !parseHeader(in, &header))
        return kImgReadFailed;
    if (header.fileSize > length) {
        UDI_TRACE("UDI: header says %u bytes, the buffer has %u", header.fileSize, length);
        return kImgReadFailed;
    }
    const bool compressed = header.compression != kRawBody;
    // A raw body may draw on the whole buffer, because readBody copies no more than the body size.
    // A zlib stream ends at the header's file size, so bytes after it are not offered to the
    // inflater.
    const unsigned storedLength = (compressed ? header.fileSize : length) - UDImage::HEADER_SIZE;
    unsigned char* body = readBody(header, in + UDImage::HEADER_SIZE, storedLength, compressed);
    if (!body)
        return kImgReadFailed;
    delete[] data->pixels;
    data->pixels = body;
    describe(data, header);
    return kImgOk;
}
