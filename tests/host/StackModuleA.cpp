// A test application that draws without GL: a red picture presented through
// a display handle from its first update on; in its third update it asks the
// application manager to replace it with "libstack_module_b.so", by file
// name only. It prints what it is called for.
#include "Selk/AppInterface.h"
#include "Selk/AppManager.h"
#include "Selk/BlitBuffer.h"
#include "Selk/DisplayMPI.h"

#include <boost/shared_ptr.hpp>

#include <cstdio>

using namespace Quorvel::Selk;

namespace {

class StackAppA : public CAppInterface {
public:
    void Enter() override
    {
        mHandle = mDisplay.CreateHandle(kScreenHeight, kScreenWidth, 3, nullptr);
        mDisplay.Register(mHandle, 0, 0, 1, 0);
        printf("stack A: enter\n");
    }

    void Update() override
    {
        ++mFrame;
        int width = 0, height = 0;
        if (uint8_t* pixels = mDisplay.GetBuffer(mHandle, &width, &height)) {
            for (int i = 0; i < width * height; ++i) {
                pixels[i * 4] = 255;
                pixels[i * 4 + 1] = 0;
                pixels[i * 4 + 2] = 0;
            }
        }
        mDisplay.SwapBuffers(mHandle, true);
        if (mFrame == 3)
            CAppManager::Instance().ReplaceTopApp("libstack_module_b.so", nullptr);
    }

    void Exit() override
    {
        mDisplay.UnRegister(mHandle, 0);
        mDisplay.DestroyHandle(mHandle, 0);
        printf("stack A: exit after %d frames\n", mFrame);
    }

private:
    CDisplayMPI mDisplay;
    tDisplayHandle mHandle = nullptr;
    int mFrame = 0;
};

} // namespace

extern "C" boost::shared_ptr<CAppInterface> CreateApp(void*)
{
    return boost::shared_ptr<CAppInterface>(new StackAppA);
}
