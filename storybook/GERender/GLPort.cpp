#include "GERender/GLPort.h"

#include <GLES/gl.h>

#include "BaseFramework/AppGameManager.h"
#include "GERender/AnimatedSpriteData.h"
#include "GERender/FTFont.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLTextureManager.h"
#include "GERender/RHI.h"
#include "GERender/Render2D.h"

TDepthBuf GDepthBuf = {0, 0, nullptr};

namespace {
// A float in GL's 16.16 fixed point, rounded half away from zero.
GLfixed toFixed16(float v) { return GLfixed(v * 65536.0f + (v < 0 ? -0.5f : 0.5f)); }
} // namespace

namespace {
// Pixels per depth cell, and the margin of cells around the screen.
const int kDepthCellSize = 16;
const int kDepthMargin = 3;

int depthCells(int pixels)
{
    const int cells = pixels / kDepthCellSize + kDepthMargin;
    return cells ? cells : 1;
}
} // namespace

int RH_InitRenderSystem()
{
    RHI::Init();
    GLTextureManager::instance();
    Render2D::instance();
    anim2d::AnimatedSpriteDataManager::instance();
    GDepthBuf.columns = depthCells(GScreenWidth);
    GDepthBuf.rows = depthCells(GScreenHeight);
    GDepthBuf.cells = new float*[GDepthBuf.rows];
    for (int r = 0; r < GDepthBuf.rows; ++r)
        GDepthBuf.cells[r] = new float[GDepthBuf.columns]();
    GLDynamicRender::instance().Init();
    return FTF_Initialize(nullptr);
}

// The singletons are released for good: rendering stops once, at exit.
void RH_UninitRenderSystem()
{
    if (GDepthBuf.cells) {
        for (int r = 0; r < GDepthBuf.rows; ++r) {
            delete[] GDepthBuf.cells[r];
            GDepthBuf.cells[r] = nullptr;
        }
        delete[] GDepthBuf.cells;
        GDepthBuf.cells = nullptr;
    }
    GDepthBuf.columns = 0;
    GDepthBuf.rows = 0;
    Singleton<Render2D, Tag_Singleton_Manual>::release();
    Singleton<anim2d::AnimatedSpriteDataManager, Tag_Singleton_Manual>::release();
    FTF_Uninitialize();
    Singleton<GLDynamicRender, Tag_Singleton_Manual>::release();
    Singleton<GLTextureManager, Tag_Singleton_Manual>::release();
}

void RH_Set2DMode(int x, int y, int right, int bottom)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthox(toFixed16(float(x)), toFixed16(float(right)), toFixed16(float(bottom)), toFixed16(float(y)),
             toFixed16(-1.0f), toFixed16(1.0f));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void RH_ClearScreen() { glClear(GL_COLOR_BUFFER_BIT); }
