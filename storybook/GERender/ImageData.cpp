/*
 * Decodes BMP, TGA, PNG and JPEG images into a record of packed rows, writes such records back as
 * BMP or 32-bit TGA, and unpacks S3TC blocks to four bytes per pixel. A path loader reads the
 * whole file through decodeFile and hands the bytes to the matching memory decoder, which checks
 * the header and sizes before it allocates pixels. BMP takes two steps: the file body is loaded
 * first, then a converter for its bit depth fills the record. Finished pixels go in through
 * setTrueColour, which frees what the record held; ImageData then takes over the array and frees
 * it in Unload.
 */
#include "GERender/ImageData.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/LittleEndian.h"
#include "GERender/UDImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include <jpeglib.h>
#include <png.h>

#define IMG_TRACE(...) trace(__FILE__, __LINE__, false, false, false, __VA_ARGS__)

namespace {

// The file starts with 0x42 'B', then 0x4D 'M'; read low byte first, they make this number.
const uint16_t kBMPSignature = 0x4D42;  // "BM"
// 14 bytes of file header plus 40 bytes of info header.
const unsigned kBMPHeaderSize = 54;
const unsigned kBMPPaletteOffset = 54;
// The palette has 256 entries of 4 bytes: 54 + 256 * 4 = 1078.
const unsigned kBMPPalettePixelOffset = 1078;
const unsigned kBMPInfoHeaderSize = 40;
const unsigned kBMPUncompressed = 0;
const unsigned kTGAHeaderSize = 18;
// The first 12 header bytes must match one of these two patterns exactly. They differ only in the
// image type (2 raw, 10 run-length), so a file with an ID field, a colour map or a non-zero origin
// matches neither and is refused.
const unsigned char kTGARawHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char kTGARLEHeader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char kTGATopLeft = 0x20;
// The largest value of a signed 32-bit int, so an accepted byte count fits both int and unsigned.
const unsigned kMaxImageBytes = 0x7FFFFFFFu;
// The most libpng may allocate for one ancillary chunk's inflated data
// (profiles, compressed text).
const size_t kMaxPngChunkBytes = 4u << 20;
const size_t kPngSignatureBytes = 8;
const size_t kPngChunkFrameBytes = 12;  // length, type and CRC
// A run-length packet is one header byte and at least one pixel, and gives at
// most this many pixels.
const unsigned kTGAPixelsPerPacket = 128;

// Replaces the record's pixels and describes a format-0 true-colour image.
void setTrueColour(BMPData* data, unsigned char* pixels, unsigned width, unsigned height, unsigned bits,
                   unsigned format)
{
    // The old pixels are freed only here, once the new ones are complete. A BMP conversion, PNG or
    // JPEG that fails before this call therefore leaves the record as it was. The record owns the
    // array from now on, so it must come from new[].
    delete[] data->pixels;
    data->pixels = pixels;
    data->width = width;
    data->height = height;
    data->bitsPerPixel = bits;
    data->paletteKind = 0;
    data->pixelFormat = format;
}

// A file read whole (open, one read, close) and handed to a memory decoder:
// -3 when it cannot be read, -2 when it is empty.
template <class Record>
int decodeFile(const char* path, Record* record, int (*decode)(const void*, unsigned, Record*), const char* kind)
{
    if (!record || !path || !*path)
        return kImgBadArgument;
    std::string bytes;
    if (!File::readWholeFile(path, &bytes)) {
        IMG_TRACE("image %s: cannot open", path);
        return kImgOpenFailed;
    }
    // The upper limit also makes the narrowing of the size to unsigned below exact.
    if (bytes.empty() || bytes.size() > kMaxImageBytes) {
        IMG_TRACE("image %s: cannot read", path);
        return kImgReadFailed;
    }
    const int result = decode(bytes.data(), static_cast<unsigned>(bytes.size()), record);
    if (result != kImgOk)
        IMG_TRACE("image %s: not a readable %s (%d)", path, kind, result);
    return result;
}

// The BMP body as its converters want it: 24- and 32-bit files only.
int convertBMP(BMPFile* file, BMPData* data)
{
    // Depths 8 and 16 have converters too, but those are not chosen here: a caller that wants them
    // calls them directly on the loaded file.
    if (file->infoHeader.bitCount == 24)
        return LoadBMPDataBit24(file, data);
    if (file->infoHeader.bitCount == 32)
        return LoadBMPDataBit32(file, data);
    return kImgReadFailed;
}

// Stores one TGA pixel (B, G, R[, A]) as R, G, B or A, R, G, B.
void storeTGAPixel(const unsigned char* in, unsigned char* out, unsigned bytes)
{
    // Alpha comes first in the four-byte form. The stored bytes 10, 20, 30, 255 (B, G, R, A)
    // become 255, 30, 20, 10.
    if (bytes == 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    } else {
        out[0] = in[3];
        out[1] = in[2];
        out[2] = in[1];
        out[3] = in[0];
    }
}

// Run-length packets into count pixels; false when the packets run past the
// image or the input ends early.
bool decodeTGARLE(const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned count,
                  unsigned bytes)
{
    // Counts pixels, not bytes. It stays at or below count, so the subtraction in the packet check
    // cannot wrap.
    unsigned written = 0;
    while (written < count) {
        if (in >= end)
            return false;
        // The low seven bits hold the pixel count less one, and the top bit marks a run. 0x83
        // repeats the next pixel 4 times, while 0x03 is followed by 4 separate pixels.
        unsigned char h = *in++;
        unsigned n = (h & 0x7F) + 1u;
        // A packet may not cross the end of the image. With 3 pixels left, a packet of 4 fails
        // instead of being cut, which keeps the writes inside the buffer.
        if (n > count - written)
            return false;
        if (h & 0x80) {
            // A run stores a single pixel however long it is, so only that pixel must be present.
            if (static_cast<size_t>(end - in) < bytes)
                return false;
            for (unsigned i = 0; i < n; ++i)
                storeTGAPixel(in, out + (written + i) * bytes, bytes);
            in += bytes;
        } else {
            // A literal packet stores n pixels, and all of them must be there before the first is
            // copied.
            if (static_cast<size_t>(end - in) < static_cast<size_t>(n) * bytes)
                return false;
            for (unsigned i = 0; i < n; ++i, in += bytes)
                storeTGAPixel(in, out + (written + i) * bytes, bytes);
        }
        written += n;
    }
    return true;
}

// A read cursor over the caller's bytes, which it does not own. The position never passes the
// length, because pngRead checks before it advances.
struct PngSource {
    const unsigned char* data;
    size_t length;
    size_t position;
};

// Copies only while the requested bytes lie inside the block.
void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could overflow. png_error does not return: it
    // goes through pngError back to the setjmp in LoadPNGFromMemory, so the copy is skipped.
    if (count > source->length - source->position)
        png_error(png, "read past the end of the image");
    memcpy(out, source->data + source->position, count);
    source->position += count;
}

