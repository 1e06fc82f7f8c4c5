#include "ZuziDor/ZuziDor.h"

#include "BaseFramework/AppGameManager.h"
#include "Platform/Quorvel/EgApp.h"

void appInitHook()
{
    appSetEnterCallback(ZuziDor::Enter);
    appSetExitCallback(ZuziDor::Exit);
    appSetUpdateCallback(ZuziDor::Update);
    appSetRenderCallback(ZuziDor::Render);
    appSetMsgHandleCallback(ZuziDor::MsgHandle);
    appSetErrorCallback(ZuziDor::Error);
    appSetResizeCallback(ZuziDor::Resize);
    appPowerLowCallback(ZuziDor::PowerLow);
    appSuspendCallback(ZuziDor::SuspendApp);
    appResumeCallback(ZuziDor::ResumeApp);
}

namespace ZuziDor {
long Enter() { return 0; }
long Exit() { return 0; }
long Update(const float&) { return 0; }
long Render() { return 0; }
long MsgHandle(const InputMessage&) { return 0; }
long Error(const char*, bool) { return 0; }
long Resize(int, int, int, int) { return 0; }
long PowerLow() { return 0; }
long SuspendApp() { return 0; }
long ResumeApp() { return 0; }
} // namespace ZuziDor

extern "C" __attribute__((visibility("default"))) boost::shared_ptr<Quorvel::Selk::CAppInterface>
CreateApp(void* param)
{
    return boost::shared_ptr<Quorvel::Selk::CAppInterface>(new EgApp(param));
}
