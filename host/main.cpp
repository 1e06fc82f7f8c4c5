#include "Host.h"

#include <malloc.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // The GL driver allocates and frees blocks of about a megabyte on every
    // frame. glibc's sliding threshold serves such blocks from the heap once
    // one has been freed, and the heap then fragments: the process grew by a
    // few MiB over a long run while its live heap stayed flat. A fixed
    // threshold keeps them in mappings of their own, returned when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A fixed mmap threshold also fixes the trim threshold at 128 KiB, so the
    // heap's top was handed back and taken again frame after frame (half of
    // a run's CPU went to those brk calls and the TLB flushes they cost the
    // driver's threads). Its top is kept up to a bound instead: 1 MiB keeps
    // nearly all of that gain (512 KiB not), and every larger bound only
    // raised the book's peak resident size.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    host::HostOptions options;
    std::string error;
    if (!host::ParseHostOptions(argc, argv, options, error)) {
        if (!error.empty())
            fprintf(stderr, "storybook-host: %s\n", error.c_str());
        fputs(host::kHostUsage, error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    return host::RunHost(options);
}
