/* Data tree: JSON-like value trees behind a flat C interface. Fifteen value
 * types; objects keep their members in insertion order and index them by key;
 * a value added to a container is moved in and the caller's value becomes
 * null. Text form ("jexon"), binary form ("jebin") and event-style loaders. */
#ifndef DT_CORE_H
#define DT_CORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum dt_type_t {
    DT_NULL = 0,
    DT_BOOL = 1,
    DT_BYTE = 2,
    DT_UBYTE = 3,
    DT_SHORT = 4,
    DT_USHORT = 5,
    DT_INT = 6,
    DT_UINT = 7,
    DT_LONG = 8,
    DT_ULONG = 9,
    DT_SINGLE = 10,
    DT_DOUBLE = 11,
    DT_STRING = 12,
    DT_OBJECT = 13,
    DT_ARRAY = 14,
    DT_TYPE_COUNT = 15 /* codes from here on are invalid */
} dt_type_t;

typedef enum dt_status_t {
    DT_OK = 0,
    DT_LOAD_FAILED = 1,
    DT_UNPARSED_LEFT = 2,
    DT_LBRACE_EXPECTED = 3,
    DT_RBRACE_EXPECTED = 4,
    DT_LBRACKET_EXPECTED = 5,
    DT_RBRACKET_EXPECTED = 6,
    DT_COLON_EXPECTED = 7,
    DT_TOO_MANY_COMMAS = 8,
    DT_VALUE_EXPECTED = 9,
    DT_KEY_EXISTS = 10,
    DT_KEY_NOT_FOUND = 11,
    DT_INDEX_OUT_OF_RANGE = 12,
    DT_TYPE_MISMATCH = 13,
    DT_READONLY = 14,
    DT_STATUS_COUNT = 15
} dt_status_t;

typedef int dt_bool_t;
typedef unsigned int dt_enum_compatible_t;
#define DT_TRUE 1
#define DT_FALSE 0

/* The messages of the statuses, indexed by status. */
extern const char* const _DT_STATUS_MSG[DT_STATUS_COUNT];

struct _dt_value_t;
struct _dt_string_t;

/* An array: its elements, with a header of the library's own right before
 * them (count, capacity, read-only mark); null for an empty array that holds
 * no storage. */
typedef struct _dt_array_t {
    struct _dt_value_t* elems;
} dt_array_d;

typedef struct _dt_object_t dt_object_d;

/* One value: its type and its payload. Numbers sit in the first payload bytes,
 * little-endian; the other payload bytes are always zero. A short string
 * fills the bytes after the type word with its characters. */
typedef struct _dt_value_t {
    uint32_t type;
    union {
        double f64;
        float f32;
        int32_t i32;
        uint32_t u32;
        int16_t i16;
        uint16_t u16;
        uint8_t u8;
        unsigned char raw[8];
        struct _dt_string_t* str;
        dt_object_d* obj;
        dt_array_d arr;
    } data;
} dt_value_d;

typedef struct _dt_datatree_detail_t dt_datatree_d;

/* The handle of no tree at all: values created with it belong to no tree, and
 * the text writer then writes compact. */
#define DT_NO_TREE ((dt_datatree_d*)~(uintptr_t)0)

/* Deepest nesting of containers the readers accept (the root counts as one),
 * so that damaged or hostile input gives an error instead of a stack
 * overflow; a writer that means its output to be read keeps within it. */
enum { DT_MAX_DEPTH = 512 };

/* Parse errors: status, message, excerpt before the error, row (from 1) and
 * column (from 0). Damaged binary input comes as DT_LOAD_FAILED with the
 * byte offset as column and row 0. */
typedef void (*dt_parse_error_fn)(dt_enum_compatible_t status, const char* message, const char* excerpt,
                                  size_t row, size_t column);
/* Extra separator test of the text reader: non-zero ends a bare token. */
typedef int (*dt_separator_fn)(unsigned char c);

typedef void (*dt_array_elem_fn)(dt_datatree_d* tree, dt_array_d* array, dt_value_d* elem, size_t index);
typedef void (*dt_object_member_fn)(dt_datatree_d* tree, dt_object_d* object, dt_value_d* key, dt_value_d* value,
                                    size_t position);

/* Tree handle. */
int dt_create_datatree(dt_datatree_d** tree, dt_parse_error_fn on_error);
void dt_unload_datatree(dt_datatree_d* tree);
/* The root must already be null (unloaded). */
void dt_destroy_datatree(dt_datatree_d* tree);
dt_value_d* dt_root_value(dt_datatree_d* tree);
dt_object_d* dt_root_as_object(dt_datatree_d* tree);
void* dt_set_datatree_userdata(dt_datatree_d* tree, void* userdata);
void* dt_get_datatree_userdata(dt_datatree_d* tree);

/* A new heap value in *out. With a format: the printed text is parsed as one
 * value; returns the characters consumed (the value and the blanks and
 * comments after it), or 0 after reporting a parse error. With a null format
 * the arguments are a type code and a datum (int for bool and the integer
 * types up to 32 bits, double for single and double, const char* for a
 * string); returns 1, or 0 for a refused type code. *out is set in every case
 * and released with dt_destroy_value. */
int dt_create_value(dt_datatree_d* tree, dt_value_d** out, dt_parse_error_fn on_error, const char* format, ...);
/* The text form of one value with the caller's separator test; a null text
 * gives a null value and 1. */
int dt_create_value_ex(dt_datatree_d* tree, dt_value_d** out, dt_separator_fn is_separator, dt_parse_error_fn on_error,
                       const char* text);
void dt_destroy_value(dt_datatree_d* tree, dt_value_d* value);

