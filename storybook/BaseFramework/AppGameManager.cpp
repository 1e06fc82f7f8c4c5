/*
 * Brings the application framework up step by step, drives it once per frame and takes it down
 * again, on top of the state handling in the base manager. Initialize loads the configuration
 * before the steps that read keys from it and calls the enter callback last, once the services are
 * up. An unpaused Update runs the current state, then the message service, then the update
 * callback; Render draws the state first and the text overlays after it. Destroy goes the other
 * way: state and exit callback finish before the services they may use are shut down.
 */
#include "BaseFramework/AppGameManager.h"

#include "BaseFramework/IGameState.h"
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/LogManager.h"
#include "GEBase/Math/tRandom.h"
#include "GEBase/Math/tTrigonometry.h"
#include "GEBase/Rflx.h"
#include "GEBase/SharedStr.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "GERender/ImageDataCache.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "ScriptManager/ScriptApi.h"
#include "Selk/AppManager.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

int GScreenWidth = 480;
int GScreenHeight = 272;
const char* GFile = "Data/config";
bool GMicrophoneDebugEnabled = false;
int GMicrophoneDebugItem = -1;
// How far each microphone item moves per frame while it is tuned; the sign gives the direction.
// Keys 0x1 and 0x2 set a speed in InputMsgHandler, and updateStatistics applies it and lets it
// decay.
float GMicrophoneDebugItemTuningSpeed[4] = {0, 0, 0, 0};

std::function<void(const char*)> AppGameManager::sStartupProbe;

namespace {

// Null until the matching setter runs. Passing null to a setter switches the callback off again,
// because the calls below test the pointer first.
AppEnterFunc appEnter = nullptr;
AppExitFunc appExit = nullptr;
AppUpdateFunc appUpdate = nullptr;
AppRenderFunc appRender = nullptr;
AppMsgHandleFunc appMsgHandle = nullptr;
AppErrorFunc appError = nullptr;
AppResizeFunc appResize = nullptr;
AppPowerLowFunc appPowerLow = nullptr;
AppSuspendFunc appSuspend = nullptr;
AppResumeFunc appResume = nullptr;

// Shared by all AddTraceMsg calls, so two threads must not format into it at once. The finished
// text is copied into mTraceLines.
char gTraceBuffer[1024];

// Indexed by GMicrophoneDebugItem, which is also cast to MicrophoneParam, so the order here has to
// follow the parameter values 0 to 3.
const char* const kMicrophoneItemNames[4] = {"MicrophoneThreshold", "MicrophoneDuration", "MicrophoneClipCount",
                                             "MicrophoneRateAdjust"};

// The image cache budget in megabytes: 0 means 1, and at most 10.
const unsigned kMaxImageCacheMB = 10;

// Reports how long a group of start-up steps took.
class InitTimer {
public:
    InitTimer() : mStart(sys::getTimeMS()) {}
    // Prints the time since the previous call, or since construction for the first one, and
    // restarts the clock. The unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0
    // to 0x10 it gives 32.
    void done(int index)
    {
        unsigned now = sys::getTimeMS();
        printf("[AppGameManager::Initialize] index:%d, nDeltaTime:%d\n", index, int(now - mStart));
        mStart = now;
    }

private:
    unsigned mStart;
};

} // namespace

AppEnterFunc appSetEnterCallback(AppEnterFunc f) { return appEnter = f; }
AppExitFunc appSetExitCallback(AppExitFunc f) { return appExit = f; }
AppUpdateFunc appSetUpdateCallback(AppUpdateFunc f) { return appUpdate = f; }
AppRenderFunc appSetRenderCallback(AppRenderFunc f) { return appRender = f; }
AppMsgHandleFunc appSetMsgHandleCallback(AppMsgHandleFunc f) { return appMsgHandle = f; }
AppErrorFunc appSetErrorCallback(AppErrorFunc f) { return appError = f; }
AppResizeFunc appSetResizeCallback(AppResizeFunc f) { return appResize = f; }
AppPowerLowFunc appPowerLowCallback(AppPowerLowFunc f) { return appPowerLow = f; }
AppSuspendFunc appSuspendCallback(AppSuspendFunc f) { return appSuspend = f; }
AppResumeFunc appResumeCallback(AppResumeFunc f) { return appResume = f; }

