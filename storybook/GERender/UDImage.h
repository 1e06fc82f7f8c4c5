// ".udi", the title's own image container: a 36-byte header and a raw or
// zlib-compressed body of true-colour pixels or of the palette-and-indices
// block that the GL ES paletted texture formats take as it stands.
#pragma once

#include <cstdint>

struct BMPData;

namespace UDImage {

// "UDI" and a zero byte.
extern const char HEADER_TAG[4];
const unsigned HEADER_SIZE = 36;

struct PixelFormatName {
    const char* name;
    const char* description;
};
// Names of the pixel format codes 0 to 7.
extern const PixelFormatName PreDefinePixelFormatTable[8];

// The bytes a body needs for its size, entry or pixel bits and palette kind;
// false for an unknown kind or a size that does not fit in 32 bits.
bool BodySize(unsigned width, unsigned height, unsigned bits, unsigned paletteKind, unsigned* bytes);

// The file reader's record.
class UserDefineImage {
public:
    UserDefineImage();
    ~UserDefineImage();
    UserDefineImage(const UserDefineImage&) = delete;
    UserDefineImage& operator=(const UserDefineImage&) = delete;

    // Reads a whole ".udi" file; false (and no body) for a file that is
    // missing, cut, damaged or not a ".udi".
    bool Load(const char* path);
    void Clear();

    unsigned Format() const { return m_uiInfo[0] & 0xFF; }
    unsigned BitsPerPixel() const { return (m_uiInfo[0] >> 8) & 0xFF; }
    unsigned PaletteKind() const { return (m_uiInfo[0] >> 24) & 0xFF; }

    uint16_t m_usWidth;
    uint16_t m_usHeight;
    uint32_t m_uiInfo[3];        // header bytes 24 to 35
    unsigned char* m_pBody;      // new[]
    unsigned m_uiBodySize;
};

} // namespace UDImage

// -2 when the file cannot be read; else 0 with the record holding the body's
// bytes that its palette kind needs.
int LoadUDIFile(const char* path, BMPData* data);
// -2 for a wrong signature, a body that does not fit the buffer or does not
// inflate to its size; else 0 with the whole body handed over.
int LoadUDIFromMemory(const void* fileData, unsigned length, BMPData* data);
