#include "Folders.h"

#include <cerrno>
#include <sys/stat.h>

bool MakeFoldersOf(const std::string& filePath)
{
    size_t end = filePath.rfind('/');
    if (end == std::string::npos)
        return true;
    for (size_t p = filePath.find('/', 1); p != std::string::npos && p <= end; p = filePath.find('/', p + 1)) {
        std::string part = filePath.substr(0, p);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
