/*
 * Makes the folders a file needs and tells whether its folder, with links resolved, lies in a
 * player's folder. A path that cannot be resolved becomes an empty string, which counts as
 * outside.
 */
#include "Selk/Folders.h"
#include "Selk/SystemData.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

bool MakeFoldersOf(const std::string& filePath)
{
    size_t end = filePath.rfind('/');
    if (end == std::string::npos)
        return true;
    // Starts at 1 to skip a leading '/': "/a/b/c.txt" makes "/a", then "/a/b".
    for (size_t p = filePath.find('/', 1); p != std::string::npos && p <= end; p = filePath.find('/', p + 1)) {
        std::string part = filePath.substr(0, p);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string RealFolder(const std::string& path)
{
    char resolved[PATH_MAX];
    return !path.empty() && realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string RealFolderOf(const std::string& filePath)
{
    const size_t slash = filePath.rfind('/');
    return RealFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : filePath.substr(0, slash));
}

bool LiesIn(const std::string& path, const std::string& top)
{
    // Without this an empty top would be a prefix of any path.
    if (top.empty())
        return false;
    if (top == "/")
        return true;
    // The character after the prefix must be '/', or "/a/bc" would lie in "/a/b".
    return path.compare(0, top.size(), top) == 0 && (path.size() == top.size() || path[top.size()] == '/');
}

bool LandsInPlayerFolder(const std::string& filePath, int player)
{
    const std::string lands = RealFolderOf(filePath);
    return !lands.empty() && LiesIn(lands, Quorvel::Selk::CSystemData::Instance().GetRealPlayerFolder(player));
}
