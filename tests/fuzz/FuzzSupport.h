// What the fuzz targets share: a scratch folder of this process for readers
// that take a path, and quiet traces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Silences trace output once; reports that ask for a break still stop the
// process, so that they show up as crashes.
void Quiet();
// The path of name in this process's scratch folder (made on first use and
// removed at exit; SB_FUZZ_SCRATCH names a folder to use and keep instead).
std::string ScratchPath(const char* name);
// Writes the bytes to name in the scratch folder and returns its path.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);
// Removes a scratch file if it exists.
void RemoveScratch(const char* name);
// Writes a configuration input as "<base>.xml" when it starts like XML (a '<'
// after any blanks), else as "<base>.par" with no XML beside it; the path of
// base, as the configuration reader takes it.
std::string WriteConfigScratch(const char* base, const uint8_t* data, size_t size);

}  // namespace fuzz
