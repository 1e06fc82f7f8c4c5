// What the data tree targets share: callbacks that take every report and
// event, and the round trip of a loaded tree through both forms.
#pragma once

#include "data_tree/dt_core.h"

namespace fuzz {

inline void DtOnError(dt_enum_compatible_t, const char*, const char*, size_t, size_t) {}
inline void DtOnValue(dt_type_t, const void*, dt_sad_handler_t*) {}
inline void DtOnMark(dt_sad_handler_t*) {}

inline dt_sad_handler_t DtHandler() { return {DtOnValue, DtOnMark, DtOnMark, DtOnMark, DtOnMark}; }

// Writes the loaded tree in both forms and reads each back; the tree ends
// unloaded.
inline void DtRoundTrip(dt_datatree_d* tree)
{
    char* text = nullptr;
    dt_save_datatree_string(tree, &text, DT_FALSE);
    unsigned char* binary = nullptr;
    size_t binarySize = 0;
    dt_save_datatree_bin(tree, &binary, &binarySize);
    dt_unload_datatree(tree);
    dt_load_datatree_string(tree, text);
    dt_unload_datatree(tree);
    dt_load_datatree_bin(tree, binary, binarySize);
    dt_unload_datatree(tree);
    dt_free(reinterpret_cast<void**>(&text));
    dt_free(reinterpret_cast<void**>(&binary));
}

}  // namespace fuzz
