// Drawing a UI tree as the stage draws it and reading the screen back, and
// keeping a read-back as a PNG file to look at; running a copy of the sample
// title on the GL pbuffer.
#pragma once
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "Selk/HostControl.h"
#include "GERender/RHI.h"
#include "IStage/IStageModule.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiRender.h"

namespace stagetest {

// Copies the whole sample title into a fresh folder of the group, so that
// the scene caches stay out of the sources, and makes it the working folder;
// cwd receives the folder left, changed tells whether the caller must go
// back to it.
inline void EnterSampleTitleCopy(const char* group, std::string& dir, char (&cwd)[4096], bool& changed)
{
    dir = freshTestFolder(group);
    ASSERT_EQ(0, std::system((std::string("cp -r '") + SB_SOURCE_DIR + "/sample/Data' '" + dir + "/'").c_str()));
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    ASSERT_EQ(0, chdir(dir.c_str()));
    changed = true;
}

// Makes the GL context current, puts the host on its virtual clock and enters
// a copy of the sample title with its configuration loaded.
inline void EnterSampleCopy(const char* group, std::string& dir, char (&cwd)[4096], bool& changed)
{
    gltest::makeCurrent();
    gltest::initDynamicRender();
    Quorvel::Selk::Host::UseVirtualClock(true);
    EnterSampleTitleCopy(group, dir, cwd, changed);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(rflx::ec_ok, rflx::initialize());
    ASSERT_TRUE(gConfigFile.load("Data/config"));
}

// The screen's pixels, top row first: read in one call (GL hands the rows
// bottom first), as a read of each pixel costs a call of its own.
inline std::vector<gltest::Rgba> ReadScreen()
{
    std::vector<gltest::Rgba> bottomUp(size_t(480) * 272);
    glReadPixels(0, 0, 480, 272, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<gltest::Rgba> pixels;
    pixels.reserve(bottomUp.size());
    for (int y = 271; y >= 0; --y)
        pixels.insert(pixels.end(), bottomUp.begin() + size_t(y) * 480, bottomUp.begin() + size_t(y + 1) * 480);
    return pixels;
}

// The box of the red pixels on screen (strong red, little green and blue);
// empty (max below min) when there are none.
struct RedBox {
    int minX = 480, minY = 272, maxX = -1, maxY = -1;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

inline RedBox RedPixels(const std::vector<gltest::Rgba>& pixels)
{
    RedBox box;
    for (int y = 0; y < 272; ++y) {
        for (int x = 0; x < 480; ++x) {
            const gltest::Rgba& c = pixels[size_t(y) * 480 + x];
            if (c.r > 120 && c.g < 80 && c.b < 80) {
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                box.maxX = std::max(box.maxX, x);
                box.maxY = std::max(box.maxY, y);
            }
        }
    }
    return box;
}

// Clears the screen and renders the object with the stage module's default
// view and projection; the render's result, the message's handled flag in
// *handled when asked.
inline XUIRESULT DrawOnScreen(_XUIOBJ* root, int32_t* handled = nullptr)
{
    RH_ClearScreen();
    RHI::SetMatrix(RHI::MM_Projection, IStage::IStageModule::s_matDefaultProj);
    RHI::SetMatrix(RHI::MM_View, IStage::IStageModule::s_matDefaultView);
    RHI::SetMatrixIdentity(RHI::MM_World);
    _XUIDC* dc = nullptr;
    EXPECT_EQ(XUI_S_OK, Xui::XuiRenderCreateDC(&dc));
    XUIMessage message;
    XUIMessageRender data;
    XuiMessageRender(&message, &data, dc, 0xFFFFFFFFu, 0);
    const XUIRESULT hr = XuiInvokeRender(root, &message);
    if (handled)
        *handled = message.bHandled;
    Xui::XuiRenderDestroyDC(dc);
    return hr;
}

// DrawOnScreen, then the 480 x 272 screen read back, top row first.
inline std::vector<gltest::Rgba> DrawAndReadScreen(_XUIOBJ* root)
{
    EXPECT_EQ(XUI_S_OK, DrawOnScreen(root));
    return ReadScreen();
}

// The screen as an RGBA PNG; false when the file cannot be written.
inline bool WriteScreenPng(const std::string& path, const std::vector<gltest::Rgba>& pixels)
{
    if (pixels.size() != size_t(480) * 272)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 480, 272, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 272; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * 480]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace stagetest
