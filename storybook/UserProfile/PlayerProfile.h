// The player's progress: five archives (level, achievement, misc, tutorial,
// reading path) read once from "Book.dat" in the player's data folder when the
// title starts and written back whole when progress is saved.
#pragma once
#include "UserProfile/ISerializable.h"

#include <cstdint>
#include <map>
#include <string>

class PlayerProfile {
public:
    explicit PlayerProfile(const std::string& path);
    virtual ~PlayerProfile();
    PlayerProfile(const PlayerProfile&) = delete;
    PlayerProfile& operator=(const PlayerProfile&) = delete;

    // Reads the file into the archives; a missing file, and one that cannot
    // be read whole (foreign, of another schema, cut short), leaves every
    // archive as it is. Every outcome is traced.
    void load();
    // Writes every archive; false (traced) when the file could not be written
    // whole, and the old file then stays as it was. The first save after a
    // load that could not read the file first moves that file aside, as
    // "<file>.bad.1"; the four last such files are kept, "<file>.bad.4" the
    // oldest.
    bool save();

    // The archive of T's id, created and registered when missing.
    template <class T>
    T* data_of()
    {
        const int id = T::ProfileID;
        auto it = mArchives.find(id);
        if (it != mArchives.end())
            return static_cast<T*>(it->second);
        T* archive = new T();
        mArchives[id] = archive;
        return archive;
    }

    // Creates and registers the default archive of every id 0 to 4 that has
    // none, and sets the file's schema and signature.
    void registerTitleArchives();

    const std::string& getFilePath() const { return mFilePath; }

private:
    std::string mFilePath;
    // Ascending id order is the order of the records in the file.
    std::map<int, ISerializable*> mArchives;
    uint32_t mSchema;
    uint32_t mMagic;
    // The file on disk is one load could not read: kept on the next save.
    bool mKeepUnreadable = false;
    // A save refused as the file lies outside the player's folder is
    // reported once until a save is allowed again.
    bool mRefusedOutside = false;
};

// The profile of the running title, never null: the player's data folder +
// "Book.dat", with its five archives registered on the first call.
PlayerProfile* GetTitleArchiver();
