// A test application that draws with GL: a green screen from its Enter on.
// It pops itself off the application stack in its update number
// STACK_MODULE_B_POP_AT (an environment value; 6 when unset).
#include "Selk/AppInterface.h"
#include "Selk/AppManager.h"
#include "Selk/DisplayMPI.h"

#include <GLES/gl.h>
#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <cstdlib>

using namespace Quorvel::Selk;

namespace {

class StackAppB : public CAppInterface {
public:
    void Enter() override
    {
        const char* popAt = getenv("STACK_MODULE_B_POP_AT");
        mPopAt = popAt ? atoi(popAt) : 6;
        mGL = new SelkOpenGLConfig(4, 12);
        printf("stack B: enter gl=%d\n", mGL->IsValid() ? 1 : 0);
        draw();
    }

    void Update() override
    {
        ++mFrame;
        draw();
        if (mFrame == mPopAt)
            CAppManager::Instance().PopApp();
    }

    void Exit() override
    {
        delete mGL;
        mGL = nullptr;
        printf("stack B: exit after %d frames\n", mFrame);
    }

private:
    void draw()
    {
        if (!mGL->IsValid())
            return;
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        eglSwapBuffers(mGL->eglDisplay, mGL->eglSurface);
    }

    SelkOpenGLConfig* mGL = nullptr;
    int mFrame = 0;
    int mPopAt = 6;
};

} // namespace

extern "C" boost::shared_ptr<CAppInterface> CreateApp(void*)
{
    return boost::shared_ptr<CAppInterface>(new StackAppB);
}
