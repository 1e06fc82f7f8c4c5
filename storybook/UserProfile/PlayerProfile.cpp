#include "UserProfile/PlayerProfile.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "Selk/SystemData.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/ArchiveTutorial.h"

#include <filesystem>
#include <system_error>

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

// How many unreadable progress files are kept beside the player's file:
// "<file>.bad.1" is the newest, "<file>.bad.4" the oldest, dropped when
// another comes.
const int kKeptUnreadableFiles = 4;

std::string keptName(const std::string& path, int number) { return path + ".bad." + std::to_string(number); }

// Whether something has the name; false with error set when that cannot be
// told.
bool taken(const std::string& name, std::error_code& error)
{
    const std::filesystem::file_status status = std::filesystem::symlink_status(name, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        error.clear();
        return false;
    }
    return !error;
}

// Moves the unreadable file at path to "<path>.bad.1", each one kept before
// to the next number and, when every number is taken, the oldest out. A file
// is only ever renamed to a name that is free, so that no step that fails
// replaces a kept file; false (traced) when the file could not be kept.
bool keepUnreadable(const std::string& path)
{
    std::error_code error;
    int free = 1;
    while (free < kKeptUnreadableFiles && taken(keptName(path, free), error))
        ++free;
    if (!error && free == kKeptUnreadableFiles && taken(keptName(path, free), error)) {
        std::filesystem::remove_all(keptName(path, free), error);
        if (!error)
            PROFILE_TRACE("The oldest unreadable save data %s is dropped.\n", keptName(path, free).c_str());
    }
    for (int number = free; !error && number > 1; --number)
        std::filesystem::rename(keptName(path, number - 1), keptName(path, number), error);
    if (!error)
        std::filesystem::rename(path, keptName(path, 1), error);
    if (error) {
        PROFILE_TRACE("The unreadable save data could not be kept as %s (%s); it is not replaced.\n",
                      keptName(path, 1).c_str(), error.message().c_str());
        return false;
    }
    PROFILE_TRACE("The unreadable save data is kept as %s.\n", keptName(path, 1).c_str());
    return true;
}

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
    // Keeping an unreadable file aside renames and removes names beside it,
    // in its folder: where that folder lies outside the player's (a folder
    // of the player's that is a link elsewhere) none of it is done, as the
    // save itself would be refused.
    if (!File::mayChange(mFilePath.c_str())) {
        if (!mRefusedOutside)
            PROFILE_TRACE("%s lies outside the title and player folders: writing refused\n", mFilePath.c_str());
        mRefusedOutside = true;
        return false;
    }
    mRefusedOutside = false;
    if (mKeepUnreadable && File::isFileExist(mFilePath.c_str()) && !keepUnreadable(mFilePath))
        return false;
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
