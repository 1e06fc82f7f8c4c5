// Helpers of the tests that run the host executable on a module: run it and
// collect its output, make a scratch folder, read back a saved frame.
#pragma once

#include "ScratchDir.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace hostrun {

struct HostResult {
    int status;
    std::string output; // standard output and error together
};

inline HostResult runHost(const std::string& hostExe, const std::string& args)
{
    std::string command = hostExe + " " + args + " 2>&1";
    HostResult run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A scratch folder removed when the test process exits, so runs of the
// title (frames, audio, copies of the sample) do not pile up in /tmp.
inline std::string makeTempDir() { return scratch::makeFolderUntilExit("sbhost"); }

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

inline bool readPng(const std::string& path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

struct Rgb {
    int r, g, b;
};

// Whether each channel of the pixel lies within tolerance of the colour.
inline bool near(const Image& image, int x, int y, Rgb colour, int tolerance)
{
    const unsigned char* c = image.at(x, y);
    return std::abs(c[0] - colour.r) <= tolerance && std::abs(c[1] - colour.g) <= tolerance &&
           std::abs(c[2] - colour.b) <= tolerance;
}

// The pixels of the region [x0, x1) x [y0, y1) near the colour.
inline int countNear(const Image& image, int x0, int y0, int x1, int y1, Rgb colour, int tolerance)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += near(image, x, y, colour, tolerance) ? 1 : 0;
    return count;
}

} // namespace hostrun
