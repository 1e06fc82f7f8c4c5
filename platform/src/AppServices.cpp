// The application manager and system data of the stand-in device.
#include "Selk/AppManager.h"
#include "Selk/Folders.h"
#include "Selk/SystemData.h"

#include <sys/stat.h>

#include <boost/shared_ptr.hpp>

#include "PKM/JSonFile.h"

namespace Quorvel {
namespace Selk {

namespace {
std::string withSlash(const std::string& path)
{
    if (path.empty())
        return "./";
    return path.back() == '/' ? path : path + "/";
}
} // namespace

CAppManager& CAppManager::Instance()
{
    static CAppManager manager;
    return manager;
}

void CAppManager::EnableInactivity(bool enable)
{
    inactivityEnabled = enable;
    requests.push_back(enable ? "inactivity 1" : "inactivity 0");
}

void CAppManager::ReportStartFailure(const std::string& reason)
{
    // The first reason stays; later ones are dropped. The filler text keeps an empty reason from
    // looking like no failure, which would let a later one replace it.
    if (startFailure.empty())
        startFailure = reason.empty() ? "no reason given" : reason;
}

bool CAppManager::PushApp(const std::string& path, const void* param)
{
    // A parameter block travels as the address of its shared pointer.
    const auto* block = static_cast<const boost::shared_ptr<PKM::CJSonFile>*>(param);
    // The cast cannot check its argument: param must be null or point at exactly this shared
    // pointer type. A null param and an empty shared pointer both give a line without parameters.
    if (block && *block)
        requests.push_back("push " + path + " " + (*block)->ToString());
    else
        requests.push_back("push " + path);
    return true;
}

bool CAppManager::PopApp()
{
    requests.push_back("pop");
    popped = true;
    return true;
}

bool CAppManager::ReplaceTopApp(const std::string& path, const void* param)
{
    const auto* block = static_cast<const boost::shared_ptr<PKM::CJSonFile>*>(param);
    if (block && *block)
        requests.push_back("replace " + path + " " + (*block)->ToString());
    else
        requests.push_back("replace " + path);
    replacement = path;
    return true;
}

CSystemData& CSystemData::Instance()
{
    static CSystemData data;
    return data;
}

std::string CSystemData::GetLocalDataPath(int player, const std::string& package) const
{
    const bool slashed = !package.empty() && package.back() == '/';
    return GetPlayerPath(player) + package + (slashed ? "" : "/");
}

std::string CSystemData::FindBookAudio(const std::string& name) const
{
    // Refusing '/' keeps the lookup to direct entries of the pool folder.
    if (name.empty() || name.find('/') != std::string::npos)
        return "";
    const std::string path = mBookAudioPath + name;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
}

std::string CSystemData::FindWidget(const std::string& name) const
{
    auto it = mWidgets.find(name);
    if (it != mWidgets.end())
        return it->second;
    if (name != "MicrophoneWidget")
        return "";
    const std::string package = mProgramFilesPath + "KXTA-0x001E0003-000003/";
    struct stat st;
    return stat((package + "res/UI").c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? package : "";
}

std::string CSystemData::FindAudio(const std::string&) const { return ""; }

void CSystemData::SetProgramFilesPath(const std::string& path) { mProgramFilesPath = withSlash(path); }

void CSystemData::SetBookAudioPath(const std::string& path) { mBookAudioPath = withSlash(path); }

void CSystemData::SetWidget(const std::string& name, const std::string& path)
{
    // With its entry gone, "MicrophoneWidget" is looked up in the program files again.
    if (path.empty())
        mWidgets.erase(name);
    else
        mWidgets[name] = path;
}

std::string CSystemData::GetPlayerPath(int player) const
{
    return mPlayerRoot + std::to_string(player) + "/";
}

std::string CSystemData::GetRealPlayerFolder(int player) const
{
    const std::string root = RealFolder(mPlayerRoot);
    if (root.empty())
        return root;
    // A root of "/" gives "/1" for player 1, not "//1".
    return (root == "/" ? "" : root) + "/" + std::to_string(player);
}

void CSystemData::SetTitlePath(const std::string& path)
{
    mTitlePath = withSlash(path);
    mBasePath = mTitlePath;
    // This replaces an earlier SetBookAudioPath, so a pool elsewhere must be set after the title
    // path.
    mBookAudioPath = mTitlePath + "AudioPool/";
}

void CSystemData::SetPlayerRoot(const std::string& path) { mPlayerRoot = withSlash(path); }
void CSystemData::SetModulesPath(const std::string& path) { mModulesPath = withSlash(path); }

} // namespace Selk
} // namespace Quorvel