dt_type_t dt_value_type(const dt_value_d* value);
/* The payload: a number's bytes, a string's zero-terminated characters, the
 * object or the array. A short string's characters are in the value itself:
 * like a pointer to the value, they hold until the value moves. */
void* dt_value_data(dt_value_d* value);
int dt_value_data_length(const dt_value_d* value);
/* Copies the payload converted to a wider type; DT_TYPE_MISMATCH otherwise. */
dt_status_t dt_value_data_as(void* out, const dt_value_d* value, dt_type_t type);
void dt_value_mem_move(dt_value_d* dst, const dt_value_d* src);
void dt_value_mem_swap(dt_value_d* a, dt_value_d* b);
void dt_clone_value(dt_datatree_d* tree, const dt_value_d* src, dt_value_d* dst);
int dt_value_compare(const dt_value_d* lhs, const dt_value_d* rhs, dt_bool_t strict);
const char* dt_status_message(dt_status_t status);
unsigned int dt_ver(void);
unsigned int dt_bver(void);
int dt_allocated(void);

/* Arrays. */
void dt_array_elem_count(dt_datatree_d* tree, const dt_array_d* array, size_t* count);
void dt_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d** elem);
void dt_foreach_array_elem(dt_datatree_d* tree, dt_array_d* array, dt_array_elem_fn fn);
dt_status_t dt_insert_array_elem(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* value);
dt_status_t dt_add_array_elem(dt_datatree_d* tree, dt_array_d* array, dt_value_d* value, size_t* index);
dt_status_t dt_udpate_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* value);
dt_status_t dt_remove_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* out);
dt_status_t dt_delete_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index);
dt_status_t dt_clear_array_elem(dt_datatree_d* tree, dt_array_d* array);

/* Objects. A member's key and value sit in the object's member array, as an
 * array's elements do: pointers to them hold until the object is edited. */
void dt_object_member_count(dt_datatree_d* tree, const dt_object_d* object, size_t* count);
void dt_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d** key, dt_value_d** value);
/* The member's value and position, or null and (size_t)-1. */
void dt_find_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, const dt_value_d* key, dt_value_d** value,
                                  size_t* index);
void dt_foreach_object_member(dt_datatree_d* tree, dt_object_d* object, dt_object_member_fn fn);
dt_status_t dt_insert_object_member(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* key,
                                    dt_value_d* value);
dt_status_t dt_add_object_member(dt_datatree_d* tree, dt_object_d* object, dt_value_d* key, dt_value_d* value,
                                 size_t* index);
dt_status_t dt_update_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* value);
dt_status_t dt_update_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, const dt_value_d* key,
                                           dt_value_d* value);
/* The member's key and value are moved into *key (whose old content is
 * destroyed) and *value (overwritten). */
dt_status_t dt_remove_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* key,
                                       dt_value_d* value);
dt_status_t dt_remove_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, dt_value_d* key,
                                           dt_value_d* value);
dt_status_t dt_delete_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index);
dt_status_t dt_delete_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, const dt_value_d* key);
dt_status_t dt_clear_object_member(dt_datatree_d* tree, dt_object_d* object);

/* Memory of the library and of the buffers it hands out. */
void* dt_malloc(size_t size);
void* dt_realloc(void** p, size_t size);
void dt_free(void** p);
void dt_memcpy(void* dst, const void* src, size_t size);
void dt_memclr(void* p, size_t size);
int dt_memcmp(const void* a, const void* b, size_t size);
void dt_memswap(void* a, void* b, size_t size);

/* Text form. Loads return 0, or 1 after reporting the status to the tree's
 * parse-error callback; a file that cannot be opened gives 1 with no report. */
int dt_load_datatree_string(dt_datatree_d* tree, const char* text);
int dt_load_datatree_file(dt_datatree_d* tree, const char* path);
/* *text must be null; the new text is released with dt_free. */
void dt_save_datatree_string(dt_datatree_d* tree, char** text, dt_bool_t compact);
void dt_format_value(dt_datatree_d* tree, const dt_value_d* value, char** text, dt_bool_t compact);
/* Writes the text and its terminating zero byte; 0, or 1 when the file cannot
 * be written. */
int dt_save_datatree_file(dt_datatree_d* tree, const char* path, dt_bool_t compact);

/* Binary form. *buffer must be null; the new buffer is released with dt_free
 * and *size grows by its length (callers pass 0). */
void dt_save_datatree_bin(dt_datatree_d* tree, unsigned char** buffer, size_t* size);
/* Rebuilds the tree from the first length bytes of the buffer; 0, or
 * DT_LOAD_FAILED for damaged input, which leaves the tree empty. */
int dt_load_datatree_bin(dt_datatree_d* tree, const void* buffer, size_t length);

/* Event-style loaders: each value is reported to the handler instead of being
 * built; the tree is unloaded and only lends its reader and callback. */
typedef struct dt_sad_handler_t dt_sad_handler_t;
struct dt_sad_handler_t {
    /* Every scalar, keys included; the datum is valid during the call only. */
    void (*on_value)(dt_type_t type, const void* datum, dt_sad_handler_t* handler);
    void (*on_object_begin)(dt_sad_handler_t* handler);
    void (*on_object_end)(dt_sad_handler_t* handler);
    void (*on_array_begin)(dt_sad_handler_t* handler);
    void (*on_array_end)(dt_sad_handler_t* handler);
};

int dt_load_datatree_string_sad(dt_datatree_d* tree, dt_sad_handler_t* handler, const char* text);
int dt_load_datatree_file_sad(dt_datatree_d* tree, dt_sad_handler_t* handler, const char* path);
/* Damaged input ends the walk with DT_LOAD_FAILED. */
int dt_load_datatree_bin_sad(dt_datatree_d* tree, dt_sad_handler_t* handler, const void* buffer, size_t length);

#ifdef __cplusplus
}
#endif

#endif
