// A tiny application module for the host's own tests and for runs before the
// title boots: it draws a fixed picture with OpenGL ES 1.1 fixed-point calls
// and prints every device event it receives with the frame it arrived in.
//
// The picture: a dark blue screen, a red rectangle over the left half and a
// green square of 40 x 40 pixels that follows the last touch point.
#include "Selk/AppInterface.h"
#include "Selk/DisplayMPI.h"
#include "Selk/EventMPI.h"
#include "Selk/KernelMPI.h"

#include <GLES/gl.h>
#include <boost/shared_ptr.hpp>

#include <cstdio>

using namespace Quorvel::Selk;

namespace {

const tEventType kSmokeEvents[] = {kAllButtonEvents, kAllTouchEvents, kAllAccelerometerEvents,
                                   kAllPowerEvents};

class SmokeApp : public CAppInterface, public IEventListener {
public:
    SmokeApp() : IEventListener(kSmokeEvents, 4) {}

    void Enter() override
    {
        mGL = new SelkOpenGLConfig(4, 12);
        mEvents.RegisterEventListener(this);
        printf("smoke: enter gl=%d\n", mGL->IsValid() ? 1 : 0);
    }

    void Update() override
    {
        ++mFrame;
        if (!mGL->IsValid())
            return;
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Screen pixels, origin at the top left, in 16.16 fixed point.
        glOrthox(0, kScreenWidth << 16, kScreenHeight << 16, 0, -(1 << 16), 1 << 16);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColorx(0, 0, 0x8000, 0x10000);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        fillRect(0, 0, kScreenWidth / 2, kScreenHeight, 0x10000, 0, 0);
        fillRect(mTouchX - 20, mTouchY - 20, 40, 40, 0, 0x10000, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        eglSwapBuffers(mGL->eglDisplay, mGL->eglSurface);
    }

    void Exit() override
    {
        mEvents.UnregisterEventListener(this);
        delete mGL;
        mGL = nullptr;
        printf("smoke: exit after %d frames\n", mFrame);
    }

    bool Notify(const IEventMessage& message) override
    {
        // Events posted before a frame's Update belong to that frame.
        int frame = mFrame + 1;
        switch (message.GetEventType()) {
        case kTouchStateChanged: {
            tTouchData t = static_cast<const CTouchMessage&>(message).GetTouchState();
            printf("smoke: frame %d touch %d %d %d\n", frame, t.touchState, t.x, t.y);
            mTouchX = t.x;
            mTouchY = t.y;
            break;
        }
        case kButtonStateChanged:
            printf("smoke: frame %d buttons 0x%x\n", frame,
                   static_cast<const CButtonMessage&>(message).GetButtonState().buttonState);
            break;
        case kAccelerometerDataChanged: {
            tAccelerometerData a = static_cast<const CAccelerometerMessage&>(message).GetAccelerometerData();
            printf("smoke: frame %d tilt %d %d %d\n", frame, a.accelX, a.accelY, a.accelZ);
            break;
        }
        case kOrientationChanged:
            printf("smoke: frame %d orientation %d\n", frame,
                   static_cast<const CAccelerometerMessage&>(message).GetOrientation());
            break;
        case kPowerStateChanged:
            printf("smoke: frame %d power %d\n", frame, static_cast<const CPowerMessage&>(message).GetPowerState());
            break;
        }
        fflush(stdout);
        return true;
    }

private:
    static void fillRect(int x, int y, int w, int h, GLfixed r, GLfixed g, GLfixed b)
    {
        const GLfixed one = 0x10000;
        const GLfixed v[] = {x * one, y * one, (x + w) * one, y * one,
                             x * one, (y + h) * one, (x + w) * one, (y + h) * one};
        glColor4x(r, g, b, 0x10000);
        glVertexPointer(2, GL_FIXED, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    SelkOpenGLConfig* mGL = nullptr;
    CEventMPI mEvents;
    int mFrame = 0;
    int mTouchX = -100;
    int mTouchY = -100;
};

} // namespace

extern "C" __attribute__((visibility("default"))) boost::shared_ptr<CAppInterface> CreateApp(void*)
{
    return boost::shared_ptr<CAppInterface>(new SmokeApp);
}
