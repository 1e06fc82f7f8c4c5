// What the map drawing tests share: the GL context with the depth grid of
// the screen, a map drawn through the world's render list, and the screen
// read back top row first.
#pragma once

#include <cstring>
#include <functional>

#include "../GERender/GLTestSupport.h"
#include "../GERender/ImageFixtures.h"
#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GE2D/Map/XMap.h"
#include "GE2D/Map/XMapData.h"

namespace maptest {

typedef tMath::tVector<float, 2> Vec2;
const int kWidth = 480, kHeight = 272;

// The grid the render system makes at start-up, made once here.
inline void makeDepthGrid()
{
    if (GDepthBuf.cells)
        return;
    GDepthBuf.columns = kWidth / 16 + 3;
    GDepthBuf.rows = kHeight / 16 + 3;
    GDepthBuf.cells = new float*[size_t(GDepthBuf.rows)];
    for (int r = 0; r < GDepthBuf.rows; ++r)
        GDepthBuf.cells[r] = new float[size_t(GDepthBuf.columns)]();
    // The grid lives as long as the program, as the render system's does.
    static struct Release {
        ~Release()
        {
            for (int r = 0; r < GDepthBuf.rows; ++r)
                delete[] GDepthBuf.cells[r];
            delete[] GDepthBuf.cells;
            GDepthBuf.cells = nullptr;
        }
    } release;
}

inline XMap::Rect rect(float left, float top, float width = kWidth, float height = kHeight)
{
    return XMap::Rect(Vec2(left, top), Vec2(left + width, top + height));
}

// One frame as the world draws it: a black screen, the depth grid reset,
// the layers on the render list, the camera rectangle (then `placed`, which
// may put layers elsewhere), the list drawn.
inline void drawFrame(XMap& map, const XMap::Rect& camera, const std::function<void()>& placed = {})
{
    gltest::makeCurrent();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    makeDepthGrid();
    resetDepthGrid();
    XRenderAbleController list;
    map.getRenderAble(list);
    map.updateViewFrustum(camera);
    if (placed)
        placed();
    list.render();
}

// The screen as RGBA, top row first.
inline fixtures::Bytes readScreen()
{
    fixtures::Bytes bottomUp(size_t(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    fixtures::Bytes rgba;
    for (int y = kHeight; y-- > 0;)
        rgba.insert(rgba.end(), bottomUp.begin() + y * kWidth * 4, bottomUp.begin() + (y + 1) * kWidth * 4);
    return rgba;
}

inline gltest::Rgba at(const fixtures::Bytes& screen, int x, int y)
{
    const unsigned char* p = &screen[(size_t(y) * kWidth + size_t(x)) * 4];
    return gltest::Rgba{p[0], p[1], p[2], p[3]};
}

inline void savePng(const fixtures::Bytes& screen, const std::string& path)
{
    fixtures::writeFile(path, fixtures::pngFile(kWidth, kHeight, PNG_COLOR_TYPE_RGBA, 8, screen));
}

}  // namespace maptest
