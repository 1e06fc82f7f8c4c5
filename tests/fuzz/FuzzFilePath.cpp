// Content file names as File folds and checks them before it opens one, while
// a title runs in /fuzz-title: a name that passes, as the C string that
// open() is given, stays inside the folder it is resolved in (the title's
// folder) at every step when relative, and ends in the title's folder when
// absolute.
#include "FuzzSupport.h"

#include "GEBase/File.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The folders a name walks through, as the kernel walks them without links;
// false when a relative name's ".." leaves its start (at the top of an
// absolute name ".." stays at the top).
bool walk(const std::string& name, std::vector<std::string>* folders)
{
    const bool absolute = !name.empty() && name[0] == '/';
    size_t start = absolute ? 1 : 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (folders->empty() && !absolute)
                return false;
            if (!folders->empty())
                folders->pop_back();
        } else if (!part.empty() && part != ".") {
            folders->push_back(part);
        }
        start = end + 1;
    }
    return true;
}

bool staysInside(const std::string& name)
{
    std::vector<std::string> folders;
    return walk(name, &folders);
}

// True when an absolute name ends in /fuzz-title.
bool endsInTitle(const std::string& name)
{
    std::vector<std::string> folders;
    return walk(name, &folders) && !folders.empty() && folders[0] == "fuzz-title";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    static const bool titleRuns = (File::setRootPath("/fuzz-title"), true);
    (void)titleRuns;
    const std::string name(reinterpret_cast<const char*>(data), size);
    std::string path = name;
    const bool passed = File::checkFilePath(path, File::kCheckAll);
    // Folding only takes text away.
    if (path.size() > name.size())
        abort();
    const std::string opened = path.c_str();
    if (passed && !opened.empty() && opened[0] != '/' && !staysInside(opened))
        abort();
    if (passed && !opened.empty() && opened[0] == '/' && !endsInTitle(opened))
        abort();
    return 0;
}
