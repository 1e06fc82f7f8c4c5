// The data tree's binary form: the input loads as a tree and through the
// event walk; a tree that loads is written in both forms and each is read
// back.
#include "DataTreeFuzzSupport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    dt_datatree_d* tree = nullptr;
    dt_create_datatree(&tree, fuzz::DtOnError);
    dt_sad_handler_t handler = fuzz::DtHandler();
    dt_load_datatree_bin_sad(tree, &handler, data, size);
    if (dt_load_datatree_bin(tree, data, size) == 0)
        fuzz::DtRoundTrip(tree);
    dt_unload_datatree(tree);
    dt_destroy_datatree(tree);
    return 0;
}
