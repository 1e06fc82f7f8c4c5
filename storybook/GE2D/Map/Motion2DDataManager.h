// The process-wide registry of motion tracks: tracks by name with reference
// counts, and the numbered list of track names read from the track folder's
// "MotionTrack.txt".
#pragma once

#include <map>
#include <string>

#include "GEBase/Manager.h"
#include "GEBase/Singleton.h"

class Motion2DData;

class Motion2DDataManager : public SimpleManager {
public:
    Motion2DDataManager();
    ~Motion2DDataManager() override;

    // The handle of the named track with one more reference, loading it on
    // first use; 0 when it cannot be loaded.
    int add(const std::string& name) override;
    Motion2DData* getData(int handle) const;

    bool reLoadMotionName2ID();
    bool LoadMotionName2ID(const char* file);
    // Null for an unknown number.
    const char* getMotionNameByID(int number) const;

    // The folder of the track files; the world sets it, then reloads the
    // name list.
    static char sMotionTrackPath[256];

    // The path of name inside the track folder; false, with a trace, when it
    // is longer than the system takes.
    static bool trackFilePath(const char* name, std::string& path);

private:
    std::map<int, std::string> mNames;
};

typedef Singleton<Motion2DDataManager, Tag_Singleton_Auto> Motion2DDataManagerSingleton;
