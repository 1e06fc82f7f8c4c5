/*
 * Connects the platform's application callbacks to the game manager and the input system. Enter
 * moves to the title's folder, sets up GL and initialises the game; Update then runs, draws and
 * shows one frame at a time. The device services and listeners come from initDevice, and their
 * pointers are null before it, so the methods here test them before use. Listeners copy what they
 * receive into the InputManager. Suspend gives up the listeners, the folder and the capture,
 * Resume takes them back, and Exit dismantles everything in an order that keeps what is still
 * needed alive.
 */
#include "Platform/Quorvel/EgApp.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/File.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISCore.h"
#include "PKM/System.h"
#include "Selk/AppManager.h"
#include "Selk/AudioMPI.h"
#include "Selk/CameraMPI.h"
#include "Selk/DisplayMPI.h"
#include "Selk/KernelMPI.h"
#include "Selk/SystemData.h"
#include "ZuziDor/ZuziDor.h"

#include <GLES/gl.h>

#include <cstdio>
#include <unistd.h>

using namespace Quorvel::Selk;

namespace {

EgApp* gApp = nullptr;

const tEventType kPowerHandledTypes[] = {kAllPowerEvents};
// The constructor passes the length 2 by hand, so an entry added here must be counted there too.
const tEventType kMyHandledTypes[] = {kAllButtonEvents, kAllTouchEvents};
const tEventType kMyAccelerometerTypes[] = {kAllAccelerometerEvents};
const tEventType kMicPhonetypes[] = {kAudioTriggeredEvent};

// Exit states 1 to 6 mean the system asked the title to leave.
const int kTitleExitBySystem = 3;
const int kTitleExitNormal = 0;

// Takes the pointer by reference so that the member itself becomes null and later null tests hold.
// Deleting null does nothing, so Exit also works when initDevice never ran.
template <class T>
void destroy(T*& p)
{
    delete p;
    p = nullptr;
}

void reportForced(const char* message)
{
    TRACE_ALWAYS("%s", message);
}

} // namespace

EgApp* GetTheApp() { return gApp; }

// ---- listeners ----

MyPowerListener::MyPowerListener() : IEventListener(kPowerHandledTypes, 1) {}

bool MyPowerListener::Notify(const IEventMessage& message)
{
    mLastType = message.GetEventType();
    // The game hears only of a change to low power, and only while a manager exists to take it.
    if (mLastType == kPowerStateChanged && static_cast<const CPowerMessage&>(message).GetPowerState() == kPowerLow
        && AppGameManager::exists())
        appGet()->PowerLow();
    return true;
}

MyBtnEventListener::MyBtnEventListener() : IEventListener(kMyHandledTypes, 2) {}

bool MyBtnEventListener::Notify(const IEventMessage& message)
{
    mLastType = message.GetEventType();
    // Any type other than kTouchStateChanged is read as a button message, so widening
    // kMyHandledTypes needs a new branch here.
    if (mLastType == kTouchStateChanged) {
        tTouchData touch = static_cast<const CTouchMessage&>(message).GetTouchState();
        TPData sample;
        sample.x = touch.x;
        sample.y = touch.y;
        sample.down = touch.touchState != 0;
        InputManager::instance().pushTouchSample(sample);
    } else {
        // The script library's TraceBreak polls the pending keys while no frame runs, so they must
        // be stored here and not in the frame update.
        InputManager::instance().setPendingKeys(static_cast<const CButtonMessage&>(message).GetButtonState().buttonState);
    }
    return true;
}

MyAccelerometerListener::MyAccelerometerListener() : IEventListener(kMyAccelerometerTypes, 1) {}

bool MyAccelerometerListener::Notify(const IEventMessage& message)
{
    mLastType = message.GetEventType();
    // The cast can precede the type test because only accelerometer events are subscribed to.
    const CAccelerometerMessage& accel = static_cast<const CAccelerometerMessage&>(message);
    if (mLastType == kOrientationChanged) {
        printf("orientation:\t%d\n", accel.GetOrientation());
        InputManager::instance().setOrientation(accel.GetOrientation());
    } else if (mLastType == kAccelerometerDataChanged) {
        InputManager::instance().setAccelData(accel.GetAccelerometerData());
    }
    return true;
}

MicPhoneListener::MicPhoneListener() : IEventListener(kMicPhonetypes, 1) {}

bool MicPhoneListener::Notify(const IEventMessage&)
{
    printf("MicPhoneListener got a MSg ");
    InputManager::instance().setPendingMicrophoneEvent();
    return true;
}

// ---- application ----

