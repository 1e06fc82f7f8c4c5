// The application manager and system data of the stand-in device.
#include "Selk/AppManager.h"
#include "Selk/SystemData.h"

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
    if (startFailure.empty())
        startFailure = reason.empty() ? "no reason given" : reason;
}

bool CAppManager::PushApp(const std::string& path, const void*)
{
    requests.push_back("push " + path);
    return true;
}

bool CAppManager::PopApp()
{
    requests.push_back("pop");
    return true;
}

bool CAppManager::ReplaceTopApp(const std::string& path, const std::string& param)
{
    requests.push_back("replace " + path + " " + param);
    return true;
}

CSystemData& CSystemData::Instance()
{
    static CSystemData data;
    return data;
}

std::string CSystemData::GetLocalDataPath(int player, const std::string& package) const
{
    return GetPlayerPath(player) + package + "/";
}

std::string CSystemData::GetPlayerPath(int player) const
{
    return mPlayerRoot + std::to_string(player) + "/";
}

void CSystemData::SetTitlePath(const std::string& path)
{
    mTitlePath = withSlash(path);
    mBasePath = mTitlePath;
}

void CSystemData::SetPlayerRoot(const std::string& path) { mPlayerRoot = withSlash(path); }
void CSystemData::SetModulesPath(const std::string& path) { mModulesPath = withSlash(path); }

} // namespace Selk
} // namespace Quorvel
