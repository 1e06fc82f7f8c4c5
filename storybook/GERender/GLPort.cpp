#include "GERender/GLPort.h"

#include <GLES/gl.h>

namespace {
// A float in GL's 16.16 fixed point, rounded half away from zero.
GLfixed toFixed16(float v) { return GLfixed(v * 65536.0f + (v < 0 ? -0.5f : 0.5f)); }
} // namespace

int RH_InitRenderSystem() { return 0; }

void RH_UninitRenderSystem() {}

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
