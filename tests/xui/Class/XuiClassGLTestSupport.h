// The fixture of the element-class tests that draw: the skin fixture on the
// shared GL context, the screen in pixels with the origin at the top left, a
// render of an object tree, and small true-colour pictures written to the
// scratch folder.
#pragma once

#include <string>

#include "../../GERender/GLTestSupport.h"
#include "GERender/RHI.h"
#include "XuiClassTestSupport.h"

namespace xuitest {

class XuiClassGLTest : public XuiSkinTest {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        glDisable(GL_BLEND);
        XuiSkinTest::SetUp();
        const float ortho[16] = {2.0f / 480, 0, 0, 0, 0, -2.0f / 272, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
        RHI::SetMatrix(RHI::MM_Projection, ortho);
        RHI::SetMatrixIdentity(RHI::MM_View);
        RHI::SetMatrixIdentity(RHI::MM_World);
        RHI::Viewport full = {0, 0, 480, 272};
        RHI::SetViewport(&full);
    }

    // Clears the screen and renders the object's tree.
    static void Render(_XUIOBJ* hObj)
    {
        RH_ClearScreen();
        XUIMessage message;
        XUIMessageRender data;
        XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
        EXPECT_EQ(XUI_S_OK, XuiInvokeRender(hObj, &message));
    }

    // An uncompressed true-colour TGA, top row first; texel(x, y) gives the
    // bytes B, G, R (24 bits) or B, G, R, A (32 bits).
    template <class Texel>
    void WriteTga(const std::string& name, int width, int height, int bits, Texel texel)
    {
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = char(width & 0xff);
        bytes[13] = char(width >> 8);
        bytes[14] = char(height & 0xff);
        bytes[15] = char(height >> 8);
        bytes[16] = char(bits);
        bytes[17] = char(0x20 | (bits == 32 ? 8 : 0));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                bytes += texel(x, y);
        }
        WriteText(mDir.Path(name), bytes);
    }

    // 20 x 10 in red: the left half transparent, the right half opaque.
    void WriteHalfClearTga(const std::string& name)
    {
        WriteTga(name, 20, 10, 32, [](int x, int) { return std::string("\x00\x00\xff", 3) + (x < 10 ? '\x00' : '\xff'); });
    }

    // A grey 2 x 2 picture.
    void WriteTga(const std::string& name)
    {
        WriteTga(name, 2, 2, 24, [](int, int) { return std::string(3, '\x7f'); });
    }
};

}  // namespace xuitest
