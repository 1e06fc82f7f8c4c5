/*
 * Checks the device once on entry and then either replaces the launcher with the title or shows an
 * error picture. Enter tests the screen size, then the system version, then installs the widget
 * and launches; the first failed check decides the picture and the voice. mLaunched carries the
 * outcome to Update, which draws and polls the queues only while it is false. A button or a touch
 * ends in exitApp, which pops the launcher. Suspend and Resume take the display and the queues out
 * of use and back, and Exit destroys the display handle.
 */
#include "ZotLMainState.h"
#include "vsystem.h"

#include "PKM/JSonFile.h"
#include "Selk/AppManager.h"
#include "Selk/AudioMPI.h"
#include "Selk/BaseUtils.h"
#include "Selk/EventMPI.h"
#include "Selk/SystemData.h"

#include <boost/shared_ptr.hpp>

#include <string>

using namespace Quorvel::Selk;

namespace {

const uint32_t kDebugSignature = 1024;
const int kLogLevel = 4;
const int kFrameLogLevel = 5;

// Both limits are inclusive: 480 x 272 passes, while 479 x 272 or 480 x 271 gets the compatibility
// picture.
const int kMinimumWidth = 480;
const int kMinimumHeight = 272;
const char kMinimumSystemVersion[] = "2.1.3";
// Where the device keeps the meta file of its system version, below its base path.
const char kSystemLibFolder[] = "lib/";

const char kCompatibilityPicture[] = "assets/Art/US/VTL_CartridgeCompatibilityAlert.png";
const char kDownloadFailurePicture[] = "assets/Art/UI_DownloadFailure.png";
const char kCompatibilityVoice[] = "h_BN_VintrelError.ogg";
const char kOldSystemVoice[] = "h_BN_MorvintError.ogg";
const char kAudioFolder[] = "assets/audio/";
const char kLanguageFolder[] = "US/";

const char kAppInfoFile[] = "AppInfo.json";
const char kAppKey[] = "App";

const char kMicrophoneWidget[] = "MicrophoneWidget";
// The widget's package travels in the title's folder; on the device its
// interface folder is "res/UI", in the package "res/ui".
const char kWidgetPackage[] = "KXTA-0x001E0003-000003";

// The handle's pixel format, its z-order and the screen it shows on.
const int kPixelFormat = 3;
const int kZOrder = 1;
const int kScreen = 0;
const char kRegistrationFailed[] = "UI 0 Display manager registration failed.";

const uint32_t kLeaveButton = 0x100;
const uint16_t kTouchDown = 1;

// A name that stays a file of the folder it is appended to.
bool isPlainFileName(const std::string& name)
{
    // "Title.so" passes; "../Title.so" fails on its slash. A NUL is refused because C functions
    // would end the name there and see a different file from the one checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

Glib::ustring titlePath() { return CSystemData::Instance().GetCurrentTitlePath(); }

} // namespace

ZotLMainState::ZotLMainState() : mDebug(kDebugSignature) {}

// The dispatcher keeps the queues' addresses: they must not outlive them.
ZotLMainState::~ZotLMainState() { unregisterQueues(); }

void ZotLMainState::Enter(void*)
{
    mDebug.SetDebugLevel(kLogLevel);
    mDebug.DebugOut(kLogLevel, "[ZotLMainState] Enter\n\n");
    mMinimumSystemVersion = kMinimumSystemVersion;
    mLaunched = false;

    const tDisplayScreenStats* stats = mDisplay.GetScreenStats(kScreen);
    // A screen without stats counts as 0 x 0 and so fails the size check instead of reaching the
    // launch.
    const int width = stats ? stats->width : 0, height = stats ? stats->height : 0;
    mDebug.DebugOut(kLogLevel, "\tscreen stats (%d x %d)\n", width, height);

    if (width < kMinimumWidth || height < kMinimumHeight) {
        mDebug.DebugOut(kLogLevel, "\ton Vintrel. Use errorVTL.png\n");
        mLaunched = false;
        showPicture(titlePath() + kCompatibilityPicture);
        playAudio(kCompatibilityVoice);
    } else {
        mDebug.DebugOut(kLogLevel, "\tScreen Size OK...\n");
        const Glib::ustring version =
            BaseUtils::ReadVersionFromMeta(CSystemData::Instance().GetBasePath() + kSystemLibFolder);
        // Only a negative result is an error, so a system at exactly the minimum version goes on
        // to the launch.
        if (BaseUtils::CompareVersion(version, mMinimumSystemVersion) < 0) {
            mDebug.DebugOut(kLogLevel, "\tError: Bad Version...\n");
            kxtaError();
        } else {
            mDebug.DebugOut(kLogLevel, "\tFirmware and Device OK...\n");
            // Set before launchTitle, which clears it again when it finds a fault. Setting it
            // afterwards would overwrite that, and Update would never draw the failure picture or
            // react to input.
            mLaunched = true;
            mDebug.DebugOut(kLogLevel, "\tLanguagePack Valid...\n");
            installMicrophoneWidget();
            mDebug.DebugOut(kLogLevel, "\tLaunching Title...\n");
            launchTitle();
        }
    }
    // The error screen and the launched state both listen.
    registerQueues();
}

// Does its work by running external commands. A failure is only logged: Enter goes on to launch
// the title whether or not the widget could be installed.
void ZotLMainState::installMicrophoneWidget()
{
    mDebug.DebugOut(kLogLevel, "\tChecking Microphone Widget...\n");
    if (!CSystemData::Instance().FindWidget(kMicrophoneWidget).empty()) {
        mDebug.DebugOut(kLogLevel, "\tMicrophone widget OK...\n");
        return;
    }
    mDebug.DebugOut(kLogLevel, "\tCan't find Microphone Widget!!!!\nTrying to install...\n");
    const std::string programFiles = CSystemData::Instance().GetProgramFilesPath();
    const std::string installed = programFiles + kWidgetPackage;
    // "-n": without a terminal to ask on, sudo fails instead of waiting for
    // a password.
    const int copied =
        vsystem({"sudo", "-n", "cp", "-r", "--", titlePath().raw() + kWidgetPackage, programFiles});
    mDebug.DebugOut(kLogLevel, "\tWidget copy: exit status %d\n", copied);
    // The rename works on the copied folder, so it is not tried when the copy reported a failure.
    if (copied != 0) {
        mDebug.DebugOut(kLogLevel, "\tThe widget was not copied; it is not renamed\n");
        return;
    }
    const int renamed = vsystem({"sudo", "-n", "mv", "--", installed + "/res/ui", installed + "/res/UI"});
    mDebug.DebugOut(kLogLevel, "\tWidget rename: exit status %d\n", renamed);
}

// Takes the module's name from the title's AppInfo.json and asks the application manager to put
// that module in the launcher's place. On a fault it shows the download failure picture, without a
// voice, and leaves the state waiting for input.
void ZotLMainState::launchTitle()
{
    const Glib::ustring path = titlePath() + kAppInfoFile;
    boost::shared_ptr<PKM::CJSonFile> appInfo(new PKM::CJSonFile(path, 0));
    const bool read = appInfo->Read();
    const PKM::Value* app = read ? appInfo->GetRoot().Find(kAppKey) : nullptr;
    const std::string name = app ? app->asString() : std::string();
    // Checked before anything is asked of the application manager: a launch
    // that cannot happen would leave the launcher on a blank screen with no
    // way out, and a name with a folder in it would start a module from
    // outside the title's folder.
    const char* fault = nullptr;
    // The order matters: the first fault found is the one logged, and the null test on app must
    // come before its type is asked for. The name is judged only once it is known to come from a
    // text value.
    if (!read)
        fault = "cannot be read";
    else if (!app || app->GetType() != PKM::Value::kString)
        fault = "no \"App\" text";
    else if (!isPlainFileName(name))
        fault = "\"App\" is not a file name in the title's folder";
    if (fault) {
        mDebug.DebugOut(kLogLevel, "\tError: %s: %s. Nothing launched. Use UI_DownloadFailure.png\n", path.c_str(),
                        fault);
        mLaunched = false;
        showPicture(titlePath() + kDownloadFailurePicture);
        return;
    }
    CAppManager::Instance().ReplaceTopApp(titlePath() + name, nullptr);
}

// Clearing mLaunched keeps Update drawing the picture and listening for input. The two package
// requests are made once, on this path, after picture and voice have been started.
void ZotLMainState::kxtaError()
{
    mDebug.DebugOut(kLogLevel, "\tError. Use errorKXTA.png\n");
    mLaunched = false;
    showPicture(titlePath() + kDownloadFailurePicture);
    playAudio(kOldSystemVoice);
    BaseUtils::RequestPackageQvC("KXTA-0x001E000F-000002", "1.0.0.0");
    BaseUtils::RequestPackageQvC("KXTA-0x001E0012-000001", "2.2.2.0");
}

void ZotLMainState::showPicture(const Glib::ustring& path)
{
    // Sets up the display and the screen buffer; the picture itself appears only when Update calls
    // drawScreen.
    initGraphics();
    mPictureBuffer.createFromPng(path);
}

void ZotLMainState::playAudio(Glib::ustring name)
{
    Glib::ustring path = name;
    // The name is tried as a path as it stands, then in the title's language folder, as in
    // "assets/audio/US/h_BN_VintrelError.ogg" below the title path, and last through the system's
    // own audio lookup.
    if (!BaseUtils::FileExists(path)) {
        path = titlePath() + kAudioFolder + kLanguageFolder + name;
        if (!BaseUtils::FileExists(path))
            path = CSystemData::Instance().FindAudio(name);
    }
    mDebug.DebugOut(kLogLevel, "Got path: %s\n", path.c_str());
    CAudioMPI(nullptr).StartAudio(path.c_str(), 100, 255, 0, nullptr, 0, 0);
}

void ZotLMainState::initGraphics()
{
    const tDisplayScreenStats* stats = mDisplay.GetScreenStats(kScreen);
    const uint16_t width = stats ? stats->width : 0, height = stats ? stats->height : 0;
    // CreateHandle takes the height before the width, the reverse of the order used elsewhere
    // here.
    mDisplayHandle = mDisplay.CreateHandle(height, width, kPixelFormat, nullptr);
    registerDisplay();
    mScreenBuffer.setFromDisplayHandle(mDisplayHandle);
    // The rectangle holds the horizontal range first, then the vertical one: 480 x 272 gives {0,
    // 480, 0, 272}. drawScreen uses it as the area to fill.
    mScreenBuffer.rect = {0, int16_t(width), 0, int16_t(height)};
}

void ZotLMainState::registerDisplay()
{
    // Called for a new handle and again from Resume, since Suspend takes the handle off the screen
    // without destroying it. Any result other than 0 trips the assertion.
    BaseUtils::Assert(mDisplay.Register(mDisplayHandle, 0, 0, kZOrder, kScreen) == 0, kRegistrationFailed);
}

void ZotLMainState::drawScreen()
{
    mScreenBuffer.blitFromBuffer(mPictureBuffer, mScreenBuffer.rect, 0, 0, false);
    mDisplay.SwapBuffers(mDisplayHandle, true);
}

void ZotLMainState::Update(CGameStateHandler*)
{
    mDebug.DebugOut(kFrameLogLevel, "[ZotLMainState] Update()\n");
    // After a launch no picture has been loaded and no display handle made by showPicture, so
    // there is nothing to draw; input is left alone too.
    if (mLaunched) {
        mDebug.DebugOut(kLogLevel, "App should have launched. Why am I being printed????\n");
        return;
    }
    drawScreen();
    DoKeyEventLoop();
    DoTouchEventLoop();
}

bool ZotLMainState::DoKeyEventLoop()
{
    for (const tButtonEventRecord& record : mButtonQueue.GetQueue()) {
        const uint16_t state = uint16_t(record.buttonState & 0xFFFF);
        mDebug.DebugOut(kLogLevel, "[ZotLMainState] button: %d\n", state);
        // A bit test, not a comparison: a state of 0x104, with another button held as well, still
        // leaves.
        if (state & kLeaveButton) {
            exitApp();
            return true;
        }
    }
    return false;
}

// Stops at the first touch as the key loop stops at its button: one pop per
// frame, however many touches came in.
bool ZotLMainState::DoTouchEventLoop()
{
    for (const tTouchEventRecord& record : mTouchQueue.GetQueue()) {
        if (record.touchState == kTouchDown) {
            exitApp();
            return true;
        }
    }
    return false;
}

void ZotLMainState::exitApp()
{
    // Update runs the touch loop even when the key loop has already asked to leave, so a button
    // and a touch in one frame both arrive here. Later frames may also call it before the pop
    // takes effect.
    if (mLeaving)
        return;
    mLeaving = true;
    CAppManager::Instance().PopApp();
}

void ZotLMainState::registerQueues()
{
    CEventMPI().RegisterEventListener(&mTouchQueue, 0);
    CButtonMPI().RegisterEventListener(&mButtonQueue);
}

// Reached from Suspend, Exit and the destructor, so one queue can be unregistered more than once
// in a state's life.
void ZotLMainState::unregisterQueues()
{
    CEventMPI().UnregisterEventListener(&mTouchQueue);
    CButtonMPI().UnregisterEventListener(&mButtonQueue);
}

void ZotLMainState::Suspend()
{
    mDebug.DebugOut(kLogLevel, "[ZotLMainState] Suspend\n");
    // The handle and both buffers are kept, which lets Resume show the picture again without
    // loading it a second time.
    mDisplay.UnRegister(mDisplayHandle, kScreen);
    unregisterQueues();
}

void ZotLMainState::Resume()
{
    mDebug.DebugOut(kLogLevel, "[ZotLMainState] Resume\n");
    registerDisplay();
    // Marks the screen as needing a redraw, as its content may have changed while the launcher was
    // suspended.
    mDisplay.Invalidate(kScreen, nullptr);
    registerQueues();
}

void ZotLMainState::Exit()
{
    mDebug.DebugOut(kLogLevel, "[ZotLMainState] Exiting\n");
    // The handle exists only if a picture was shown. It leaves the screen before it is destroyed,
    // and the null afterwards keeps a second Exit from destroying it again.
    if (mDisplayHandle) {
        mDisplay.UnRegister(mDisplayHandle, kScreen);
        mDisplay.DestroyHandle(mDisplayHandle, 0);
        mDisplayHandle = nullptr;
    }
    unregisterQueues();
}
