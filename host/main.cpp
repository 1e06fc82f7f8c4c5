/*
 * Parses the options and runs the host; a refused parse without a message prints the usage to
 * stdout and exits with 0, otherwise with 2.
 */
#include "Host.h"

#include <cstdio>

int main(int argc, char** argv)
{
    host::SetUpAllocator();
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
