// The GL context and the draw-and-read-back helper of the texture tests.
#pragma once

#include "GEBase/sys.h"
#include "GERender/GLPort.h"
#include "GERender/GLTextureManager.h"
#include "ImageFixtures.h"
#include "Selk/DisplayMPI.h"
#include "Selk/HostControl.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <algorithm>

namespace fixtures {

// One 480 x 272 GL ES 1.1 context for the whole test program, made current
// again on each call: the render singletons keep their buffer objects in it,
// and a test with a context of its own leaves none current.
inline Quorvel::Selk::SelkOpenGLConfig& glContext()
{
    static Quorvel::Selk::SelkOpenGLConfig config(4, 12);
    if (config.IsValid())
        eglMakeCurrent(config.eglDisplay, config.eglSurface, config.eglSurface, config.eglContext);
    return config;
}

// Draws the texture's (0, 0)-(maxU, maxV) part over width x height pixels at
// the top left of the screen and reads them back as RGBA, top row first.
inline Bytes drawAndRead(unsigned name, unsigned width, unsigned height, float maxU = 1, float maxV = 1)
{
    glViewport(0, 0, Quorvel::Selk::kScreenWidth, Quorvel::Selk::kScreenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, Quorvel::Selk::kScreenWidth, Quorvel::Selk::kScreenHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    GLPort::tglBindTexture(name, GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat w = static_cast<GLfloat>(width), h = static_cast<GLfloat>(height);
    const GLfloat vertices[] = {0, 0, w, 0, 0, h, w, h};
    const GLfloat coords[] = {0, 0, maxU, 0, 0, maxV, maxU, maxV};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Bytes bottomUp(width * height * 4);
    glReadPixels(0, Quorvel::Selk::kScreenHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = size_t(width) * 4;
    Bytes out(bottomUp.size());
    for (size_t y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + (height - 1 - y) * row, row, out.begin() + y * row);
    return out;
}

inline void advanceMs(unsigned ms)
{
    Quorvel::Selk::Host::AdvanceClock(static_cast<uint64_t>(ms) * 1000);
    sys::updateGlobalTimer();
}

} // namespace fixtures
