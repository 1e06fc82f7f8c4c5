// The framework's game manager: starts and stops the framework services in a
// fixed order, runs the game states, ticks the message service, calls the
// book's ten callbacks and draws the diagnostic overlays.
#pragma once
#include "BaseFramework/IGameManager.h"
#include "GEBase/Singleton.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

class IGameState;
class MessagePublisherBase;
struct InputMessage;

extern int GScreenWidth;
extern int GScreenHeight;
// Passed to the configuration loader by Initialize, so another path has to be set before that
// call.
extern const char* GFile;
extern bool GMicrophoneDebugEnabled;
extern int GMicrophoneDebugItem;
extern float GMicrophoneDebugItemTuningSpeed[4];

// The manager ignores the long results, except that a negative one from the enter callback is
// reported as a failed start.
typedef long (*AppEnterFunc)();
typedef long (*AppExitFunc)();
typedef long (*AppUpdateFunc)(const float&);
typedef long (*AppRenderFunc)();
typedef long (*AppMsgHandleFunc)(const InputMessage&);
typedef long (*AppErrorFunc)(const char*, bool);
typedef long (*AppResizeFunc)(int, int, int, int);
typedef long (*AppPowerLowFunc)();
typedef long (*AppSuspendFunc)();
typedef long (*AppResumeFunc)();

// Each setter stores the callback and returns it.
AppEnterFunc appSetEnterCallback(AppEnterFunc f);
AppExitFunc appSetExitCallback(AppExitFunc f);
AppUpdateFunc appSetUpdateCallback(AppUpdateFunc f);
AppRenderFunc appSetRenderCallback(AppRenderFunc f);
AppMsgHandleFunc appSetMsgHandleCallback(AppMsgHandleFunc f);
AppErrorFunc appSetErrorCallback(AppErrorFunc f);
AppResizeFunc appSetResizeCallback(AppResizeFunc f);
AppPowerLowFunc appPowerLowCallback(AppPowerLowFunc f);
AppSuspendFunc appSuspendCallback(AppSuspendFunc f);
AppResumeFunc appResumeCallback(AppResumeFunc f);

// Hands the text to the error callback as fatal; returns false.
bool BreakErrorHandle(const char* text);

// As a manually managed singleton it should be reached through appGet(). It owns the message
// publishers it registers, but not the game states.
class AppGameManager : public IGameManager, public Singleton<AppGameManager, Tag_Singleton_Manual> {
public:
    enum { kCounterCount = 4, kMaxTraceLines = 10 };
    // Gives the index into the statistics arrays and must match the labels in Render. ScreenPixels
    // has to stay last, since Render scales the last counter by the screen area.
    enum Counter { DrawCalls, TextureSwaps, Triangles, ScreenPixels };

    AppGameManager();
    ~AppGameManager() override;

    bool Initialize() override;
    void Destroy() override;
    bool Update(const float& dt) override;
    void Render() override;
    bool InputMsgHandler(const InputMessage& message) override;

    // Takes effect at the next Update, which then skips input, state, message service and update
    // callback. Render does not look at the flag and keeps drawing.
    void Pause() { mPaused = true; }
    void Resume() { mPaused = false; }
    bool IsPaused() const { return mPaused; }
    void ShowFPS(bool show);
    void ShowPerformanceStat(bool show);
    bool IsShowingFPS() const { return mShowFPS; }
    bool IsShowingStat() const { return mShowStat; }
    float GetFPS() const { return mFPSRate; }

    void SuspendApp();
    void ResumeApp();
    void PowerLow();
    bool ErrorMsgBox(const char* text, bool fatal);
    void Resize(int a, int b, int c, int d);

    bool RegisterGameState(const IGameState* state);
    bool UnregisterGameState(const IGameState* state);
    IGameState* FindGameState(unsigned id) const;

    // The attribute lets the compiler check the arguments against the format. Its numbers are 2
    // and 3 because the hidden this pointer counts as argument 1.
    void AddTraceMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ClearTraceMsg() { mTraceLines.clear(); }
    const std::vector<std::string>& GetTraceMsgs() const { return mTraceLines; }

    bool InitializeMessageService();
    template <class T>
    bool RegisterMessageDaemon(unsigned messageCount, unsigned handlerCount);


    // Test hook: called with the name of each start-up step as it runs.
    static std::function<void(const char*)> sStartupProbe;

private:
    void probe(const char* step) const;
    void updateStatistics(float dt);

    int32_t mStatSum[kCounterCount] = {};
    int32_t mStatNow[kCounterCount] = {};
    int32_t mStatMax[kCounterCount] = {};
    int32_t mStatTotal[kCounterCount] = {};
    int32_t mStatAvg[kCounterCount] = {};
    float mStatTime = 0;
    int32_t mStatFrames = 0;
    // Counts closed windows rather than exact seconds, as a window ends at the first update that
    // has reached one second and has a counted frame.
    int32_t mStatSeconds = 0;
    bool mShowStat = false;
    int mFPSFrames = 0;
    float mFPSTime = 0;
    float mFPSRate = 0;
    bool mShowFPS = false;
    bool mPaused = false;
    // Keyed by state id. Nothing here deletes the states, so whoever registers one must keep it
    // alive until it is unregistered.
    std::map<unsigned, IGameState*> mStates;
    // Owned: each entry is deleted in Destroy, after it has been removed from the service.
    std::list<MessagePublisherBase*> mPublishers;
    // Oldest line first, at most kMaxTraceLines entries.
    std::vector<std::string> mTraceLines;
};

// The game manager, created on first use.
AppGameManager* appGet();

#include "BaseFramework/MessageService/MessageService.h"

// Creates the publisher for message type T and hands it to the service. Returns false, leaving
// nothing behind, if the type already has a publisher or the service refuses the new one.
template <class T>
bool AppGameManager::RegisterMessageDaemon(unsigned messageCount, unsigned handlerCount)
{
    MessageService& service = MessageService::instance();
    if (service.getMessagePublisher(MessageProxy<T>::MsgTypeID))
        return false;
    XMessageDaemon<T>* daemon = new XMessageDaemon<T>(messageCount, handlerCount);
    if (!service.insertPublisher(daemon)) {
        delete daemon;
        return false;
    }
    // Recorded only after the service has accepted it, so Destroy removes and deletes just those
    // publishers that were really inserted.
    mPublishers.push_back(daemon);
    return true;
}
