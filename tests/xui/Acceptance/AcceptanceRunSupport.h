// Runs of the acceptance module through the host on a scratch copy of the
// sample title, and the colour checks of the frames and the sound checks of
// the mix it saves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/HostRunSupport.h"

namespace acceptance {

struct Rgb {
    int r, g, b;
};

inline bool Near(const hostrun::Image& image, int x, int y, const Rgb& colour)
{
    const unsigned char* px = image.at(x, y);
    return std::abs(px[0] - colour.r) <= 2 && std::abs(px[1] - colour.g) <= 2 && std::abs(px[2] - colour.b) <= 2;
}

// Samples of one channel of a 16-bit WAV (the first of the interleaved ones).
inline std::vector<int16_t> Channel(const std::string& path, int channels)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 2 * size_t(channels) <= bytes.size(); at += 2 * size_t(channels)) {
        int16_t sample;
        memcpy(&sample, bytes.data() + at, 2);
        samples.push_back(sample);
    }
    return samples;
}

// Where in the mix, between the sample positions from and to, a sound of half
// the mix's rate (every sample twice) lies best: the highest correlation of
// its samples with the mix's, and its onset.
inline double BestCorrelation(const std::vector<int16_t>& mix, const std::vector<int16_t>& sound, size_t from,
                              size_t to, size_t* onset)
{
    double best = 0.0;
    for (size_t at = from; at <= to; ++at) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t k = 0; at + 2 * k + 1 < mix.size() && k < sound.size(); ++k) {
            xy += double(mix[at + 2 * k]) * sound[k];
            xx += double(sound[k]) * sound[k];
            yy += double(mix[at + 2 * k]) * mix[at + 2 * k];
        }
        const double correlation = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (correlation > best) {
            best = correlation;
            *onset = at;
        }
    }
    return best;
}

// A scratch copy of the sample's "Data" without the caches earlier runs of
// the sample left, which would hide the first load.
class AcceptanceRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        mDir = hostrun::makeTempDir();
        ASSERT_FALSE(mDir.empty());
        fs::copy(fs::path(SB_SAMPLE_DIR) / "Data", fs::path(mDir) / "Data", fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(mDir) / "Data")) {
            if (entry.path().extension() == ".xub")
                fs::remove(entry.path());
        }
    }

    void TearDown() override { std::filesystem::remove_all(mDir); }

    hostrun::Image Frame(const std::string& out, int frame)
    {
        hostrun::Image image;
        char name[32];
        snprintf(name, sizeof name, "/frame-%05d.png", frame);
        EXPECT_TRUE(hostrun::readPng(mDir + "/" + out + name, image)) << name;
        return image;
    }

    std::string mDir;
};

}  // namespace acceptance
