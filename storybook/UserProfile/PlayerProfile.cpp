#include "UserProfile/PlayerProfile.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "Selk/SystemData.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/ArchiveTutorial.h"

#include <cstdio>

// The profile's reports print whatever trace category a caller has set.
#define PROFILE_TRACE(...)                                                                     \
    do {                                                                                       \
        TraceCategoryGuard traceGuard_(kTraceCategoryAll);                                     \
        trace("UserProfile/PlayerProfile", __LINE__, false, false, false, __VA_ARGS__);        \
    } while (0)

namespace {

// "BOOK" in file order, and the layout of the five records together.
const uint32_t kProfileMagic = 0x4b4f4f42;
const uint32_t kProfileSchema = 0x18290025;
// Placeholders until the title's archives are registered.
const uint32_t kUnsetWord = 0;

// The player's data folder ends in its separator.
std::string titleProfilePath()
{
    const Quorvel::Selk::CSystemData& system = Quorvel::Selk::CSystemData::Instance();
    return system.GetLocalDataPath(system.GetCurrentPlayerID(), system.GetCurrentPackageID()) + "Book.dat";
}

} // namespace

PlayerProfile::PlayerProfile(const std::string& path) : mFilePath(path), mSchema(kUnsetWord), mMagic(kUnsetWord) {}

PlayerProfile::~PlayerProfile()
{
    for (auto& entry : mArchives)
        delete entry.second;
}

void PlayerProfile::registerTitleArchives()
{
    if (!mArchives.count(ArchiveLevel::ProfileID))
        mArchives[ArchiveLevel::ProfileID] = new ArchiveLevel();
    if (!mArchives.count(ArchiveAchievement::ProfileID))
        mArchives[ArchiveAchievement::ProfileID] = new ArchiveAchievement();
    if (!mArchives.count(ArchiveMess::ProfileID))
        mArchives[ArchiveMess::ProfileID] = new ArchiveMess();
    if (!mArchives.count(ArchiveTutorial::ProfileID))
        mArchives[ArchiveTutorial::ProfileID] = new ArchiveTutorial();
    if (!mArchives.count(ArchiveReadingPath::ProfileID))
        mArchives[ArchiveReadingPath::ProfileID] = new ArchiveReadingPath();
    mSchema = kProfileSchema;
    mMagic = kProfileMagic;
}

void PlayerProfile::load()
{
    // A player who never saved has no file yet: that is no read error.
    if (!File::isFileExist(mFilePath.c_str())) {
        PROFILE_TRACE("Saved data not available.\n");
        return;
    }
    // Until the file has been read whole, the next save must not replace it.
    mKeepUnreadable = true;
    ProfileReader reader;
    if (!reader.Load(mFilePath)) {
        PROFILE_TRACE("Saved data not available.\n");
        return;
    }
    uint32_t magic = 0;
    if (!reader.Read(magic) || magic != mMagic) {
        PROFILE_TRACE("Invalid file header. Abort loading.\n");
        return;
    }
    uint32_t schema = 0;
    if (!reader.Read(schema) || schema != mSchema) {
        PROFILE_TRACE("Different profile schema. Abort loading.\n");
        return;
    }
    // The records are read into copies first: a file that ends before its
    // records do leaves the child's archives as they were.
    ProfileReader records = reader;
    for (auto& entry : mArchives) {
        if (!entry.second->copy()->deserialize(reader)) {
            PROFILE_TRACE("Deserialize player profile data [%d] failed: the file ends at byte %u.\n", entry.first,
                          static_cast<unsigned>(reader.getBuffer().size()));
            return;
        }
    }
    for (auto& entry : mArchives)
        entry.second->deserialize(records);
    mKeepUnreadable = false;
    PROFILE_TRACE("Save data loaded.\n");
}

bool PlayerProfile::save()
{
    if (mKeepUnreadable && File::isFileExist(mFilePath.c_str())) {
        const std::string kept = mFilePath + ".bad";
        if (std::rename(mFilePath.c_str(), kept.c_str()) != 0) {
            PROFILE_TRACE("The unreadable save data could not be kept as %s; it is not replaced.\n", kept.c_str());
            return false;
        }
        PROFILE_TRACE("The unreadable save data is kept as %s.\n", kept.c_str());
    }
    mKeepUnreadable = false;
    ProfileWriter writer;
    writer << mMagic << mSchema;
    for (auto& entry : mArchives)
        entry.second->serialize(writer);
    if (!writer.Save(mFilePath)) {
        PROFILE_TRACE("An error has occurred when saving player profile data. Incorrect size saved.\n");
        return false;
    }
    return true;
}

PlayerProfile* GetTitleArchiver()
{
    static PlayerProfile profile(titleProfilePath());
    static bool registered = false;
    if (!registered) {
        registered = true;
        profile.registerTitleArchives();
    }
    return &profile;
}
