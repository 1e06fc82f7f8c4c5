// Scratch folders for tests that write files: made under /tmp with a name of
// their own and removed with everything in them, so repeated runs leave
// nothing behind.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace scratch {

// A test without its folder would write beside other files: it stops here.
inline std::string makeFolder(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) {
        perror("scratch folder");
        abort();
    }
    return made;
}

inline void removeFolder(const std::string& path)
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

// A folder that lives as long as the object.
class ScratchDir {
public:
    explicit ScratchDir(const char* prefix = "sbtest") : mPath(makeFolder(prefix)) {}
    ~ScratchDir() { removeFolder(mPath); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return mPath; }
    std::string path(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// A folder kept until the test process exits (for helpers that hand out a
// path, such as a title folder a test runs on).
inline std::string makeFolderUntilExit(const char* prefix)
{
    struct Made {
        std::vector<std::string> paths;
        ~Made()
        {
            for (const std::string& path : paths)
                removeFolder(path);
        }
    };
    static Made made;
    made.paths.push_back(makeFolder(prefix));
    return made.paths.back();
}

} // namespace scratch
