// The data tree's text form: the input, as a C string, loads as a tree and
// through the event walk; a tree that loads is written in both forms and each
// is read back.
#include "DataTreeFuzzSupport.h"
#include "FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    dt_datatree_d* tree = nullptr;
    dt_create_datatree(&tree, fuzz::DtOnError);
    dt_sad_handler_t handler = fuzz::DtHandler();
    dt_load_datatree_string_sad(tree, &handler, text.c_str());
    if (dt_load_datatree_string(tree, text.c_str()) == 0)
        fuzz::DtRoundTrip(tree);
    dt_unload_datatree(tree);
    dt_destroy_datatree(tree);
    return 0;
}
