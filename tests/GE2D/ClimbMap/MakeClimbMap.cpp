// Writes the files that a map's text form describes, beside it, and the
// climb's decor sprite: make_climb_map <path of ClimbMap.txt>
#include "ClimbSpriteWriter.h"
#include "MapFileWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // The exit code is 2 for a wrong call, 1 for a failed read, parse or write, and 0 once the
    // files are written.
    if (argc != 2) {
        fprintf(stderr, "usage: make_climb_map <map description>\n");
        return 2;
    }
    const std::string description = argv[1];
    std::string text, error;
    mapfile::MapDescription map;
    if (!mapfile::readText(description, text) || !mapfile::parseDescription(text, map, &error)) {
        fprintf(stderr, "make_climb_map: %s: %s\n", description.c_str(), error.empty() ? "cannot be read" : error.c_str());
        return 1;
    }
    // maps/ClimbMap.txt gives the folder maps; a bare file name gives the current folder.
    const size_t slash = description.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : description.substr(0, slash);
    auto files = mapfile::describedFiles(map);
    for (auto& sprite : climbsprite::files())
        files[sprite.first] = mapfile::Bytes(sprite.second.begin(), sprite.second.end());
    for (const auto& file : files) {
        const std::string path = folder + "/" + file.first;
        FILE* out = fopen(path.c_str(), "wb");
        // fclose is checked too, because buffered bytes may fail to be written only then. The
        // first failure ends the run, and files written before it stay.
        if (!out || fwrite(file.second.data(), 1, file.second.size(), out) != file.second.size() || fclose(out) != 0) {
            fprintf(stderr, "make_climb_map: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
