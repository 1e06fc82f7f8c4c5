// The system version read from a folder's "meta.inf" and compared with the
// launcher's minimum, both ways.
// Sample seeds: lib/meta.inf
#include "FuzzSupport.h"

#include "Selk/BaseUtils.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("meta.inf", data, size);
    const std::string folder = path.substr(0, path.size() - std::string("meta.inf").size());
    const Glib::ustring version = Quorvel::Selk::BaseUtils::ReadVersionFromMeta(folder);
    const int forth = Quorvel::Selk::BaseUtils::CompareVersion(version, "2.1.3");
    const int back = Quorvel::Selk::BaseUtils::CompareVersion("2.1.3", version);
    // The comparison is antisymmetric and a version equals itself.
    if ((forth > 0) != (back < 0) || (forth == 0) != (back == 0) ||
        Quorvel::Selk::BaseUtils::CompareVersion(version, version) != 0)
        abort();
    return 0;
}
