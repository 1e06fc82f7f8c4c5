/* Data tree: the checked calls of a caller's event handler. */
#include "data_tree/dt_core.h"

#include "data_tree/dt_detail.h"


/* Callbacks are optional: an event whose pointer is null is skipped. */
void _dt_emit_value(dt_sad_handler_t* h, dt_type_t type, const void* datum)
{
    if (h->on_value)
        h->on_value(type, datum, h);
}

void _dt_emit_begin(dt_sad_handler_t* h, int object)
{
    /* The flag picks the object or the array callback, so a container's begin and end need the
       same one. */
    void (*fn)(dt_sad_handler_t*) = object ? h->on_object_begin : h->on_array_begin;
    if (fn)
        fn(h);
}

void _dt_emit_end(dt_sad_handler_t* h, int object)
{
    void (*fn)(dt_sad_handler_t*) = object ? h->on_object_end : h->on_array_end;
    if (fn)
        fn(h);
}
