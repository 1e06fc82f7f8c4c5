// The title-support library's player data. The profile is a text file in the
// player's folder: "badges <n>", "bitz <n>", "grade <n>" (absent in older
// files) and "ids" with the badge ids held.
#include "PKM/PlayerProfile.h"
#include "Selk/Folders.h"
#include "PKM/System.h"
#include "Selk/AtomicFile.h"
#include "Selk/RegularFile.h"
#include "Selk/SystemData.h"

#include <atomic>
#include <cstdio>

namespace PKM {

namespace {
std::atomic<bool> gCheats{false};
} // namespace

int CSystem::GetCurrentPlayerID() const { return Quorvel::Selk::CSystemData::Instance().GetCurrentPlayerID(); }
bool CSystem::AreCheatsEnabled() const { return gCheats; }
void CSystem::SetCheatsEnabled(bool enabled) { gCheats = enabled; }

CPlayerProfile::CPlayerProfile(int player)
    : mPath(Quorvel::Selk::CSystemData::Instance().GetPlayerPath(player) + "profile"), mPlayer(player)
{
    const char* why = nullptr;
    FILE* file = FopenRegularFile(mPath.c_str(), "r", &why);
    if (!file) {
        if (why)
            fprintf(stderr, "CPlayerProfile: %s: %s\n", mPath.c_str(), why);
        return;
    }
    int badges = 0, bitz = 0;
    if (fscanf(file, "badges %d bitz %d", &badges, &bitz) == 2) {
        mBadges = badges;
        mBitz = bitz;
        int grade = 0;
        if (fscanf(file, " grade %d", &grade) == 1)
            mGrade = grade;
        unsigned id = 0;
        if (fscanf(file, " ids") == 0)
            while (fscanf(file, "%u", &id) == 1)
                mBadgeIds.insert(id);
    }
    fclose(file);
}

bool CPlayerProfile::AddBadge(unsigned id)
{
    if (id == 0)
        return false;
    if (mBadgeIds.insert(id).second)
        ++mBadges;
    return true;
}

bool CPlayerProfile::Save() const
{
    if (!MakeFoldersOf(mPath))
        return false;
    // A player's folder that is a link to elsewhere is not written into.
    if (!LandsInPlayerFolder(mPath, mPlayer)) {
        fprintf(stderr, "CPlayerProfile: %s: lies outside the players' folder: not written\n", mPath.c_str());
        return false;
    }
    FILE* file = fopenAtomic(mPath.c_str(), "w");
    if (!file)
        return false;
    bool ok = fprintf(file, "badges %d\nbitz %d\ngrade %d\nids", mBadges, mBitz, mGrade) >= 0;
    for (unsigned id : mBadgeIds)
        ok = ok && fprintf(file, " %u", id) >= 0;
    if (!ok || fputc('\n', file) == EOF) {
        fabortAtomic(file);
        return false;
    }
    return fcloseAtomic(file) == 0;
}

} // namespace PKM
