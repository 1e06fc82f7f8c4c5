#include "DataBase/DataBaseFiles.h"

#include <algorithm>
#include <sys/stat.h>
#include <tinyxml.h>

void tTransPathSplitter(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

bool loadXmlDocument(TiXmlDocument& document, const std::string& path)
{
    // TinyXML sizes a folder as the largest offset and fails its allocation
    // with an exception, so only regular files reach it.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return document.LoadFile(path.c_str());
}