bool BreakErrorHandle(const char* text)
{
    if (appError)
        appError(text, true);
    return false;
}

AppGameManager* appGet() { return &AppGameManager::instance(); }

AppGameManager::AppGameManager() {}

AppGameManager::~AppGameManager()
{
    // Within a destructor this call resolves to this class's own Destroy, not to an override
    // further down. If Destroy was already called by hand it runs a second time here, exit
    // callback included.
    Destroy();
}

void AppGameManager::probe(const char* step) const
{
    if (sStartupProbe)
        sStartupProbe(step);
}

// Neither a failed configuration load nor a negative result from the enter callback stops the
// sequence. Both are passed to the application manager and the method still returns true, so
// callers can't detect them from the result.
bool AppGameManager::Initialize()
{
    InitTimer timer;
    probe("render callback");
    // This call comes before RH_InitRenderSystem and before the enter callback, so a render
    // callback set before Initialize must cope with neither having run.
    if (appRender)
        appRender();

    probe("message daemon");
    // Reaches the message service through instance() well before InitializeMessageService is
    // called below. The result is ignored, so an AppMsg publisher that already exists is simply
    // kept.
    RegisterMessageDaemon<AppMsg>(32, 50);
    timer.done(1);

    probe("trigonometric tables");
    tMath::generateFixedTrigonometricFunctionTable();
    tMath::generateFloatTrigonometricFunctionTable();
    timer.done(2);

    probe("random seed");
    tMath::iRandomSeed(unsigned(sys::getTime()));
    probe("configuration");
    // Start-up goes on without a configuration, but the title cannot work
    // without one: the application manager is told so.
    if (!gConfigFile.load(GFile) && !gConfigFile.getLoadError().empty()) {
        Quorvel::Selk::CAppManager::Instance().ReportStartFailure("configuration not loaded: " +
                                                                  gConfigFile.getLoadError());
    }
    timer.done(3);

    probe("debug keys");
    LogManager::instance().writeLog("CommonLog", "AppGameManager::Initialize");
    // Sets the path for the property lookups that follow, so it has to come before the first of
    // them.
    gConfigFile.setCurrentPath("Debug");
    bool imageCacheEnable = false;
    if (gConfigFile.getProperty_Bool("ImageCacheEnable", imageCacheEnable))
        Imgc_SetEnable(imageCacheEnable);
    unsigned imageCacheMB = 0;
    if (gConfigFile.getProperty_UInt("ImageCacheMaxSizeMB", imageCacheMB)) {
        if (imageCacheMB == 0)
            imageCacheMB = 1;
        if (imageCacheMB > kMaxImageCacheMB)
            imageCacheMB = kMaxImageCacheMB;
        // Turns megabytes into bytes. A setting of 25 is first cut to 10, and 10 << 20 gives
        // 10485760; limiting before shifting also keeps large settings from overflowing.
        Imgc_SetMaxMemory(imageCacheMB << 20);
    }
    bool micDebug = false;
    gConfigFile.getProperty_Bool("EnableMicrophoneDebug", micDebug);
    GMicrophoneDebugEnabled = micDebug;
    timer.done(4);

    probe("render system");
    RH_InitRenderSystem();
    probe("script manager");
    crim::cmInit();
    timer.done(5);

    probe("reflection");
    rflx::initialize();
    timer.done(6);

    probe("input manager");
    InputManager::instance();
    probe("message service");
    InitializeMessageService();
    bool show = false;
    gConfigFile.getProperty_Bool("ShowFPS", show);
    ShowFPS(show);
    show = false;
    gConfigFile.getProperty_Bool("ShowStat", show);
    ShowPerformanceStat(show);
    timer.done(7);

    probe("enter callback");
    // Without an enter callback the start counts as successful, since 0 is not negative.
    long entered = appEnter ? appEnter() : 0;
    if (entered < 0) {
        char reason[64];
        // The mask keeps the low 32 bits where long has 64, so a result of -1 prints as 0xffffffff
        // rather than as sixteen digits.
        snprintf(reason, sizeof reason, "its start-up failed (0x%08lx)",
                 static_cast<unsigned long>(entered) & 0xFFFFFFFFul);
        Quorvel::Selk::CAppManager::Instance().ReportStartFailure(reason);
    }
    timer.done(8);
    return true;
}

