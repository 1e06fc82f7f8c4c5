// Display handles of the stand-in device: pictures in memory that an
// application draws into and presents; the presented one is what the host
// saves for a frame drawn without GL.
#include "Selk/DisplayMPI.h"
#include "Selk/HostControl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace Quorvel {
namespace Selk {

namespace {

// Pixels are rows of width * 4 bytes with no padding. The size is fixed at creation and the vector
// is never resized afterwards, so its data pointer holds until the handle is destroyed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool registered = false;
    int x = 0, y = 0;
};

struct Displays {
    std::mutex lock;
    // Handles are looked up before use, so an unknown or destroyed one is
    // answered with an error instead of being followed.
    std::map<tDisplayHandle, Picture*> pictures;
    // Filled by position: height comes before width, and the last value is the bytes per row at 4
    // per pixel.
    tDisplayScreenStats stats{kScreenHeight, kScreenWidth, 3, kScreenWidth * 4};
    bool presented = false;
    int presentedX = 0, presentedY = 0;
    int presentedWidth = 0, presentedHeight = 0;
    // A copy taken at the swap, so drawing into or destroying the picture later does not alter
    // what was presented.
    std::vector<uint8_t> presentedRgba;
};

Displays& displays()
{
    static Displays d;
    return d;
}

// The caller must hold the lock. The handle serves only as a map key and is not followed.
Picture* find(Displays& d, tDisplayHandle handle)
{
    auto it = d.pictures.find(handle);
    return it == d.pictures.end() ? nullptr : it->second;
}

} // namespace

// Points at the live statistics, so a later SetScreenSize shows through a pointer obtained
// earlier.
const tDisplayScreenStats* CDisplayMPI::GetScreenStats(int screen) const
{
    return screen == 0 ? &displays().stats : nullptr;
}

// Height comes before width here. The new picture is opaque black, and its own address becomes the
// handle; DestroyHandle frees it.
tDisplayHandle CDisplayMPI::CreateHandle(uint16_t height, uint16_t width, int, uint8_t*)
{
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return nullptr;
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    Picture* picture = new Picture;
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(size_t(width) * height * 4, 0);
    for (size_t i = 3; i < picture->rgba.size(); i += 4)
        picture->rgba[i] = 255;
    d.pictures[picture] = picture;
    return picture;
}

// A null handle is what an application passes when it never made one (the
// launcher's Suspend and Resume after a launch): nothing to do, no error.
int CDisplayMPI::Register(tDisplayHandle handle, int16_t x, int16_t y, int, int screen)
{
    if (!handle)
        return 0;
    if (screen != 0)
        return kDisplayInvalidScreen;
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    Picture* picture = find(d, handle);
    if (!picture)
        return kDisplayInvalidHandle;
    // Registering again simply moves the picture; the position takes effect at the next
    // SwapBuffers.
    picture->registered = true;
    picture->x = x;
    picture->y = y;
    return 0;
}

int CDisplayMPI::UnRegister(tDisplayHandle handle, int)
{
    if (!handle)
        return 0;
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    Picture* picture = find(d, handle);
    if (!picture)
        return kDisplayInvalidHandle;
    picture->registered = false;
    return 0;
}

int CDisplayMPI::Invalidate(int screen, const void*) { return screen == 0 ? 0 : kDisplayInvalidScreen; }

// Presents by copying the whole picture together with its position; an unregistered picture is
// placed at 0, 0.
int CDisplayMPI::SwapBuffers(tDisplayHandle handle, bool)
{
    if (!handle)
        return 0;
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    Picture* picture = find(d, handle);
    if (!picture)
        return kDisplayInvalidHandle;
    d.presented = true;
    d.presentedX = picture->registered ? picture->x : 0;
    d.presentedY = picture->registered ? picture->y : 0;
    d.presentedWidth = picture->width;
    d.presentedHeight = picture->height;
    d.presentedRgba = picture->rgba;
    return 0;
}

int CDisplayMPI::DestroyHandle(tDisplayHandle handle, int)
{
    if (!handle)
        return 0;
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    Picture* picture = find(d, handle);
    if (!picture)
        return kDisplayInvalidHandle;
    // Removed from the map before deletion, so later calls with this handle find nothing and
    // report an error.
    d.pictures.erase(handle);
    delete picture;
    return 0;
}

// The lock covers only the lookup, not the use of the returned pointer, so the caller must not let
// the handle be destroyed while drawing. For an unknown handle, width and height stay unchanged.
uint8_t* CDisplayMPI::GetBuffer(tDisplayHandle handle, int* width, int* height) const
{
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    Picture* picture = find(d, handle);
    if (!picture)
        return nullptr;
    if (width)
        *width = picture->width;
    if (height)
        *height = picture->height;
    return picture->rgba.data();
}

namespace Host {

void SetScreenSize(int width, int height)
{
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    d.stats.width = uint16_t(width);
    d.stats.height = uint16_t(height);
    // Kept in step with the width: 1280 pixels give 5120 bytes per row.
    d.stats.pitch = uint32_t(width) * 4;
}

// Builds a width x height frame of opaque black and lays the presented picture over it, clipped at
// the edges. Returns false, leaving rgba alone, when nothing has been presented.
bool PresentedPicture(int width, int height, std::vector<uint8_t>& rgba)
{
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.presented)
        return false;
    rgba.assign(size_t(width) * height * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    for (int row = 0; row < d.presentedHeight; ++row) {
        const int y = d.presentedY + row;
        if (y < 0 || y >= height)
            continue;
        // Columns of the picture that fall on the screen: at x = -10, a picture 100 wide on a
        // screen 50 wide gives from = 10 and to = 60, so 50 pixels are copied starting at screen
        // column 0.
        const int from = std::max(0, -d.presentedX);
        const int to = std::min(d.presentedWidth, width - d.presentedX);
        // A picture wholly off to one side gives an empty or negative span, which would become a
        // huge byte count in memcpy.
        if (to <= from)
            continue;
        memcpy(&rgba[(size_t(y) * width + d.presentedX + from) * 4],
               &d.presentedRgba[(size_t(row) * d.presentedWidth + from) * 4], size_t(to - from) * 4);
    }
    return true;
}

// After this PresentedPicture returns false until the next successful SwapBuffers, so an old frame
// is not taken for a new one.
void ForgetPresentedPicture()
{
    Displays& d = displays();
    std::lock_guard<std::mutex> guard(d.lock);
    d.presented = false;
    d.presentedRgba.clear();
}

} // namespace Host

} // namespace Selk
} // namespace Quorvel
