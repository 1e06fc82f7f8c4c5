/*
 * Finds a track in two stages: a number gives a name through the list file, and a name gives a
 * counted handle through the items of the base class. A track's file is read only when no item of
 * that name exists.
 */
#include "GE2D/Map/Motion2DDataManager.h"

#include <climits>
#include <cstring>

#include "GE2D/Map/Motion2DData.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"

char Motion2DDataManager::sMotionTrackPath[256] = "Data/MotionTrack";

namespace {

// Lines of the name list are read with at most this many characters.
const int kNameLineLength = 259;

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\t'; }

}  // namespace

bool Motion2DDataManager::trackFilePath(const char* name, std::string& path)
{
    path = std::string(sMotionTrackPath) + "/" + (name ? name : "");
    // PATH_MAX includes the terminating zero, so a path of exactly that size is already too long.
    if (path.size() >= PATH_MAX) {
        TRACE_ALWAYS("Motion track path of %zu characters refused: %.64s...", path.size(), path.c_str());
        return false;
    }
    return true;
}

Motion2DDataManager::Motion2DDataManager() { reLoadMotionName2ID(); }

Motion2DDataManager::~Motion2DDataManager() {}

bool Motion2DDataManager::reLoadMotionName2ID()
{
    std::string path;
    if (!trackFilePath("MotionTrack.txt", path)) {
        mNames.clear();
        return false;
    }
    return LoadMotionName2ID(path.c_str());
}

bool Motion2DDataManager::LoadMotionName2ID(const char* file)
{
    // Emptied before the file is opened, so a failed read leaves no names instead of the old ones.
    mNames.clear();
    File in;
    if (!file || !in.open(file, "r"))
        return false;
    char line[kNameLineLength + 1];
    int number = 0;
    while (in.gets(line, sizeof line)) {
        size_t length = std::strlen(line);
        // Skipped lines use up no number: "walk", an empty line and "run" become 0 and 1.
        if (length <= 2)
            continue;
        if (isLineEnd(line[length - 1])) {
            // Up to two characters go, which covers a "\r\n" pair.
            line[--length] = 0;
            if (length > 0 && isLineEnd(line[length - 1]))
                line[--length] = 0;
        }
        mNames[number++] = line;
    }
    return true;
}

const char* Motion2DDataManager::getMotionNameByID(int number) const
{
    auto it = mNames.find(number);
    // The pointer leads into mNames and is invalid once the list is read again.
    return it == mNames.end() ? nullptr : it->second.c_str();
}

int Motion2DDataManager::add(const std::string& name)
{
    if (int handle = addRef(name))
        return handle;
    Motion2DData* data = new Motion2DData(name.c_str());
    // A failed track is not registered, so the next add tries the file again.
    if (!data->load(name.c_str())) {
        delete data;
        return 0;
    }
    return insertItem(name, data);
}

Motion2DData* Motion2DDataManager::getData(int handle) const { return static_cast<Motion2DData*>(getItem(handle)); }
