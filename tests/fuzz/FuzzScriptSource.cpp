// Script sources (named blocks "name : { body }"): the input loads as a
// source, and every block it holds is found again by its name.
#include "FuzzSupport.h"

#include "GEBase/xpl/xplext_file.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("source.txt", data, size);
    xplext_source_t* source = xplext_load_source(path.c_str());
    for (unsigned i = 0; source && i < source->count; ++i) {
        const char* name = source->blocks[i].name;
        const std::string word(name, strcspn(name, " \t\r\n,:'\""));
        xplext_find_source(source, word.c_str());
    }
    xplext_find_source(source, "main");
    xplext_unload_source(source);
    return 0;
}
