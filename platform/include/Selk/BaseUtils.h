// The platform's helpers for launchers: the system version from a meta file,
// version comparison, file tests, system package requests and the platform
// assertion.
#pragma once
#include <glibmm/ustring.h>

#include <string>
#include <vector>

namespace Quorvel {
namespace Selk {

class BaseUtils {
public:
    // The value of the line "Version=..." of folder + "meta.inf"; "0" (lower
    // than any version) when the file or the line is missing.
    static Glib::ustring ReadVersionFromMeta(const Glib::ustring& folder);
    // Compares dotted version numbers part by part, missing parts as 0 ("2.1"
    // equals "2.1.0") and a part that is not a whole number as 0: negative,
    // 0 or positive as a is lower than, equal to or higher than b.
    static int CompareVersion(const Glib::ustring& a, const Glib::ustring& b);
    // True when path names a regular file.
    static bool FileExists(const Glib::ustring& path);
    // Asks the device to fetch a system package. Off the device the request
    // is printed on standard error and kept in RequestedPackages().
    static bool RequestPackageQvC(const Glib::ustring& package, const Glib::ustring& version);
    static std::vector<std::string>& RequestedPackages();
    // The platform assertion: when the condition fails, prints the message
    // and ends the process.
    static void Assert(bool condition, const Glib::ustring& message);
};

} // namespace Selk
} // namespace Quorvel
