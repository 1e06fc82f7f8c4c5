#include "Host.h"

#include <malloc.h>
#include <sys/personality.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The title orders some of its work by object address (its UI timers run in
// the order of their objects' addresses), so a run repeats only when its
// objects lie where they lay in the last run: a run on the virtual clock
// starts itself again with the address space laid out without randomisation.
void fixAddressLayout(char** argv)
{
    const int current = personality(0xffffffff);
    if (current != -1 && (current & ADDR_NO_RANDOMIZE))
        return;
    if (current != -1 && personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) != -1) {
        execv("/proc/self/exe", argv);
        personality(static_cast<unsigned long>(current));
    }
    fprintf(stderr, "storybook-host: the address layout cannot be fixed: the run may not repeat\n");
}

} // namespace

int main(int argc, char** argv)
{
    // The GL driver allocates and frees blocks of about a megabyte on every
    // frame. glibc's sliding threshold serves such blocks from the heap once
    // one has been freed, and the heap then fragments: the process grew by a
    // few MiB over a long run while its live heap stayed flat. A fixed
    // threshold keeps them in mappings of their own, returned when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    host::HostOptions options;
    std::string error;
    if (!host::ParseHostOptions(argc, argv, options, error)) {
        if (!error.empty())
            fprintf(stderr, "storybook-host: %s\n", error.c_str());
        fputs(host::kHostUsage, error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    if (!options.realtime)
        fixAddressLayout(argv);
    return host::RunHost(options);
}
