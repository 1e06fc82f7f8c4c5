/*
 * Rewrites path separators in place and passes XML loading on to LoadXmlFile, returning its result
 * unchanged.
 */
#include "DataBase/DataBaseFiles.h"

#include "GEBase/XmlFile.h"

#include <algorithm>
#include <tinyxml.h>

void tTransPathSplitter(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

bool loadXmlDocument(TiXmlDocument& document, const std::string& path)
{
    return LoadXmlFile(document, path.c_str());
}
