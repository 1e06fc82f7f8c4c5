// Blit buffers over libpng and the display handles' pictures.
#include "Selk/BlitBuffer.h"
#include "Selk/RegularFile.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace Quorvel {
namespace Selk {

namespace {
// A picture is at most 4096 x 4096 pixels; its PNG file is far smaller than
// this in any encoding worth showing.
constexpr size_t kMaxPictureFileBytes = 64u << 20;
} // namespace

// Old contents are dropped first, so any failed load leaves the buffer empty rather than showing
// the previous picture.
bool CBlitBuffer::createFromPng(const std::string& path)
{
    mHandle = nullptr;
    mOwn.clear();
    mWidth = mHeight = 0;
    // Read through the regular-file check: the library's own file reader
    // would wait for good on a named pipe in the picture's place.
    std::string bytes;
    const char* why = nullptr;
    if (!ReadRegularFile(path.c_str(), &bytes, kMaxPictureFileBytes, &why)) {
        if (why)
            fprintf(stderr, "CBlitBuffer: %s: %s\n", path.c_str(), why);
        else
            fprintf(stderr, "CBlitBuffer: %s: cannot read the PNG: no such file\n", path.c_str());
        return false;
    }
    // libpng's simplified reader needs a zeroed structure with its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        fprintf(stderr, "CBlitBuffer: %s: cannot read the PNG: %s\n", path.c_str(), image.message);
        return false;
    }
    // Asks for four bytes per pixel whatever the file stores; PNG_IMAGE_SIZE below depends on this
    // format.
    image.format = PNG_FORMAT_RGBA;
    // The header alone gives the size, so it is checked before memory is taken: at most 4096 x
    // 4096 x 4 bytes, which is 64 MiB.
    if (image.width < 1 || image.height < 1 || image.width > 4096 || image.height > 4096) {
        fprintf(stderr, "CBlitBuffer: %s: a picture of %u x %u is not shown\n", path.c_str(), image.width,
                image.height);
        // Needed only on this path, because png_image_finish_read releases the reader itself,
        // whether it succeeds or fails.
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        fprintf(stderr, "CBlitBuffer: %s: cannot decode the PNG: %s\n", path.c_str(), image.message);
        return false;
    }
    // Members change only after a complete decode, so a half-read picture never becomes visible.
    mOwn.swap(pixels);
    mWidth = int(image.width);
    mHeight = int(image.height);
    return true;
}

// Binds to the display's picture without copying or owning it: drawing here changes that picture,
// and destroying the handle stays with whoever made it. A null or unknown handle returns false.
bool CBlitBuffer::setFromDisplayHandle(tDisplayHandle handle)
{
    int width = 0, height = 0;
    if (!CDisplayMPI().GetBuffer(handle, &width, &height)) {
        mHandle = nullptr;
        mWidth = mHeight = 0;
        return false;
    }
    mOwn.clear();
    mHandle = handle;
    mWidth = width;
    mHeight = height;
    return true;
}

// Going through pixels() makes the size drop to 0 once a bound handle has been destroyed.
int CBlitBuffer::width() const { return pixels() ? mWidth : 0; }
int CBlitBuffer::height() const { return pixels() ? mHeight : 0; }

// A bound handle is looked up at every use: one destroyed meanwhile gives
// no pixels instead of freed memory.
const uint8_t* CBlitBuffer::pixels() const
{
    if (mHandle)
        return CDisplayMPI().GetBuffer(mHandle);
    return mOwn.empty() ? nullptr : mOwn.data();
}

uint8_t* CBlitBuffer::writable()
{
    if (mHandle)
        return CDisplayMPI().GetBuffer(mHandle);
    return mOwn.empty() ? nullptr : mOwn.data();
}

// Copies the source rectangle so that its top left corner lands at (x, y), clipped to both
// pictures. Returns false only when either side has no pixels; a rectangle wholly outside still
// returns true.
bool CBlitBuffer::blitFromBuffer(const CBlitBuffer& source, const tRect& sourceRect, int x, int y, bool blend)
{
    const uint8_t* from = source.pixels();
    uint8_t* to = writable();
    if (!from || !to)
        return false;
    const int left = std::max<int>(0, sourceRect.left), top = std::max<int>(0, sourceRect.top);
    const int right = std::min<int>(source.mWidth, sourceRect.right);
    const int bottom = std::min<int>(source.mHeight, sourceRect.bottom);
    for (int row = top; row < bottom; ++row) {
        const int ty = y + row - sourceRect.top;
        if (ty < 0 || ty >= mHeight)
            continue;
        for (int column = left; column < right; ++column) {
            // Measured from the unclipped left edge, so clipping does not shift the picture: with
            // sourceRect.left = -2 and x = 10, source column 0 lands at 12.
            const int tx = x + column - sourceRect.left;
            if (tx < 0 || tx >= mWidth)
                continue;
            const uint8_t* s = from + (size_t(row) * source.mWidth + column) * 4;
            uint8_t* d = to + (size_t(ty) * mWidth + tx) * 4;
            if (!blend) {
                std::copy(s, s + 4, d);
                continue;
            }
            const int a = s[3];
            // Adding 127 rounds to the nearest value: source 200 over 100 at alpha 128 gives
            // (25600 + 12700 + 127) / 255 = 150.
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t((s[c] * a + d[c] * (255 - a) + 127) / 255);
            // The larger alpha wins, so drawing something translucent on an opaque picture keeps
            // it opaque.
            d[3] = uint8_t(std::max<int>(d[3], a));
        }
    }
    return true;
}

CGraphics2D* CGraphics2D::Instance()
{
    static CGraphics2D graphics;
    return &graphics;
}

} // namespace Selk
} // namespace Quorvel