// libpng requires that an error handler does not return, so this one ends in a jump to the setjmp
// point of the decoder.
void pngError(png_structp png, png_const_charp message)
{
    IMG_TRACE("PNG: %s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr. Warnings do not make a PNG fail.
void pngWarning(png_structp, png_const_charp) {}

// The first byte is widened to unsigned before the shift: as a plain int, a value of 128 or more
// shifted by 24 would run into the sign bit.
uint32_t readU32BE(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// libpng allocates what an ancillary chunk's length claims before it reads
// the chunk, so every length is held to the bytes that follow it.
bool pngChunksFit(const unsigned char* in, size_t length)
{
    // Starts after the signature. At least 8 bytes must remain, so that the length and type fields
    // can be read.
    for (size_t at = kPngSignatureBytes; at + 8 <= length;) {
        const uint32_t n = readU32BE(in + at);
        // The sum is made in 64 bits: a claimed length of 0xFFFFFFFF plus 12 would wrap to 11 in
        // 32 bits and pass.
        if (uint64_t(n) + kPngChunkFrameBytes > length - at)
            return false;
        if (!memcmp(in + at + 4, "IEND", 4))
            break;
        // An IHDR chunk with 13 data bytes at offset 8 moves the walk to 8 + 12 + 13 = 33. The
        // check above keeps the new offset within the length.
        at += kPngChunkFrameBytes + n;
    }
    // Input that ends without an IEND chunk also gets here. Only the claimed lengths are judged; a
    // missing chunk is left for libpng to find when it reads on.
    return true;
}

// The manager must stay the first member: libjpeg only keeps a pointer to it, and jpegErrorExit
// casts that pointer back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Must not return to libjpeg, which cannot continue after a fatal error. The message is formatted
// and traced before the jump, while the library's state is still there.
void jpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    IMG_TRACE("JPEG: %s", message);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings are counted (num_warnings) and judged after decoding.
void jpegOutputMessage(j_common_ptr) {}

} // namespace

// Can be called again on an empty record, since the pointer is null by then and deleting null does
// nothing.
void BMPData::Clear()
{
    width = height = bitsPerPixel = paletteKind = pixelFormat = 0;
    delete[] pixels;
    pixels = nullptr;
}

// Computes the size of packed rows, as in 100 x 50 at 24 bits = 15000 bytes. A zero side, or a
// depth below 8 bits (which divides to 0 bytes), gives size 0 and fails. On failure the output is
// left untouched.
bool ImageByteSize(unsigned width, unsigned height, unsigned bitsPerPixel, unsigned* bytes)
{
    uint64_t size = static_cast<uint64_t>(width) * height * (bitsPerPixel / 8);
    if (size == 0 || size > kMaxImageBytes)
        return false;
    *bytes = static_cast<unsigned>(size);
    return true;
}

// The extension alone picks the decoder, in either letter case; the content is not looked at to
// find another. Only three-letter extensions are known, so "jpeg" is refused where "jpg" is
// accepted.
int LoadImageFromFile(const char* path, BMPData* data)
{
    if (!data || !path || !*path)
        return kImgBadArgument;
    const char* dot = strrchr(path, '.');
    if (!dot) {
        IMG_TRACE("image %s: no extension", path);
        return kImgOutOfMemory;
    }
    const char* ext = dot + 1;
    if (strlen(ext) < 3) {
        IMG_TRACE("image %s: extension too short", path);
        return kImgBadSignature;
    }
    if (strlen(ext) == 3) {
        if (!strcasecmp(ext, "bmp")) {
            BMPFile file;
            // Whatever went wrong in the BMP load, the caller sees the single code
            // kImgUnsupported. The finer code has been traced by decodeFile if the file itself
            // could be read.
            if (LoadBMPFile(path, &file) != kImgOk)
                return kImgUnsupported;
            int result = convertBMP(&file, data);
            // kImgReadFailed is what convertBMP answers for a depth it has no converter for, such
            // as an 8-bit file that loaded well. The trace tells that case apart.
            if (result == kImgReadFailed && file.infoHeader.bitCount != 24 && file.infoHeader.bitCount != 32)
                IMG_TRACE("image %s: %u-bit BMP not supported", path, file.infoHeader.bitCount);
            // The converter wrote into an array of its own, so the file body is released whether
            // or not the conversion worked.
            UnloadBMPFile(&file);
            return result;
        }
        if (!strcasecmp(ext, "tga"))
            return LoadTGAFile(path, data);
        if (!strcasecmp(ext, "udi"))
            return LoadUDIFile(path, data);
        if (!strcasecmp(ext, "png"))
            return LoadPNGFile(path, data);
        if (!strcasecmp(ext, "jpg"))
            return LoadJPGFile(path, data);
    }
    IMG_TRACE("image %s: unknown extension", path);
    return kImgUnsupported;
}

int LoadBMPFile(const char* path, BMPFile* file)
{
    return decodeFile(path, file, LoadBMPFromMemory, "BMP");
}

// Unlike LoadImageFromFile, this reports a failed load as kImgReadFailed and keeps kImgUnsupported
// for a file that loaded but is neither 24 nor 32 bits deep.
int LoadBMPFile(const char* path, BMPData* data)
{
    if (!data || !path || !*path)
        return kImgBadArgument;
    BMPFile file;
    if (LoadBMPFile(path, &file) != kImgOk)
        return kImgReadFailed;
    int result;
    if (file.infoHeader.bitCount != 24 && file.infoHeader.bitCount != 32) {
        IMG_TRACE("image %s: %u-bit BMP not supported", path, file.infoHeader.bitCount);
        result = kImgUnsupported;
    } else {
        result = convertBMP(&file, data) == kImgOk ? kImgOk : kImgReadFailed;
    }
    UnloadBMPFile(&file);
    return result;
}

// Fills a BMPFile with headers, palette and packed rows, without converting the pixels. The pixel
// array belongs to the file record and is released with UnloadBMPFile.
int LoadBMPFromMemory(const void* fileData, unsigned length, BMPFile* file)
{
    if (!file || !fileData)
        return kImgBadArgument;
    const unsigned char* in = static_cast<const unsigned char*>(fileData);
    if (length < kBMPHeaderSize) {
        IMG_TRACE("BMP: %u bytes hold no header", length);
        return kImgReadFailed;
    }
    if (readU16(in) != kBMPSignature) {
        IMG_TRACE("BMP: bad signature");
        return kImgBadSignature;
    }
    BMPFileHeader fileHeader;
    BMPInfoHeader infoHeader;
    // The headers are copied out because the input bytes may not be aligned for their fields. This
    // relies on the two structs having exactly the file's layout, 14 and 40 bytes.
    memcpy(&fileHeader, in, sizeof fileHeader);
    memcpy(&infoHeader, in + sizeof fileHeader, sizeof infoHeader);
    // Rows are taken bottom first as stored; a top-down file (negative height)
    // has no converter.
    if (infoHeader.width <= 0 || infoHeader.height <= 0) {
        IMG_TRACE("BMP: size %d x %d not supported", infoHeader.width, infoHeader.height);
        return kImgReadFailed;
    }
    // Compressed bodies, bit fields and the longer headers place or pack the
    // pixels in ways the converters do not read.
    if (infoHeader.size != kBMPInfoHeaderSize || infoHeader.compression != kBMPUncompressed) {
        IMG_TRACE("BMP: header of %u bytes with compression %u not supported", infoHeader.size,
                  infoHeader.compression);
        return kImgReadFailed;
    }
    const unsigned width = static_cast<unsigned>(infoHeader.width);
    const unsigned height = static_cast<unsigned>(infoHeader.height);
    const unsigned bits = infoHeader.bitCount;

    // Until here a refused input leaves the record alone. A failure further down leaves it with
    // the new headers and null pixels, which the converters reject.
    UnloadBMPFile(file);
    file->fileHeader = fileHeader;
    file->infoHeader = infoHeader;
    unsigned offset = kBMPHeaderSize;
    if (bits == 8) {
        if (length < kBMPPalettePixelOffset) {
            IMG_TRACE("BMP: palette cut short");
            return kImgReadFailed;
        }
        for (unsigned i = 0; i < 256; ++i) {
            // Entries are stored B, G, R and a fourth byte. They are turned to R, G, B here so
            // that the 8-bit converter can copy three bytes straight from the table.
            const unsigned char* entry = in + kBMPPaletteOffset + i * 4;
            file->palette[i][0] = entry[2];
            file->palette[i][1] = entry[1];
            file->palette[i][2] = entry[0];
            file->palette[i][3] = entry[3];
        }
        offset = kBMPPalettePixelOffset;
    } else if (bits != 16 && bits != 24 && bits != 32) {
        // Headers only: the converters refuse other bit counts.
        return kImgOk;
    }
    // A short palette, or a gap before the pixels, would shift every pixel.
    if (fileHeader.offBits != offset) {
        IMG_TRACE("BMP: pixels at byte %u, not right after the headers (%u)", fileHeader.offBits, offset);
        return kImgReadFailed;
    }

    unsigned size;
    if (!ImageByteSize(width, height, bits, &size)) {
        IMG_TRACE("BMP: %u x %u x %u bits is too large", width, height, bits);
        return kImgReadFailed;
    }
    // Stored rows are padded to 4 bytes; the record's rows are packed.
    const unsigned rowBytes = width * (bits / 8);
    // Rounds up to a multiple of 4. A row of 5 pixels at 24 bits has 15 bytes and takes 16 in the
    // file.
    const uint64_t stride = (static_cast<uint64_t>(rowBytes) + 3) & ~static_cast<uint64_t>(3);
    // The padding of the last row is not demanded. Two rows of 15 bytes need 54 + 16 + 15 = 85
    // bytes, so a file that stops right after its last pixel still loads.
    if (offset + stride * (height - 1) + rowBytes > length) {
        IMG_TRACE("BMP: %u x %u pixels need more than the %u bytes of the file", width, height, length);
        return kImgReadFailed;
    }
    unsigned char* pixels = new (std::nothrow) unsigned char[size];
    if (!pixels)
        return kImgOutOfMemory;
    // Drops the padding but keeps the row order, so the bottom row of the picture comes first.
    for (unsigned y = 0; y < height; ++y)
        memcpy(pixels + static_cast<size_t>(y) * rowBytes, in + offset + stride * y, rowBytes);
    file->pixels = pixels;
    return kImgOk;
}

namespace {

// Converts every pixel of a loaded BMP body of fromBits into a new record of
// toBits; -6 when the body is not of fromBits.
template <class Convert>
int convertBMPBody(BMPFile* file, BMPData* data, unsigned fromBits, unsigned toBits, Convert convert)
{
    // The null test on the pixels catches a file of which only the headers were loaded, for
    // example one with 4 bits per pixel.
    if (!file || !data || file->infoHeader.bitCount != fromBits || !file->pixels)
        return kImgBadArgument;
    const unsigned width = file->infoHeader.width, height = file->infoHeader.height;
    const size_t count = static_cast<size_t>(width) * height;
    const unsigned inBytes = fromBits / 8, outBytes = toBits / 8;
    // A separate array is needed because the output pixel can be wider than the input one, and the
    // file record keeps its own body.
    unsigned char* out = new (std::nothrow) unsigned char[count * outBytes];
    if (!out)
        return kImgOutOfMemory;
    for (size_t i = 0; i < count; ++i)
        convert(file->pixels + i * inBytes, out + i * outBytes);
    setTrueColour(data, out, width, height, toBits, 0);
    return kImgOk;
}

// Repeats the top bits in the low ones so that the range stays full: 31 becomes 255, 16 becomes
// 132 and 0 stays 0. Shifting alone would end at 248. The value must be at most 31.
unsigned char widen5(unsigned v) { return static_cast<unsigned char>((v << 3) | (v >> 2)); }

} // namespace

// Reverses the stored B, G, R into R, G, B. The file record is only read.
int LoadBMPDataBit24(BMPFile* file, BMPData* data)
{
    return convertBMPBody(file, data, 24, 24, [](const unsigned char* p, unsigned char* o) {
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
    });
}

int LoadBMPDataBit32(BMPFile* file, BMPData* data)
{
    // An ordinary 32-bit file leaves the fourth byte of every pixel 0: with
    // no pixel that carries an alpha, the picture is opaque.
    bool hasAlpha = false;
    // The scan runs before convertBMPBody has checked its arguments, so it needs its own tests. A
    // null or unsuitable file skips it and is then refused by that function.
    if (file && file->pixels && file->infoHeader.bitCount == 32) {
        const size_t count = static_cast<size_t>(file->infoHeader.width) * file->infoHeader.height;
        for (size_t i = 0; i < count && !hasAlpha; ++i)
            hasAlpha = file->pixels[i * 4 + 3] != 0;
    }
    return convertBMPBody(file, data, 32, 32, [hasAlpha](const unsigned char* p, unsigned char* o) {
        // The choice holds for the whole picture. One pixel with a non-zero fourth byte is enough
        // for all pixels to keep theirs, including those that hold 0.
        o[0] = hasAlpha ? p[3] : 255;
        o[1] = p[2];
        o[2] = p[1];
        o[3] = p[0];
    });
}

int LoadBMPDataBit8_To_24(BMPFile* file, BMPData* data)
{
    // A pixel is one byte and the palette has 256 entries, so no index can fall outside it. The
    // fourth palette byte is dropped.
    return convertBMPBody(file, data, 8, 24,
                          [file](const unsigned char* p, unsigned char* o) { memcpy(o, file->palette[*p], 3); });
}

// 16-bit BMP pixels are X1R5G5B5; each 5-bit channel widens to 8 bits.
int LoadBMPDataBit16_To_24(BMPFile* file, BMPData* data)
{
    return convertBMPBody(file, data, 16, 24, [](const unsigned char* p, unsigned char* o) {
        // For example, 0x7C00 has only its red bits set and becomes 255, 0, 0. The top bit is
        // ignored.
        const unsigned v = readU16(p);
        o[0] = widen5((v >> 10) & 31);
        o[1] = widen5((v >> 5) & 31);
        o[2] = widen5(v & 31);
    });
}

// Frees the pixels only; headers and palette keep their values. The null pointer makes a second
// call harmless and marks the body as gone for the converters.
void UnloadBMPFile(BMPFile* file)
{
    if (!file)
        return;
    delete[] file->pixels;
    file->pixels = nullptr;
}

int LoadTGAFile(const char* path, BMPData* data)
{
    return decodeFile(path, data, LoadTGAFromMemory, "TGA");
}

// Takes raw and run-length true-colour images and always tries to deliver the top row first,
// flipping when the file is stored the other way up.
int LoadTGAFromMemory(const void* fileData, unsigned length, BMPData* data)
{
    if (!data || !fileData)
        return kImgBadArgument;
    const unsigned char* in = static_cast<const unsigned char*>(fileData);
    if (length < kTGAHeaderSize) {
        IMG_TRACE("TGA: %u bytes hold no header", length);
        return kImgReadFailed;
    }
    const bool raw = memcmp(in, kTGARawHeader, sizeof kTGARawHeader) == 0;
    const bool rle = memcmp(in, kTGARLEHeader, sizeof kTGARLEHeader) == 0;
    if (!raw && !rle) {
        IMG_TRACE("TGA: not an uncompressed or run-length true-colour image");
        return kImgReadFailed;
    }
    const unsigned width = readU16(in + 12), height = readU16(in + 14);
    const unsigned bits = in[16];
    const unsigned char descriptor = in[17];
    // Pixels are stored as 3 or 4 bytes; other depths have no converter.
    if (bits != 24 && bits != 32) {
        IMG_TRACE("TGA: %u bits per pixel not supported", bits);
        return kImgReadFailed;
    }
    unsigned size;
    if (!ImageByteSize(width, height, bits, &size)) {
        IMG_TRACE("TGA: bad size %u x %u", width, height);
        return kImgReadFailed;
    }
    const unsigned bytes = bits / 8;
    const unsigned char* body = in + kTGAHeaderSize;
    const unsigned bodyLength = length - kTGAHeaderSize;
    // The most pixels a body of this length could describe. For 100 bytes of run-length data at 24
    // bits a packet takes at least 4 bytes, so 25 packets give at most 3200 pixels. A tiny file
    // that claims a huge picture is refused before anything is allocated.
    const uint64_t mostPixels = raw ? bodyLength / bytes
                                    : uint64_t(bodyLength / (1 + bytes)) * kTGAPixelsPerPacket;
    if (uint64_t(width) * height > mostPixels) {
        IMG_TRACE("TGA: %u x %u pixels need more than the %u bytes of the file", width, height, length);
        return kImgReadFailed;
    }
    // A raw image is bounded by its own file length, but runs can expand far beyond theirs, so
    // these also get a limit on each side.
    if (rle && (width > kMaxCodedImageSide || height > kMaxCodedImageSide)) {
        IMG_TRACE("TGA: run-length %u x %u is larger than a texture (%u on a side)", width, height, kMaxCodedImageSide);
        return kImgReadFailed;
    }

    // From here on the old image is gone: a failed allocation or a bad packet leaves the record
    // empty.
    data->Clear();
    unsigned char* pixels = new (std::nothrow) unsigned char[size];
    if (!pixels)
        return kImgOutOfMemory;
    if (raw) {
        // Input and output pixels have the same width, so one byte offset serves both.
        for (unsigned i = 0; i < size; i += bytes)
            storeTGAPixel(body + i, pixels + i, bytes);
    } else if (!decodeTGARLE(body, body + bodyLength, pixels, width * height, bytes)) {
        IMG_TRACE("TGA: run-length packets do not match %u x %u pixels", width, height);
        // The record does not own this buffer yet, so it must be freed here.
        delete[] pixels;
        return kImgReadFailed;
    }
    setTrueColour(data, pixels, width, height, bits, 0);
    // Without this bit the first stored row is the bottom one. If the flip finds no memory, its
    // error code is returned although the record already holds the unflipped pixels.
    if (!(descriptor & kTGATopLeft))
        return FlipBMPData(data);
    return kImgOk;
}

int LoadPNGFile(const char* path, BMPData* data)
{
    return decodeFile(path, data, LoadPNGFromMemory, "PNG");
}

// libpng reports errors by a long jump back here: nothing with a destructor
// lives in this frame, and what is allocated after setjmp is volatile.
int LoadPNGFromMemory(const void* fileData, unsigned length, BMPData* data)
{
    if (!data || !fileData)
        return kImgBadArgument;
    const unsigned char* in = static_cast<const unsigned char*>(fileData);
    // The length is tested first because the signature check reads 8 bytes.
    if (length < kPngSignatureBytes || png_sig_cmp(in, 0, kPngSignatureBytes) != 0) {
        IMG_TRACE("PNG: bad signature");
        return kImgUnsupported;
    }
    // Has to come before libpng sees the data, since it would act on a claimed length at once.
    if (!pngChunksFit(in, length)) {
        IMG_TRACE("PNG: a chunk claims more bytes than the file holds");
        return kImgReadFailed;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return kImgOutOfMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kImgOutOfMemory;
    }
    PngSource source = {in, length, 0};
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Set before the first call that can fail while reading. An error may come before either array
    // exists; both are then still null and deleting them does nothing.
    if (setjmp(png_jmpbuf(png))) {
        delete[] pixels;
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return kImgReadFailed;
    }
    png_set_read_fn(png, &source, pngRead);
    // Makes png_read_info itself fail on a larger picture, so the sizes read below are already
    // bounded.
    png_set_user_limits(png, kMaxCodedImageSide, kMaxCodedImageSide);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    // Every chunk's CRC is still checked, image data included, so a damaged
    // file still fails; the zlib stream's own checksum over the decoded bytes
    // (a third of a decode's cost) adds nothing to that.
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const unsigned width = png_get_image_width(png, info);
    const unsigned height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    unsigned format = 0;
    // Palette images keep format 0 and are refused below; no expansion to RGB is requested.
    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY: format = 7; break;
    case PNG_COLOR_TYPE_RGB: format = 6; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = 5; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = 1; break;
    default: break;
    }
    // Right only for 8 bits per channel, which the condition below demands before the value is
    // used for an image.
    const unsigned bits = png_get_channels(png, info) * 8u;
    unsigned size = 0;
    if (depth != 8 || format == 0 || !ImageByteSize(width, height, bits, &size)) {
        IMG_TRACE("PNG: %u x %u, %d bits per channel, colour type %d not supported", width, height, depth,
                  png_get_color_type(png, info));
        png_destroy_read_struct(&png, &info, nullptr);
        return kImgUnsupported;
    }
    // Must come before png_read_update_info. It lets png_read_image run all passes of an
    // interlaced file by itself.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    pixels = new unsigned char[size];
    rows = new png_bytep[height];
    const size_t rowBytes = static_cast<size_t>(width) * (bits / 8);
    // The row pointers lead into one block, so libpng leaves the image packed as the record
    // expects.
    for (unsigned y = 0; y < height; ++y)
        rows[y] = pixels + y * rowBytes;
    png_read_image(png, rows);
    // Reads the chunks after the image data up to the end. An error there still jumps back and
    // discards the finished picture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    setTrueColour(data, pixels, width, height, bits, format);
    return kImgOk;
}

int LoadJPGFile(const char* path, BMPData* data)
{
    return decodeFile(path, data, LoadJPGFromMemory, "JPEG");
}

// libjpeg's error exit jumps back here instead of ending the process. Output
// is always R, G, B, so that the record matches its format code 6 whatever the
// colour space of the file (a grey file would otherwise hand over one byte per
// pixel under a three-byte format).
int LoadJPGFromMemory(const void* fileData, unsigned length, BMPData* data)
{
    if (!data || !fileData || length == 0)
        return kImgBadArgument;
    jpeg_decompress_struct info;
    JpegError error;
    // Fills in all the default handlers, so the two replacements have to be set after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(error.jump)) {
        delete[] pixels;
        jpeg_destroy_decompress(&info);
        return kImgReadFailed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(fileData), length);
    jpeg_read_header(&info, TRUE);
    // Checked as soon as the header is known and before jpeg_start_decompress, which allocates
    // working memory according to the image size.
    if (info.image_width > kMaxCodedImageSide || info.image_height > kMaxCodedImageSide) {
        IMG_TRACE("JPEG: %u x %u is larger than a texture", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return kImgReadFailed;
    }
    info.scale_num = 1;
    info.scale_denom = 1;
    // Has to follow jpeg_read_header, which sets this field to a default taken from the file.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const unsigned width = info.output_width, height = info.output_height;
    const unsigned components = static_cast<unsigned>(info.output_components);
    unsigned size = 0;
    if (components != 3 || !ImageByteSize(width, height, components * 8, &size)) {
        IMG_TRACE("JPEG: %u x %u with %u components not supported", width, height, components);
        jpeg_destroy_decompress(&info);
        return kImgReadFailed;
    }
    pixels = new unsigned char[size];
    const size_t rowBytes = static_cast<size_t>(width) * components;
    // libjpeg advances output_scanline itself, so the loop needs no counter and each row lands at
    // its own offset.
    while (info.output_scanline < height) {
        JSAMPROW row = pixels + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // A cut or damaged stream decodes with filler and a warning; it fails here.
    if (error.manager.num_warnings > 0) {
        IMG_TRACE("JPEG: damaged stream (%ld warnings)", error.manager.num_warnings);
        delete[] pixels;
        jpeg_destroy_decompress(&info);
        return kImgReadFailed;
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    setTrueColour(data, pixels, width, height, components * 8, 6);
    return kImgOk;
}

// Row 0 of the copy comes from the last row, so with three rows 0 and 2 change places and 1 stays.
// Working through a full copy means a failed allocation leaves the image unchanged.
int FlipBMPData(BMPData* data)
{
    if (!data || !data->pixels)
        return kImgBadArgument;
    const size_t rowBytes = static_cast<size_t>(data->width) * (data->bitsPerPixel / 8);
    unsigned char* copy = new (std::nothrow) unsigned char[rowBytes * data->height];
    if (!copy)
        return kImgReadFailed;
    for (unsigned y = 0; y < data->height; ++y)
        memcpy(copy + y * rowBytes, data->pixels + (data->height - 1 - y) * rowBytes, rowBytes);
    memcpy(data->pixels, copy, rowBytes * data->height);
    delete[] copy;
    return kImgOk;
}

void UnloadBMPData(BMPData* data)
{
    if (data)
        data->Clear();
}

// Only 32-bit records are written. For another depth no file is made and the answer is still
// kImgOk, so success does not prove that a file exists.
int SaveTGA32Data(const char* path, BMPData* data)
{
    if (!data || !path)
        return kImgBadArgument;
    if (data->bitsPerPixel != 32)
        return kImgOk;
    File file;
    if (!file.open(path, "wb"))
        return kImgOpenFailed;
    unsigned char header[kTGAHeaderSize] = {0, 0, 2};
    // Sizes are stored low byte first: a width of 300 is written as 44, then 1.
    header[12] = static_cast<unsigned char>(data->width);
    header[13] = static_cast<unsigned char>(data->width >> 8);
    header[14] = static_cast<unsigned char>(data->height);
    header[15] = static_cast<unsigned char>(data->height >> 8);
    header[16] = 32;
    header[17] = 0x28;  // top-left origin, 8 alpha bits
    file.write(header, 1, sizeof header);
    file.write(data->pixels, 4, data->width * data->height);
    return file.close() == 1 ? kImgOk : kImgOpenFailed;
}

// Rows are written as held, each padded to 4 bytes as BMP readers expect.
int SaveBMPData(const char* path, BMPData* data)
{
    if (!data || !path)
        return kImgBadArgument;
    File file;
    if (!file.open(path, "wb"))
        return kImgOpenFailed;
    const unsigned rowBytes = data->width * (data->bitsPerPixel / 8);
    // The same rounding as in the loader: 15 bytes of pixels take 16, while 12 stay 12 and get no
    // padding.
    const unsigned stride = (rowBytes + 3) & ~3u;
    // The size field covers the padded rows and the headers, so it has to use the stride and not
    // the packed row length.
    BMPFileHeader fileHeader = {kBMPSignature, stride * data->height + kBMPHeaderSize, 0, 0, kBMPHeaderSize};
    BMPInfoHeader infoHeader = {40, static_cast<int32_t>(data->width), static_cast<int32_t>(data->height), 1,
                                static_cast<uint16_t>(data->bitsPerPixel), 0, stride * data->height, 0, 0, 0, 0};
    file.write(&fileHeader, sizeof fileHeader, 1);
    file.write(&infoHeader, sizeof infoHeader, 1);
    const unsigned char padding[3] = {0, 0, 0};
    for (unsigned y = 0; y < data->height; ++y) {
        file.write(data->pixels + static_cast<size_t>(y) * rowBytes, 1, rowBytes);
        file.write(padding, 1, stride - rowBytes);
    }
    return file.close() == 1 ? kImgOk : kImgOpenFailed;
}

ImageData::ImageData()
    : m_pPixels(nullptr), m_uiWidth(0), m_uiHeight(0), m_uiBitsPerPixel(0), m_bLoaded(false), m_uiRowSize(0),
      m_uiTotalSize(0), m_uiPaletteKind(0), m_uiPixelFormat(0)
{
}

ImageData::~ImageData() { Unload(); }

bool ImageData::Load(const char* path)
{
    BMPData data;
    // Decoding goes into a local record, so a failed load keeps the image the object had. The
    // record is cleared on failure because a loader can leave pixels in it, as a TGA does when its
    // flip fails.
    if (LoadImageFromFile(path, &data) != kImgOk) {
        data.Clear();
        return false;
    }
    delete[] m_pPixels;
    // The object takes over the decoded array without a copy and frees it on the next Load, Create
    // or Unload.
    m_pPixels = data.pixels;
    m_uiWidth = data.width;
    m_uiHeight = data.height;
    m_uiBitsPerPixel = data.bitsPerPixel;
    m_uiPaletteKind = data.paletteKind;
    m_uiPixelFormat = data.pixelFormat;
    m_uiRowSize = m_uiWidth * m_uiBitsPerPixel / 8;
    m_uiTotalSize = m_uiHeight * m_uiRowSize;
    m_bLoaded = true;
    m_sName = path;
    return true;
}

// Replaces the current image only when the new buffer exists, so a false result leaves the object
// unchanged. The new pixels are not initialised.
bool ImageData::Create(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    unsigned size;
    if (!width || !height || !bitsPerPixel || !ImageByteSize(width, height, bitsPerPixel, &size))
        return false;
    unsigned char* pixels = new (std::nothrow) unsigned char[size];
    if (!pixels)
        return false;
    delete[] m_pPixels;
    m_pPixels = pixels;
    m_uiWidth = width;
    m_uiHeight = height;
    m_uiBitsPerPixel = bitsPerPixel;
    m_uiRowSize = width * (bitsPerPixel / 8);
    m_uiTotalSize = size;
    m_bLoaded = true;
    m_sName = "noname";
    return true;
}

bool ImageData::SaveBMP(const char* path)
{
    // The record only borrows the object's pixels for the duration of the save.
    BMPData data;
    data.width = m_uiWidth;
    data.height = m_uiHeight;
    data.bitsPerPixel = m_uiBitsPerPixel;
    data.pixels = m_pPixels;
    int result = SaveBMPData(path, &data);
    data.pixels = nullptr;  // still the object's
    return result == kImgOk;
}

// Returns the object to its state after construction, ready for another Load or Create. The
// destructor relies on it too.
void ImageData::Unload()
{
    delete[] m_pPixels;
    m_pPixels = nullptr;
    m_sName.clear();
    m_uiWidth = m_uiHeight = m_uiBitsPerPixel = m_uiRowSize = m_uiTotalSize = 0;
    m_uiPaletteKind = m_uiPixelFormat = 0;
    m_bLoaded = false;
}

namespace {

// Expands 5, 6 and 5 bits to 8 each. Green repeats its top two bits: 63 becomes 255 and 32 becomes
// 130. The fourth byte is left for the caller to set.
void rgb565(unsigned c, unsigned char* out)
{
    const unsigned g = (c >> 5) & 63;
    out[0] = widen5((c >> 11) & 31);
    out[1] = static_cast<unsigned char>((g << 2) | (g >> 4));
    out[2] = widen5(c & 31);
}

// The four colours of an S3TC colour block; three-colour mode only for DXT1
// blocks with c0 <= c1.
void blockColours(const unsigned char* block, bool allowThree, unsigned char colours[4][4])
{
    // The order of the two raw 16-bit values selects the mode, so they are kept for the comparison
    // and not just expanded.
    const unsigned c0 = readU16(block), c1 = readU16(block + 2);
    rgb565(c0, colours[0]);
    rgb565(c1, colours[1]);
    colours[0][3] = colours[1][3] = 255;
    for (int k = 0; k < 3; ++k) {
        // With channel values 255 and 0, the four-colour mode adds 170 and 85. The three-colour
        // mode adds their mean, 127, and makes the last entry transparent black.
        if (!allowThree || c0 > c1) {
            colours[2][k] = static_cast<unsigned char>((2 * colours[0][k] + colours[1][k]) / 3);
            colours[3][k] = static_cast<unsigned char>((colours[0][k] + 2 * colours[1][k]) / 3);
        } else {
            colours[2][k] = static_cast<unsigned char>((colours[0][k] + colours[1][k]) / 2);
            colours[3][k] = 0;
        }
    }
    colours[2][3] = 255;
    colours[3][3] = (!allowThree || c0 > c1) ? 255 : 0;
}

} // namespace

// The caller provides the output buffer of width * height * 4 bytes and gets R, G, B, A with the
// rows in input order. The result is 1 in every case, also when a null argument or an unknown type
// means nothing was written.
int DECODEDDSFormat(int type, char* blocks, unsigned width, unsigned height, char** out)
{
    if (!blocks || !out || !*out)
        return 1;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(blocks);
    unsigned char* dst = reinterpret_cast<unsigned char*>(*out);
    const size_t count = static_cast<size_t>(width) * height;
    if (type == 0) {
        for (size_t i = 0; i < count; ++i) {
            memcpy(dst + i * 4, in + i * 3, 3);
            dst[i * 4 + 3] = 255;
        }
        return 1;
    }
    if (type == 1) {
        memcpy(dst, in, count * 4);
        // Only this type frees the input, which must therefore come from new[]. For the other
        // types it stays with the caller.
        delete[] blocks;
        return 1;
    }
    if (type != 2 && type != 4 && type != 6)
        return 1;
    // Type 2 blocks hold colours alone. In types 4 and 6, 8 bytes of alpha come before the 8 bytes
    // of colour.
    const unsigned blockBytes = type == 2 ? 8 : 16;
    // Rounded up, since a picture 5 pixels wide is stored as 2 blocks per row.
    const unsigned blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (unsigned by = 0; by < blocksHigh; ++by) {
        for (unsigned bx = 0; bx < blocksWide; ++bx, in += blockBytes) {
            const unsigned char* colourBlock = type == 2 ? in : in + 8;
            unsigned char colours[4][4];
            blockColours(colourBlock, type == 2, colours);
            unsigned char alphas[8] = {};
            uint64_t alphaBits = 0;
            if (type == 6) {
                alphas[0] = in[0];
                alphas[1] = in[1];
                // Collects bytes 2 to 7 with the last one first, so that byte 2 ends up lowest and
                // pixel 0 has the lowest three bits.
                for (int k = 5; k >= 0; --k)
                    alphaBits = (alphaBits << 8) | in[2 + k];
                // The order of the two end values picks the table. 255 and 0 give six steps
                // between them, starting at 218; 0 and 255 give four, starting at 51, and the last
                // two entries become fixed 0 and 255.
                if (alphas[0] > alphas[1]) {
                    for (int k = 1; k < 7; ++k)
                        alphas[k + 1] = static_cast<unsigned char>(((7 - k) * alphas[0] + k * alphas[1]) / 7);
                } else {
                    for (int k = 1; k < 5; ++k)
                        alphas[k + 1] = static_cast<unsigned char>(((5 - k) * alphas[0] + k * alphas[1]) / 5);
                    alphas[6] = 0;
                    alphas[7] = 255;
                }
            }
            for (unsigned py = 0; py < 4; ++py) {
                for (unsigned px = 0; px < 4; ++px) {
                    const unsigned x = bx * 4 + px, y = by * 4 + py;
                    // Blocks at the right and bottom edges may reach past the picture. Without
                    // this test the extra columns would land in the next row and the extra rows
                    // beyond the buffer.
                    if (x >= width || y >= height)
                        continue;
                    const unsigned i = py * 4 + px;
                    // Each of the last four bytes of the colour block is one row, two bits per
                    // pixel with the leftmost pixel lowest.
                    const unsigned index = (colourBlock[4 + py] >> (px * 2)) & 3;
                    unsigned char* p = dst + (static_cast<size_t>(y) * width + x) * 4;
                    memcpy(p, colours[index], 4);
                    if (type == 4) {
                        // Two pixels share a byte, the even one in the low half. Multiplying by 17
                        // stretches 0 to 15 over 0 to 255, so 8 becomes 136.
                        unsigned a = (in[i / 2] >> ((i & 1) * 4)) & 15;
                        p[3] = static_cast<unsigned char>(a * 17);
                    } else if (type == 6) {
                        // Three bits per pixel: pixel 15 uses bits 45 to 47, the last of the 48
                        // collected above.
                        p[3] = alphas[(alphaBits >> (i * 3)) & 7];
                    }
                }
            }
        }
    }
    return 1;
}
