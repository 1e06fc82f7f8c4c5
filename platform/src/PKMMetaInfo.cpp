// The title's meta file: "key=value" lines; unknown keys are ignored, and a
// file that lacks one of the three values or has a product id that is not a
// number is invalid.
#include "PKM/MetaInfo.h"
#include "Selk/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <sstream>

namespace PKM {

namespace {
const char kMetaFileName[] = "meta.inf";

bool parseProductId(const std::string& text, unsigned long& out)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    out = strtoul(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}
} // namespace

CMetaInfo::CMetaInfo(const std::string& titlePath)
{
    const std::string path = titlePath + kMetaFileName;
    std::string text;
    const char* why = nullptr;
    if (!ReadRegularFile(path.c_str(), &text, kMaxSettingsFileBytes, &why)) {
        if (why)
            fprintf(stderr, "CMetaInfo: %s: %s\n", path.c_str(), why);
        return;
    }
    std::istringstream file(text);
    bool haveId = false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "ProductId")
            haveId = parseProductId(value, mProductId);
        else if (key == "PartNumber")
            mPartNumber = value;
        else if (key == "PackageVersion")
            mPackageVersion = value;
    }
    mValid = haveId && !mPartNumber.empty() && !mPackageVersion.empty();
}

} // namespace PKM