EgApp::EgApp(void*)
{
    // Set before appInitHook, as is mSystem, so that code run from the hook can already use
    // GetTheApp() and getSystem().
    gApp = this;
    mSystem = new PKM::CSystem;
    appInitHook();
    GScreenWidth = 480;
    GScreenHeight = 272;
}

EgApp::~EgApp()
{
    // Cleared only if it still names this object, so that destroying an older one leaves a newer
    // one reachable.
    if (gApp == this)
        gApp = nullptr;
    destroy(mSystem);
}

void EgApp::Enter()
{
    sys::startGlobalTimer();
    sys::updateGlobalTimer();
    const char* rule = "==================================================================";
    printf("%s\n%s\n", rule, rule);
    printf("======================Enter Book App==============================\n");
    printf("%s\n%s\n", rule, rule);

    unsigned start = sys::getTimeMS();
    // Comes before the game's initialisation so that relative file names resolve in the title's
    // folder.
    PushWorkingPath();
    // The GL calls below need a current context and so must stay after this.
    mGLConfig = new SelkOpenGLConfig(4, 12);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_ALPHA_TEST);
    // Nearly transparent fragments are dropped before they write colour or depth: with 8-bit
    // alpha, 2 (0.0078) is discarded and 3 (0.0118) is kept.
    glAlphaFunc(GL_GREATER, 0.01f);
    printf("[EgApp::Enter] index:%d, deltaTime:%d\n", 1, int(sys::getTimeMS() - start));

    start = sys::getTimeMS();
    mKernel = new CKernelMPI;
    appGet()->Initialize();
    printf("[EgApp::Enter] index:%d, deltaTime:%d\n", 4, int(sys::getTimeMS() - start));
}

void EgApp::Update()
{
    sys::updateGlobalTimer();
    float dt = sys::getElapsedTime();
    // Without measurable time the whole frame is skipped, drawing and swap included, so the
    // manager never gets a zero or negative step.
    if (dt <= 0.000001f)
        return;
    AppGameManager& manager = AppGameManager::instance();
    manager.Update(dt);
    manager.Render();
    swapBuffers();
}

void EgApp::Exit()
{
    uint8_t exitState = CAppManager::Instance().mExitState;
    // For example, state 4 is logged as 3, while 0 or 7 is logged as 0.
    ISCore_LogSetTitleExitReason(exitState >= 1 && exitState <= 6 ? kTitleExitBySystem : kTitleExitNormal);

    // Listeners and capture are detached before anything is deleted, because the services were
    // given raw pointers to the listeners.
    unregisterListeners();
    stopAudioCapture();
    CAudioMPI(nullptr).StopAllAudio();

    // The game goes while GL, the services and the title's folder still exist, so that its
    // teardown can use them.
    AppGameManager::release();
    CAppManager::Instance().EnableInactivity(true);

    destroy(mPowerListener);
    destroy(mBtnListener);
    destroy(mAccelerometerListener);
    destroy(mMicPhoneListener);
    destroy(mKernel);
    destroy(mPower);
    destroy(mEvent);
    destroy(mButton);
    destroy(mAccelerometer);
    destroy(mGLConfig);
    destroy(mCamera);
    PopWorkingPath();
    File::setRootPath("");
}

void EgApp::Suspend()
{
    printf("Enter suspend\r");
    sys::stopGlobalTimer();
    // The game is told while its folder and listeners are still in place.
    if (AppGameManager::exists())
        appGet()->SuspendApp();
    PopWorkingPath();
    unregisterListeners();
    // The handle stays as the mark that capture must restart on resume.
    if (mMicPhoneHandle && mCamera)
        mCamera->StopAudioCapture(mMicPhoneHandle);
}

void EgApp::Resume()
{
    sys::startGlobalTimer();
    printf("Enter resume\r");
    PushWorkingPath();
    // A failed registration ends the resume here: neither the game nor the capture is restarted.
    if (!registerListeners(true))
        return;
    if (AppGameManager::exists())
        appGet()->ResumeApp();
    if (mMicPhoneHandle) {
        // startAudioCapture refuses to run while the handle is nonzero, so the old mark is cleared
        // first.
        mMicPhoneHandle = 0;
        startAudioCapture();
    }
}

// Stops at the first failure and leaves earlier registrations in place. initDevice creates mPower
// first, so a null mPower on resume stands for all the services.
bool EgApp::registerListeners(bool forResume)
{
    // Before the boot has created the services there is nothing to register.
    if (forResume && !mPower)
        return true;
    if (!mPower || mPower->RegisterEventListener(mPowerListener) != kNoErr) {
        reportForced("FAILURE to load event manager!\n");
        return false;
    }
    if (!mButton || mButton->RegisterEventListener(mBtnListener) != kNoErr) {
        reportForced("FAILURE to load button server!\n");
        return false;
    }
    if (!mAccelerometer || !mAccelerometer->IsAccelerometerPresent())
        return forResume; // the boot needs an accelerometer; a resume goes on without
    if (mAccelerometer->RegisterEventListener(mAccelerometerListener) != kNoErr) {
        printf("FAILURE to load Acclerometer!");
        return false;
    }
    return true;
}

