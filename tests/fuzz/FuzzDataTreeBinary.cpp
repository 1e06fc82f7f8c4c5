// The data tree's binary form: the input loads as a tree and through the
// event walk; a tree that loads is written in both forms and each is read
// back.
#include "FuzzSupport.h"

#include "data_tree/dt_core.h"

namespace {

void onError(dt_enum_compatible_t, const char*, const char*, size_t, size_t) {}
void onValue(dt_type_t, const void*, dt_sad_handler_t*) {}
void onMark(dt_sad_handler_t*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    dt_datatree_d* tree = nullptr;
    dt_create_datatree(&tree, onError);

    dt_sad_handler_t handler = {onValue, onMark, onMark, onMark, onMark};
    dt_load_datatree_bin_sad(tree, &handler, data, size);

    if (dt_load_datatree_bin(tree, data, size) == 0) {
        char* text = nullptr;
        dt_save_datatree_string(tree, &text, DT_TRUE);
        unsigned char* binary = nullptr;
        size_t binarySize = 0;
        dt_save_datatree_bin(tree, &binary, &binarySize);
        dt_unload_datatree(tree);
        dt_load_datatree_bin(tree, binary, binarySize);
        dt_unload_datatree(tree);
        dt_load_datatree_string(tree, text);
        dt_free(reinterpret_cast<void**>(&text));
        dt_free(reinterpret_cast<void**>(&binary));
    }
    dt_unload_datatree(tree);
    dt_destroy_datatree(tree);
    return 0;
}
