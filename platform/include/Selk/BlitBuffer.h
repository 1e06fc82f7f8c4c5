// Blit buffers: pictures that applications without GL copy onto a display
// handle's picture (loaded from PNG files, or bound to a handle), and the 2D
// graphics service that owns what they leave behind.
#pragma once
#include "Selk/DisplayMPI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel {
namespace Selk {

// A rectangle of a buffer: columns [left, right), rows [top, bottom).
struct tRect {
    int16_t left;
    int16_t right;
    int16_t top;
    int16_t bottom;
};

class CBlitBuffer {
public:
    CBlitBuffer() : rect{0, 0, 0, 0} {}

    // Loads a PNG into a picture of the buffer's own; false (and an empty
    // buffer) when the file cannot be read or decoded.
    bool createFromPng(const std::string& path);
    // Binds the buffer to a display handle's picture; false for a handle
    // that was not made by the display service.
    bool setFromDisplayHandle(tDisplayHandle handle);

    // Copies the source's rectangle to (x, y) of this buffer, clipped to
    // both; with blend the source's alpha mixes it over what is there.
    bool blitFromBuffer(const CBlitBuffer& source, const tRect& sourceRect, int x, int y, bool blend);

    int width() const;
    int height() const;
    // RGBA, top row first; null when the buffer holds nothing.
    const uint8_t* pixels() const;

    // The drawing rectangle the buffer's user keeps with it.
    tRect rect;

private:
    uint8_t* writable();

    std::vector<uint8_t> mOwn;
    int mWidth = 0;
    int mHeight = 0;
    tDisplayHandle mHandle = nullptr;
};

class CGraphics2D {
public:
    static CGraphics2D* Instance();
    // Releases what the service keeps between frames; nothing is kept off
    // the device, so only the count of calls is kept.
    void cleanup() { ++mCleanups; }
    int cleanups() const { return mCleanups; }

private:
    int mCleanups = 0;
};

} // namespace Selk
} // namespace Quorvel
