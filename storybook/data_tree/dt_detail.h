/* Inner records of the data tree and the helpers its text form, binary form
 * and query language share. Not for users of the library. */
#ifndef DT_DETAIL_H
#define DT_DETAIL_H

#include <stdarg.h>

#include "GEBase/xpl/xpl.h"
#include "data_tree/dt_core.h"
#include "data_tree/dt_rbtree.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DT_COUNT_MASK 0x7fffffffu
#define DT_READONLY_MARK 0x80000000u

/* Deepest nesting the readers accept, so that damaged or hostile input gives
 * an error instead of a stack overflow. */
enum { DT_MAX_DEPTH = 512 };

typedef struct _dt_string_t {
    char* chars;       /* zero-terminated */
    uint32_t capacity; /* bytes, in steps of 16 beyond length + 1 */
    uint32_t length;   /* bytes without the terminator */
} _dt_string_t;

typedef struct _dt_indexed_value_t {
    uint32_t position; /* index in the member array */
    dt_value_d value;
} _dt_indexed_value_t;

typedef struct _dt_pair_t {
    dt_value_d* key;
    _dt_indexed_value_t* member;
} _dt_pair_t;

struct _dt_object_t {
    _dt_pair_t* members;
    uint32_t capacity; /* in steps of 16 beyond the count */
    uint32_t count;    /* bits 0-30 members, bit 31 read-only mark */
    dt_rbtree_t* index; /* key value -> member record; owns neither */
};

struct _dt_datatree_detail_t {
    dt_value_d root; /* first: the handle is also the root's address */
    xpl_context_t xpl;
    void* userdata;
    dt_parse_error_fn on_error;
};

/* Destroys the content; the value is null afterwards. */
void _dt_value_clear(dt_value_d* value);
void _dt_value_set_string(dt_value_d* value, const char* chars, size_t length);
void _dt_value_set_object(dt_value_d* value);
void _dt_value_set_array(dt_value_d* value);
/* Appends a member with a null key and value, not yet in the key index. */
_dt_pair_t* _dt_object_append(dt_object_d* object);
/* Enters the member's key into the key index. */
void _dt_object_index(dt_object_d* object, const _dt_pair_t* pair);
/* Appends a null element and returns it. */
dt_value_d* _dt_array_append(dt_array_d* array);
/* Readers mark keys that are objects or arrays read-only. */
void _dt_mark_key_readonly(dt_value_d* key);

/* The text form's separator test (blanks, ',', ':', quotes, ()<>[]{}). */
int _dt_is_separator_char(unsigned char c);
int _dt_xpl_is_rsolidus(unsigned char c);
int _dt_xpl_need_escape(unsigned char c);
int _dt_xpl_parse_escape(char** out, const char** in);
/* Opens a reader context of the text form on the tree. */
void _dt_open_reader(xpl_context_t* ctx, dt_datatree_d* tree, dt_separator_fn is_separator);
/* Reports a status at the reader's cursor: row, column and excerpt. */
void _dt_on_error(const xpl_context_t* ctx, const char* const* messages, int status, dt_parse_error_fn on_error);
void _dt_on_parse_error(dt_datatree_d* tree, int status);
/* Makes v from a type code and its promoted datum (dt_create_value with a
 * null format); 0 for a refused code. */
int _dt_create_typed_value(dt_value_d* v, va_list ap);
/* Payload bytes of a scalar type (0 for null), -1 for the others. */
int _dt_type_width(uint32_t type);
/* Calls of a caller's handler; a missing callback is skipped. */
void _dt_emit_value(dt_sad_handler_t* h, dt_type_t type, const void* datum);
void _dt_emit_begin(dt_sad_handler_t* h, int object);
void _dt_emit_end(dt_sad_handler_t* h, int object);
/* A handler that builds the reported values into *root (which is null):
 * keys that are objects or arrays are marked read-only, members are indexed
 * once their value is complete. */
dt_sad_handler_t* _dt_builder_create(dt_value_d* root);
void _dt_builder_destroy(dt_sad_handler_t* builder);

#ifdef __cplusplus
}
#endif

#endif