void EgApp::unregisterListeners()
{
    if (mPower)
        mPower->UnregisterEventListener(mPowerListener);
    if (mButton)
        mButton->UnregisterEventListener(mBtnListener);
    if (mAccelerometer)
        mAccelerometer->UnregisterEventListener(mAccelerometerListener);
}

// Meant to run once between Enter and Exit, since it stores new objects over the members. The
// listeners must exist before registration hands them to the services. On failure the objects stay
// allocated until Exit destroys them.
bool EgApp::initDevice()
{
    mPower = new CPowerMPI;
    mEvent = new CEventMPI;
    mButton = new CButtonMPI;
    mCamera = new CCameraMPI;
    mPowerListener = new MyPowerListener;
    mBtnListener = new MyBtnEventListener;
    mAccelerometerListener = new MyAccelerometerListener;
    mAccelerometer = new CAccelerometerMPI;
    mMicPhoneListener = new MicPhoneListener;
    if (!registerListeners(false))
        return false;
    return InputManager::instance().getAccelerometer().init(mAccelerometer);
}

// False means that a capture is already marked or initDevice has not run. True means only that a
// start was requested; isAudioCaptureEnabled() tells whether a nonzero handle came back.
bool EgApp::startAudioCapture()
{
    if (mMicPhoneHandle || !mMicPhoneListener || !mCamera)
        return false;
    mMicPhoneHandle = mCamera->StartAudioCapture("", mMicPhoneListener, 0, 0);
    printf("EgApp::startAudioCapture");
    return true;
}

bool EgApp::stopAudioCapture()
{
    if (!mMicPhoneHandle)
        return false;
    if (mCamera)
        mCamera->StopAudioCapture(mMicPhoneHandle);
    // Cleared even without a camera, so that a later resume does not restart the capture.
    mMicPhoneHandle = 0;
    printf("EgApp::stopAudioCapture");
    return true;
}

bool EgApp::setMicrophoneParam(int param, int value)
{
    return mCamera && mCamera->SetMicrophoneParam(param, value);
}

bool EgApp::getMicrophoneParam(int param, int& value)
{
    return mCamera && mCamera->GetMicrophoneParam(param, value);
}

void EgApp::swapBuffers()
{
    if (mGLConfig)
        eglSwapBuffers(mGLConfig->eglDisplay, mGLConfig->eglSurface);
}

void EgApp::pushApp(const char* path)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty path.
    CAppManager::Instance().PushApp(std::string(path ? path : ""), nullptr);
}

void EgApp::popApp() { CAppManager::Instance().PopApp(); }

void EgApp::EnableOpenGL()
{
    if (mGLConfig)
        CDisplayMPI().EnableOpenGL(mGLConfig->hndlDisplay);
}

void EgApp::DisableOpenGL()
{
    if (mGLConfig)
        CDisplayMPI().DisableOpenGL(mGLConfig->hndlDisplay);
}

// Remembers one folder, not a stack: a second push replaces the saved path with whatever folder is
// current then.
void EgApp::PushWorkingPath()
{
    char cwd[256];
    // getcwd fails when the path and its terminator exceed 256 bytes, so 255 characters still fit.
    // The saved path is then empty and PopWorkingPath leaves the folder alone.
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    mSavedWorkingPath = cwd;
    printf("current path is %s\r\n", cwd);
    std::string title = CSystemData::Instance().GetCurrentTitlePath();
    // A failure is reported but not fatal: the title goes on in the present folder, which then
    // becomes the root path.
    if (chdir(title.c_str()) != 0)
        reportForced(("cannot change to the title path " + title).c_str());
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    printf("set current path to %s\r\n", cwd);
    // The folder content names are judged against: the one the title runs
    // in, as the working folder resolves it (even when its name is too long
    // for the buffer here).
    File::setRootPath(cwd[0] ? cwd : ".");
}

void EgApp::PopWorkingPath()
{
    // The saved path is not cleared after use, so popping in Suspend and again in Exit leads to
    // the same folder.
    if (mSavedWorkingPath.empty())
        return;
    if (chdir(mSavedWorkingPath.c_str()) != 0)
        reportForced(("cannot change back to " + mSavedWorkingPath).c_str());
    printf("resume path to %s \r\n", mSavedWorkingPath.c_str());
}
