/* Data tree: the handler through which the text and binary readers build
 * values, and the checked calls of a caller's handler. */
#include "data_tree/dt_core.h"

#include "data_tree/dt_detail.h"

#include <stdlib.h>
#include <string.h>

void _dt_emit_value(dt_sad_handler_t* h, dt_type_t type, const void* datum)
{
    if (h->on_value)
        h->on_value(type, datum, h);
}

void _dt_emit_begin(dt_sad_handler_t* h, int object)
{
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

typedef struct _dt_build_level_t {
    dt_value_d* container;
    _dt_pair_t* pair; /* the member being read */
    int want_value;   /* the member's key is done */
} _dt_build_level_t;

typedef struct _dt_builder_t {
    dt_sad_handler_t handler; /* first: the handler is the builder */
    dt_value_d* root;
    int top;
    _dt_build_level_t levels[DT_MAX_DEPTH + 1];
} _dt_builder_t;

/* Where the next value goes. */
static dt_value_d* _dt_builder_slot(_dt_builder_t* b)
{
    if (b->top < 0)
        return b->root;
    _dt_build_level_t* l = &b->levels[b->top];
    if (l->container->type == DT_ARRAY)
        return _dt_array_append(&l->container->data.arr);
    if (!l->want_value) {
        l->pair = _dt_object_append(l->container->data.obj);
        return l->pair->key;
    }
    return &l->pair->member->value;
}

/* A value in the current container is complete. */
static void _dt_builder_done(_dt_builder_t* b)
{
    if (b->top < 0)
        return;
    _dt_build_level_t* l = &b->levels[b->top];
    if (l->container->type != DT_OBJECT)
        return;
    if (!l->want_value) {
        _dt_mark_key_readonly(l->pair->key);
        l->want_value = 1;
    } else {
        _dt_object_index(l->container->data.obj, l->pair);
        l->want_value = 0;
    }
}

static void _dt_builder_value(dt_type_t type, const void* datum, dt_sad_handler_t* h)
{
    _dt_builder_t* b = (_dt_builder_t*)h;
    dt_value_d* v = _dt_builder_slot(b);
    if (type == DT_STRING) {
        _dt_value_set_string(v, (const char*)datum, strlen((const char*)datum));
    } else {
        v->type = type;
        if (type != DT_NULL)
            memcpy(v->data.raw, datum, (size_t)_dt_type_width(type));
    }
    _dt_builder_done(b);
}

static void _dt_builder_begin(_dt_builder_t* b, int object)
{
    dt_value_d* v = _dt_builder_slot(b);
    if (object)
        _dt_value_set_object(v);
    else
        _dt_value_set_array(v);
    _dt_build_level_t* l = &b->levels[++b->top];
    l->container = v;
    l->pair = NULL;
    l->want_value = 0;
}

static void _dt_builder_end(dt_sad_handler_t* h)
{
    _dt_builder_t* b = (_dt_builder_t*)h;
    --b->top;
    _dt_builder_done(b);
}

static void _dt_builder_object_begin(dt_sad_handler_t* h)
{
    _dt_builder_begin((_dt_builder_t*)h, 1);
}

static void _dt_builder_array_begin(dt_sad_handler_t* h)
{
    _dt_builder_begin((_dt_builder_t*)h, 0);
}

dt_sad_handler_t* _dt_builder_create(dt_value_d* root)
{
    _dt_builder_t* b = (_dt_builder_t*)dt_malloc(sizeof *b);
    b->handler.on_value = _dt_builder_value;
    b->handler.on_object_begin = _dt_builder_object_begin;
    b->handler.on_object_end = _dt_builder_end;
    b->handler.on_array_begin = _dt_builder_array_begin;
    b->handler.on_array_end = _dt_builder_end;
    b->root = root;
    b->top = -1;
    return &b->handler;
}

void _dt_builder_destroy(dt_sad_handler_t* builder)
{
    free(builder);
}