void AppGameManager::Destroy()
{
    IGameManager::Destroy();
    // The base class only exits the state and leaves the pointer set. Clearing it keeps a second
    // Destroy from calling ExitState on the same state again.
    mCurrentTickState = nullptr;
    if (appExit)
        appExit();
    // Each publisher is taken out of the service before it is deleted, so the service never holds
    // a dangling pointer. If the service is already gone, only the deletion is left to do.
    if (MessageService::exists()) {
        for (MessagePublisherBase* publisher : mPublishers) {
            MessageService::instance().removePublisher(publisher);
            delete publisher;
        }
        MessageService::release();
    } else {
        for (MessagePublisherBase* publisher : mPublishers)
            delete publisher;
    }
    mPublishers.clear();
    RH_UninitRenderSystem();
    rflx::unInitialize();
    crim::cmUninit();
    shared_string<char, 255, 61>::purge();
    gConfigFile.unload();
}

// Runs in paused frames too, because Update calls it before testing the pause flag. Time then goes
// on while frames are not counted, so the displayed rate sinks to 0 during a pause.
void AppGameManager::updateStatistics(float dt)
{
    if (mShowFPS) {
        mFPSTime += dt;
        if (!mPaused)
            ++mFPSFrames;
        // The rate is refreshed about twice a second: 18 counted frames in 0.6 seconds show as 30.
        if (mFPSTime >= 0.5f) {
            mFPSRate = float(mFPSFrames) / mFPSTime;
            mFPSFrames = 0;
            mFPSTime = 0;
        }
    }
    if (mShowStat) {
        mStatTime += dt;
        if (!mPaused)
            ++mStatFrames;
        // The frame test protects the divisions below. A window that saw only paused frames stays
        // open until a frame is counted.
        if (mStatTime >= 1.0f && mStatFrames > 0) {
            ++mStatSeconds;
            for (int i = 0; i < kCounterCount; ++i) {
                mStatNow[i] = mStatSum[i] / mStatFrames;
                if (mStatNow[i] > mStatMax[i])
                    mStatMax[i] = mStatNow[i];
                mStatAvg[i] = mStatTotal[i] / mStatSeconds / mStatFrames;
                mStatSum[i] = 0;
            }
            mStatTime = 0;
            mStatFrames = 0;
        }
    }
    if (GMicrophoneDebugEnabled) {
        InputManager& input = InputManager::instance();
        for (int i = 0; i < 4; ++i) {
            float& speed = GMicrophoneDebugItemTuningSpeed[i];
            // A speed below 1 would add nothing after the cast to int. It is left in place, so the
            // next key press builds on it.
            if (std::fabs(speed) < 1.0f)
                continue;
            int value = 0;
            input.getMicrophoneParam(MicrophoneParam(i), value);
            input.setMicrophoneParam(MicrophoneParam(i), value + int(speed));
            // Lets the tuning run out by itself. A speed of 1.425 adds 1 in each of seven frames,
            // shrinking to 1.354, 1.286 and so on, until it reaches 0.995 and the test above stops
            // it.
            speed *= 0.95f;
            if (std::fabs(speed) <= 0.5f)
                speed = 0;
        }
    }
}

