// System data: the folders of the running title and the current player.
// Paths end in '/'. The host sets them before it loads a module.
#pragma once
#include <map>
#include <string>

namespace Quorvel {
namespace Selk {

class CSystemData {
public:
    static CSystemData& Instance();

    std::string GetCurrentTitlePath() const { return mTitlePath; }
    std::string GetBasePath() const { return mBasePath; }
    std::string GetMDLsPath() const { return mModulesPath; }
    std::string GetWidgetPath() const { return mWidgetPath; }
    int GetCurrentPlayerID() const { return mPlayerID; }
    std::string GetCurrentPackageID() const { return mPackageID; }
    // The player's data folder for a package: <player root><player>/<package>/.
    std::string GetLocalDataPath(int player, const std::string& package) const;
    // The player's own folder: <player root><player>/.
    std::string GetPlayerPath(int player) const;
    // Where the player's own files must land: the player root as it really
    // is (links followed) and the player's folder in it, without a final
    // '/'; a player's folder that is a link to elsewhere is not it. Empty
    // when the player root does not exist.
    std::string GetRealPlayerFolder(int player) const;

    // The file of that name in the book audio pool (the folder the host
    // sets), or an empty string when it is not there.
    std::string FindBookAudio(const std::string& name) const;
    // The folder of an installed widget: one the host set, else for
    // "MicrophoneWidget" its package folder in the program files
    // (<program files>KXTA-0x001E0003-000003/) once its "res/UI" folder
    // exists; empty when not installed.
    std::string FindWidget(const std::string& name) const;
    // The device's shared audio pool; there is none off the device, so the
    // answer is always empty.
    std::string FindAudio(const std::string& name) const;
    // Where the device's widgets and system programs are installed.
    std::string GetProgramFilesPath() const { return mProgramFilesPath; }

    // Also points the book audio pool at <title>/AudioPool/.
    void SetTitlePath(const std::string& path);
    void SetBookAudioPath(const std::string& path);
    // An empty path removes the widget.
    void SetWidget(const std::string& name, const std::string& path);
    void SetPlayerRoot(const std::string& path);
    void SetModulesPath(const std::string& path);
    void SetProgramFilesPath(const std::string& path);
    void SetPlayer(int id) { mPlayerID = id; }
    void SetPackage(const std::string& id) { mPackageID = id; }

private:
    std::string mTitlePath = "./";
    std::string mBasePath = "./";
    std::string mModulesPath = "./";
    std::string mWidgetPath = "./";
    std::string mProgramFilesPath = "./programfiles/";
    std::string mBookAudioPath = "./AudioPool/";
    std::map<std::string, std::string> mWidgets;
    std::string mPlayerRoot = "./";
    int mPlayerID = 1;
    std::string mPackageID = "storybook";
};

} // namespace Selk
} // namespace Quorvel
