// The title-support library's player data. The profile is a two-line text
// file "badges <n>" and "bitz <n>" in the player's folder.
#include "PKM/PlayerProfile.h"
#include "PKM/System.h"
#include "Selk/AtomicFile.h"
#include "Selk/SystemData.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace PKM {

namespace {
std::atomic<bool> gCheats{false};

// Creates every missing folder of a path that ends in '/'.
bool makeFolders(const std::string& path)
{
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1)) {
        std::string part = path.substr(0, p);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
} // namespace

int CSystem::GetCurrentPlayerID() const { return Quorvel::Selk::CSystemData::Instance().GetCurrentPlayerID(); }
bool CSystem::AreCheatsEnabled() const { return gCheats; }
void CSystem::SetCheatsEnabled(bool enabled) { gCheats = enabled; }

CPlayerProfile::CPlayerProfile(int player)
    : mPath(Quorvel::Selk::CSystemData::Instance().GetPlayerPath(player) + "profile")
{
    FILE* file = fopen(mPath.c_str(), "r");
    if (!file)
        return;
    int badges = 0, bitz = 0;
    if (fscanf(file, "badges %d bitz %d", &badges, &bitz) == 2) {
        mBadges = badges;
        mBitz = bitz;
    }
    fclose(file);
}

bool CPlayerProfile::AddBadge(unsigned n)
{
    if (n == 0)
        return false;
    mBadges += static_cast<int>(n);
    return true;
}

bool CPlayerProfile::Save() const
{
    size_t slash = mPath.rfind('/');
    if (slash != std::string::npos && !makeFolders(mPath.substr(0, slash + 1)))
        return false;
    FILE* file = fopenAtomic(mPath.c_str(), "w");
    if (!file)
        return false;
    if (fprintf(file, "badges %d\nbitz %d\n", mBadges, mBitz) < 0) {
        fabortAtomic(file);
        return false;
    }
    return fcloseAtomic(file) == 0;
}

} // namespace PKM
