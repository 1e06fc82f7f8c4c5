// Writes the splash image: make_splash_udi <path of bg1.udi>
#include "SplashImage.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_splash_udi <output .udi>\n");
        return 2;
    }
    const fixtures::Bytes bytes = splash::file();
    FILE* out = fopen(argv[1], "wb");
    // If opening failed, fwrite is skipped; a short write counts as failure too.
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        fprintf(stderr, "make_splash_udi: cannot write %s\n", argv[1]);
        return 1;
    }
    // Buffered bytes may reach the disk only now, so closing can fail as well.
    return fclose(out) == 0 ? 0 : 1;
}
