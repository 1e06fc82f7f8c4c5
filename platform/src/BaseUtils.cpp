/*
 * Reads a version out of a folder's meta file, compares dotted versions, and offers small file,
 * package and assertion helpers. Comparison splits both texts into numbers and lets the first
 * differing part decide. A missing version is reported as "0", which ranks equal to or below every
 * other version here. A package request is only logged and appended to one process-wide list that
 * callers can read and change.
 */
#include "Selk/BaseUtils.h"
#include "Selk/RegularFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Quorvel {
namespace Selk {

namespace {

// Dotted parts as numbers; a part that is not a whole number counts as 0.
std::vector<unsigned long> versionParts(const std::string& text)
{
    std::vector<unsigned long> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '.');) {
        unsigned long value = 0;
        // Nine digits at most, so 999999999 still fits a 32-bit unsigned long. An empty part
        // counts as 0: "1..2" gives 1, 0, 2.
        bool number = !part.empty() && part.size() <= 9;
        for (char c : part)
            number = number && c >= '0' && c <= '9';
        if (number)
            value = strtoul(part.c_str(), nullptr, 10);
        parts.push_back(value);
    }
    return parts;
}

} // namespace

// The file name is appended directly, so the folder must end with its separator. The first
// "Version=" line decides, even when its value is empty.
Glib::ustring BaseUtils::ReadVersionFromMeta(const Glib::ustring& folder)
{
    const std::string path = folder.raw() + "meta.inf";
    std::string text;
    const char* why = nullptr;
    if (!ReadRegularFile(path.c_str(), &text, kMaxSettingsFileBytes, &why) && why)
        fprintf(stderr, "BaseUtils: %s: %s\n", path.c_str(), why);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Files with CRLF line ends would otherwise leave a carriage return in the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 8, "Version=") == 0) {
            const std::string value = line.substr(8);
            // A version is ASCII; anything else cannot compare and reads as none.
            for (unsigned char c : value)
                if (c >= 0x80)
                    return "0";
            return value.empty() ? Glib::ustring("0") : Glib::ustring(value);
        }
    }
    return "0";
}

int BaseUtils::CompareVersion(const Glib::ustring& a, const Glib::ustring& b)
{
    const std::vector<unsigned long> left = versionParts(a.raw()), right = versionParts(b.raw());
    for (size_t i = 0; i < left.size() || i < right.size(); ++i) {
        // The shorter version is padded with zeros: "1.2" equals "1.2.0", while "1.10" ranks above
        // "1.9" because 10 > 9.
        const unsigned long l = i < left.size() ? left[i] : 0, r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool BaseUtils::FileExists(const Glib::ustring& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, but a directory or pipe
    // does not.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string>& BaseUtils::RequestedPackages()
{
    static std::vector<std::string> requested;
    return requested;
}

bool BaseUtils::RequestPackageQvC(const Glib::ustring& package, const Glib::ustring& version)
{
    fprintf(stderr, "BaseUtils: package request %s %s\n", package.c_str(), version.c_str());
    RequestedPackages().push_back(package.raw() + " " + version.raw());
    return true;
}

void BaseUtils::Assert(bool condition, const Glib::ustring& message)
{
    if (condition)
        return;
    fprintf(stderr, "BaseUtils: assertion failed: %s\n", message.c_str());
    fflush(stderr);
    abort();
}

} // namespace Selk
} // namespace Quorvel