// Returns false only while paused. The base result is dropped, so the message service, the update
// callback and the frame counter also run while a state is being switched or is in transition.
bool AppGameManager::Update(const float& dt)
{
    updateStatistics(dt);
    if (mPaused)
        return false;
    IGameManager::Update(dt);
    if (MessageService::exists())
        MessageService::instance().tick(dt);
    if (appUpdate)
        appUpdate(dt);
    sys::addFrameCount();
    return true;
}

void AppGameManager::Render()
{
    IGameManager::Render();
    if (appRender)
        appRender();
    // The overlays need the default font; without one nothing is drawn.
    _FTFont* font = FTF_GetDefaultFont();
    if (!font)
        return;
    // White shadow and white text; single line, no box.
    static const FTVector4 kColours[2] = {
        FTVector4(Fixed(1), Fixed(1), Fixed(1), Fixed(1)), FTVector4(Fixed(1), Fixed(1), Fixed(1), Fixed(1))};
    const FTDWORD kOverlayFlags = 0x120;
    auto draw = [&](const char* text, int y) {
        FTF_DrawText(font, text, Fixed(0), Fixed(y), kColours, 0, 0, kOverlayFlags, nullptr);
    };
    const int height = FTF_GetFontHeight(font);
    for (size_t i = 0; i < mTraceLines.size(); ++i)
        draw(mTraceLines[i].c_str(), int(i) * height);

    char line[256];
    int y = 0;
    const int lineHeight = height + 1;
    // The 2D mode is set once for both overlays, and y carries on from one to the next, so the
    // statistics start below the fps line only when that line is shown.
    if (mShowFPS || mShowStat) {
        RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
        if (mShowFPS) {
            snprintf(line, sizeof line, "fps:%3.2f", mFPSRate);
            draw(line, y);
            y += lineHeight;
        }
        if (mShowStat) {
            static const char* const kNames[kCounterCount] = {"draw call", "tex swap", "triangles", "screen pixels"};
            // The last counter is left out here because it is printed as a fraction instead of a
            // plain count.
            for (int i = 0; i < kCounterCount - 1; ++i) {
                snprintf(line, sizeof line, "[%s] now:%d, max:%d, avg:%d", kNames[i], mStatNow[i], mStatMax[i],
                         mStatAvg[i]);
                draw(line, y);
                y += lineHeight;
            }
            // Expresses the pixel counter in whole screens: at 480 x 272 the area is 130560, so
            // 261120 pixels print as 2.000.
            const float screen = float(GScreenWidth * GScreenHeight);
            const int last = kCounterCount - 1;
            snprintf(line, sizeof line, "[%s] now:%.3f, max:%.3f, avg:%.3f", kNames[last], mStatNow[last] / screen,
                     mStatMax[last] / screen, mStatAvg[last] / screen);
            draw(line, y);
            y += lineHeight;
        }
    }
    if (GMicrophoneDebugItem != -1 && GMicrophoneDebugEnabled && InputManager::instance().isAudioCaptureEnabled()) {
        RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
        int value = 0;
        InputManager::instance().getMicrophoneParam(MicrophoneParam(GMicrophoneDebugItem), value);
        snprintf(line, sizeof line, "[%s] : %d", kMicrophoneItemNames[GMicrophoneDebugItem], value);
        draw(line, y);
    }
}

// The callback sees each message first, but its result does not hold the message back. The two
// tuning keys end here with true; other messages, including the two keys that switch items and
// statistics, still go on to the current state.
bool AppGameManager::InputMsgHandler(const InputMessage& message)
{
    if (appMsgHandle)
        appMsgHandle(message);
    if (message.type == IMT_KeyPressed) {
        bool tuning = GMicrophoneDebugEnabled && GMicrophoneDebugItem != -1
                      && InputManager::instance().isAudioCaptureEnabled();
        if (message.value == 0x1 && tuning) {
            float& speed = GMicrophoneDebugItemTuningSpeed[GMicrophoneDebugItem];
            // Turns a downward speed round at the same size, starts from rest at 1, and otherwise
            // speeds up by half: repeated presses from 0 in one frame give 1, 1.5, 2.25. Key 0x2
            // mirrors this with negative values.
            speed = speed < 0 ? -speed : speed == 0 ? 1.0f : speed * 1.5f;
            return true;
        }
        if (message.value == 0x2 && tuning) {
            float& speed = GMicrophoneDebugItemTuningSpeed[GMicrophoneDebugItem];
            speed = speed > 0 ? -speed : speed == 0 ? -1.0f : speed * 1.5f;
            return true;
        }
        // Steps through -1, 0, 1, 2, 3 and back to -1, where -1 means no item is selected. This
        // keeps the number valid as an index into the name and speed arrays.
        if (message.value == 0x4 && GMicrophoneDebugEnabled)
            GMicrophoneDebugItem = GMicrophoneDebugItem >= 3 ? -1 : GMicrophoneDebugItem + 1;
        else if (message.value == 0x200)
            mShowStat = !mShowStat;
    }
    return IGameManager::InputMsgHandler(message);
}

void AppGameManager::ShowFPS(bool show)
{
    // Asking for the mode already in force must not restart a measurement that is running.
    if (show == mShowFPS)
        return;
    mShowFPS = show;
    if (show) {
        mFPSFrames = 0;
        mFPSTime = 0;
        mFPSRate = 0;
    }
}

void AppGameManager::ShowPerformanceStat(bool show)
{
    if (show == mShowStat)
        return;
    mShowStat = show;
    if (show) {
        for (int i = 0; i < kCounterCount; ++i)
            mStatSum[i] = mStatNow[i] = mStatMax[i] = mStatTotal[i] = mStatAvg[i] = 0;
        mStatTime = 0;
        mStatFrames = 0;
        mStatSeconds = 0;
    }
}

void AppGameManager::SuspendApp()
{
    if (appSuspend)
        appSuspend();
}

void AppGameManager::ResumeApp()
{
    if (appResume)
        appResume();
}

void AppGameManager::PowerLow()
{
    if (appPowerLow)
        appPowerLow();
}

// The result is false whatever the callback answers, and also when there is none.
bool AppGameManager::ErrorMsgBox(const char* text, bool fatal)
{
    if (appError)
        appError(text, fatal);
    return false;
}

void AppGameManager::Resize(int a, int b, int c, int d)
{
    if (appResize)
        appResize(a, b, c, d);
}

bool AppGameManager::RegisterGameState(const IGameState* state)
{
    if (!state)
        return false;
    // emplace never overwrites: a second state with an id already in use is refused with false and
    // the first one stays. The cast is needed because FindGameState hands out non-const pointers.
    return mStates.emplace(state->GetStateID(), const_cast<IGameState*>(state)).second;
}

bool AppGameManager::UnregisterGameState(const IGameState* state)
{
    // Looks only at the id, so the pointer need not be the one that was registered.
    return state && mStates.erase(state->GetStateID()) > 0;
}

IGameState* AppGameManager::FindGameState(unsigned id) const
{
    auto it = mStates.find(id);
    return it == mStates.end() ? nullptr : it->second;
}

// Text beyond 1023 characters is cut off. With ten lines held, the oldest is dropped before the
// new one is added, so the overlay scrolls.
void AppGameManager::AddTraceMsg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(gTraceBuffer, sizeof gTraceBuffer, format, args);
    va_end(args);
    if (mTraceLines.size() >= kMaxTraceLines)
        mTraceLines.erase(mTraceLines.begin());
    mTraceLines.push_back(gTraceBuffer);
}

bool AppGameManager::InitializeMessageService()
{
    MessageService::instance();
    return true;
}
