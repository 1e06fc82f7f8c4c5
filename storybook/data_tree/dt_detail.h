/* Inner records of the data tree and the helpers its text form, binary form
 * and query language share. Not for users of the library. */
#ifndef DT_DETAIL_H
#define DT_DETAIL_H

#include <stdarg.h>
#include <stddef.h>
#include <string.h>

#include "GEBase/xpl/xpl.h"
#include "data_tree/dt_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__SANITIZE_ADDRESS__)
#define DT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DT_ASAN 1
#endif
#endif

#define DT_COUNT_MASK 0x7fffffffu
#define DT_READONLY_MARK 0x80000000u

/* The blocks of one loaded tree: the readers take every string, container
 * and member record of the tree from them, and unloading frees the blocks
 * whole (into a small pool of the process that the next tree's blocks come
 * from while another tree holds blocks). A piece in the blocks is never freed or
 * grown on its own: a container that grows moves its array to the heap, and
 * a value taken out of a tree is copied to the heap first (_dt_value_detach),
 * so that it outlives the blocks. */
typedef struct _dt_block_t _dt_block_t;
typedef struct _dt_blocks_t {
    _dt_block_t* first; /* in use, the current one first */
    _dt_block_t* spare; /* kept from the last content for the next load */
    char* cursor;
    char* end;
    size_t next_size;
    /* An object in the blocks was edited, or had its key index built, since
     * the load: the unload walks the tree to free what the heap holds.
     * Otherwise (and when no raw value write or edit of an array in blocks
     * happened anywhere since the load) the blocks are all there is. */
    int edited;
    unsigned raw_writes; /* _dt_raw_writes() at the load */
    int holder;          /* counted among the pool's holders */
} _dt_blocks_t;

/* Counts the raw value writes (clone into, move, swap) and the edits of
 * arrays in blocks of the process: they may put heap pieces into any tree.
 * An array's header has no room to name its tree, so that an edit of one
 * makes every tree loaded before it walk at its unload. */
unsigned _dt_raw_writes(void);

/* A piece of size bytes, 8-aligned: the readers' every allocation. The
 * cursor may stand anywhere after a string's piece. */
void* _dt_blocks_alloc(_dt_blocks_t* blocks, size_t size);
static inline void* _dt_blocks_take(_dt_blocks_t* blocks, size_t size)
{
    char* at = (char*)(((uintptr_t)blocks->cursor + 7) & ~(uintptr_t)7);
    if ((size_t)(blocks->end - at) >= size) {
        blocks->cursor = at + size;
        return at;
    }
    return _dt_blocks_alloc(blocks, size);
}
/* A piece of size bytes, unaligned: a string's. */
static inline void* _dt_blocks_take_chars(_dt_blocks_t* blocks, size_t size)
{
    if ((size_t)(blocks->end - blocks->cursor) >= size) {
        void* p = blocks->cursor;
        blocks->cursor += size;
        return p;
    }
    return _dt_blocks_alloc(blocks, size);
}
void _dt_blocks_free(_dt_blocks_t* blocks);
/* The bytes of freed blocks the process's pool keeps. */
size_t _dt_pool_bytes(void);
/* Makes every block spare: a load into a loaded tree reuses its memory
 * without a round through the pool. */
void _dt_blocks_recycle(_dt_blocks_t* blocks);
/* dt_unload_datatree for a load that follows at once: the blocks stay. */
void _dt_unload_for_load(dt_datatree_d* tree);

/* An array keeps its count and marks in its value, in the word after the
 * type word (the room the payload's alignment leaves), as the array inside
 * the value: bits 0-29 the elements, DT_ARRAY_IN_BLOCKS when the elements
 * are in a tree's blocks (exactly count of them, nothing before them), and
 * bit 31 the read-only mark. Elements on the heap follow a header that holds
 * their capacity. An array handle is always the array inside its value. */
#define DT_ARRAY_COUNT_MASK 0x3fffffffu
#define DT_ARRAY_IN_BLOCKS 0x40000000u

typedef struct _dt_array_store_t {
    uint32_t capacity; /* elements the heap piece holds */
    uint32_t reserved;
} _dt_array_store_t;

typedef char _dt_array_word_is_before_the_payload[offsetof(dt_value_d, data) == 2 * sizeof(uint32_t) ? 1 : -1];

/* The word of the array's value that holds its count and marks. */
static inline uint32_t* _dt_array_word(dt_array_d* a)
{
    return (uint32_t*)((char*)a - sizeof(uint32_t));
}

static inline uint32_t _dt_array_word_of(const dt_array_d* a)
{
    uint32_t word;
    memcpy(&word, (const char*)a - sizeof word, sizeof word);
    return word;
}

static inline uint32_t _dt_array_count(const dt_array_d* a)
{
    return _dt_array_word_of(a) & DT_ARRAY_COUNT_MASK;
}

/* The header of an array whose elements are on the heap. */
static inline _dt_array_store_t* _dt_array_store(const dt_array_d* a)
{
    return (_dt_array_store_t*)a->elems - 1;
}

/* A string of at most DT_INLINE_MAX characters, none of them zero, lives in
 * its value: the characters from the byte after the type word, zeros after
 * them, and in the value's last byte DT_INLINE_MAX - length (for the longest,
 * that zero is its terminator). A value keeps its strings as the JSON DOMs
 * do, so that the commonest ones (keys, names) cost no piece of memory and no
 * pointer to follow; a pointer to one moves with its value. Any other string
 * is a piece of its characters and a zero, unaligned, that the value points
 * to; the word after the type word then holds a zero first byte (which tells
 * the two apart), the mark DT_PIECE_HEAP of one heap piece (else it is in
 * the tree's blocks), and from bit 9 the length, up to DT_PIECE_LONG, from
 * which on the rest of it is counted. */
enum { DT_INLINE_MAX = 11 };

#define DT_PIECE_HEAP 0x100u
#define DT_PIECE_LONG 0x7fffffu

static inline int _dt_str_inline(const dt_value_d* v)
{
    return ((const unsigned char*)v)[4] != 0;
}

/* The word after a piece's type word. */
static inline uint32_t _dt_piece_word(const dt_value_d* v)
{
    uint32_t word;
    memcpy(&word, (const unsigned char*)v + 4, sizeof word);
    return word;
}

static inline int _dt_piece_on_heap(const dt_value_d* v)
{
    return !_dt_str_inline(v) && (_dt_piece_word(v) & DT_PIECE_HEAP);
}

/* The characters of a string value, zero-terminated. */
static inline char* _dt_str_chars(const dt_value_d* v)
{
    return _dt_str_inline(v) ? (char*)v + 4 : (char*)v->data.str;
}

static inline uint32_t _dt_str_length(const dt_value_d* v)
{
    if (_dt_str_inline(v))
        return (uint32_t)(DT_INLINE_MAX - ((const unsigned char*)v)[15]);
    const uint32_t n = _dt_piece_word(v) >> 9;
    return n < DT_PIECE_LONG ? n : n + (uint32_t)strlen((const char*)v->data.str + n);
}

/* Makes value the string of the n characters (1 to DT_INLINE_MAX, none
 * zero) at chars, in the value. */
static inline void _dt_put_inline_string(dt_value_d* value, const char* chars, size_t n)
{
    unsigned char bytes[sizeof(dt_value_d)] = {0};
    const uint32_t type = DT_STRING;
    memcpy(bytes, &type, sizeof type);
    memcpy(bytes + 4, chars, n);
    bytes[15] = (unsigned char)(DT_INLINE_MAX - n);
    memcpy(value, bytes, sizeof bytes);
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
/* The two words of the value of a string of n characters (1 to
 * DT_INLINE_MAX, none zero) read as the word first and the word next after
 * it: the bytes past the characters are masked off without a branch on the
 * length. */
static inline void _dt_inline_string_words(uint64_t first, uint64_t next, size_t n, uint64_t words[2])
{
    static const uint64_t kKeep[DT_INLINE_MAX + 1][2] = {
        {0, 0}, {0xff, 0}, {0xffff, 0}, {0xffffff, 0}, {0xffffffff, 0}, {0xffffffffff, 0},
        {0xffffffffffff, 0}, {0xffffffffffffff, 0}, {~0ull, 0}, {~0ull, 0xff}, {~0ull, 0xffff},
        {~0ull, 0xffffff},
    };
    first &= kKeep[n][0];
    next &= kKeep[n][1];
    words[0] = DT_STRING | first << 32;
    words[1] = first >> 32 | next << 32 | (uint64_t)(DT_INLINE_MAX - n) << 56;
}
#endif

/* The first word of the value of a piece of length characters. */
static inline uint64_t _dt_piece_head(size_t length, int heap)
{
    const uint64_t n = length < DT_PIECE_LONG ? length : DT_PIECE_LONG;
    return DT_STRING | (n << 9 | (heap ? DT_PIECE_HEAP : 0)) << 32;
}

/* Makes value the string of the piece at chars of length characters. */
static inline void _dt_put_string_piece(dt_value_d* value, char* chars, size_t length, int heap)
{
    const uint64_t head = _dt_piece_head(length, heap);
    memcpy(value, &head, sizeof head);
    value->data.str = (struct _dt_string_t*)chars;
}

/* A member: key and value side by side in the object's member array. */
typedef struct _dt_member_t {
    dt_value_d key;
    dt_value_d value;
} _dt_member_t;

/* The marks beside an object's capacity: the record is in the tree's
 * blocks; its members follow it there; its blocks were told of an edit
 * (after which the record holds the key index in their place); the record is
 * short, its members in the blocks taking the place of its third field. */
#define DT_OBJECT_IN_BLOCKS 0x80000000u
#define DT_MEMBERS_IN_BLOCKS 0x40000000u
#define DT_OBJECT_TOLD 0x20000000u
#define DT_OBJECT_SHORT 0x10000000u
#define DT_CAPACITY_MASK 0x0fffffffu

/* An object's members on the heap: the key index, then the members. */
typedef struct _dt_member_store_t {
    uint32_t* index;
} _dt_member_store_t;

/* An object's record, of which a loaded tree has one an object. The key
 * index, where there is one, is on the heap: the mask of the slots first,
 * then mask + 1 slots of an open-addressed table of member positions + 1
 * (0: empty slot). Built at the first look-up by key, null before and after
 * edits that move members.
 * The readers give an object of a few members a short record, the count and
 * the capacity, its members right after them in the blocks: such an object
 * is searched member by member and has no key index, and tells of its edits
 * as an array does (_dt_raw_writes). Once its members leave the blocks, the
 * room of the first one, where the third field would be, holds their
 * storage. */
struct _dt_object_t {
    uint32_t count;    /* bits 0-30 members, bit 31 read-only mark */
    uint32_t capacity; /* bits 0-27 members the storage holds, and the marks */
    union {
        /* Members in the blocks, not DT_OBJECT_TOLD: the blocks, which the
         * object's first edit or key index marks edited. */
        _dt_blocks_t* blocks;
        /* Members in the blocks, DT_OBJECT_TOLD: the key index. */
        uint32_t* index;
        /* Members on the heap: their storage, or null while there is none. */
        _dt_member_store_t* store;
    } u;
};

/* The most members an object the readers make has a short record for. */
enum { DT_SHORT_OBJECT_MAX = 8 };

static inline _dt_member_t* _dt_object_members(const dt_object_d* o)
{
    if (o->capacity & DT_MEMBERS_IN_BLOCKS)
        return (o->capacity & DT_OBJECT_SHORT) ? (_dt_member_t*)&o->u : (_dt_member_t*)(o + 1);
    return o->u.store ? (_dt_member_t*)(o->u.store + 1) : NULL;
}

struct _dt_datatree_detail_t {
    dt_value_d root; /* first: the handle is also the root's address */
    xpl_context_t xpl;
    void* userdata;
    dt_parse_error_fn on_error;
    _dt_blocks_t blocks;
};

/* Destroys the content; the value is null afterwards. Pieces in a tree's
 * blocks are left to the blocks. */
void _dt_value_clear(dt_value_d* value);
/* dt_clone_value into a value of the caller's own (no tree's slot). */
void _dt_value_clone(const dt_value_d* src, dt_value_d* dst);
/* Copies every piece of the value that is in a tree's blocks to the heap. */
void _dt_value_detach(dt_value_d* value);
void _dt_value_set_string(dt_value_d* value, const char* chars, size_t length);
/* Readers' constructors: with blocks, the pieces come from them; without,
 * from the heap. The string is not cleared first; its length characters
 * hold no zero. */
static inline void _dt_make_string(_dt_blocks_t* blocks, dt_value_d* value, const char* chars, size_t length)
{
    if (!blocks) {
        _dt_value_set_string(value, chars, length);
        return;
    }
    if (length - 1 < DT_INLINE_MAX) {
        _dt_put_inline_string(value, chars, length);
        return;
    }
    char* to = (char*)_dt_blocks_take_chars(blocks, length + 1);
    memcpy(to, chars, length);
    to[length] = 0;
    _dt_put_string_piece(value, to, length, 0);
}
/* A container of the readers in the blocks: the object's record and its
 * count members in one piece, or the array's count elements, the items left
 * unwritten. */
static inline dt_object_d* _dt_make_block_object(_dt_blocks_t* blocks, dt_value_d* value, uint32_t count)
{
    /* A count past the capacity bits only makes the first growth copy the
     * members off the blocks, as any growth does. */
    uint32_t marks = DT_OBJECT_IN_BLOCKS | DT_MEMBERS_IN_BLOCKS;
    size_t record = sizeof(dt_object_d);
    if (count - 1 < DT_SHORT_OBJECT_MAX) {
        marks |= DT_OBJECT_SHORT;
        record = offsetof(dt_object_d, u);
    }
    dt_object_d* o = (dt_object_d*)_dt_blocks_take(blocks, record + (size_t)count * sizeof(_dt_member_t));
    o->count = count;
    o->capacity = (count & DT_CAPACITY_MASK) | marks;
    if (!(marks & DT_OBJECT_SHORT))
        o->u.blocks = blocks;
    value->type = DT_OBJECT;
    value->data.obj = o;
    return o;
}
/* Makes value the array of the count elements at elems: in the blocks, or
 * after a heap header (null blocks), or none (null elems). */
static inline void _dt_array_start(dt_value_d* value, dt_value_d* elems, _dt_blocks_t* blocks, uint32_t count)
{
    const uint32_t word = count | (blocks && elems ? DT_ARRAY_IN_BLOCKS : 0);
    memset(value, 0, sizeof *value);
    value->type = DT_ARRAY;
    memcpy((char*)value + sizeof value->type, &word, sizeof word);
    value->data.arr.elems = elems;
}
/* Stops, as out of memory: more elements than an array counts. */
void _dt_array_too_long(size_t count);
static inline void _dt_make_block_array(_dt_blocks_t* blocks, dt_value_d* value, uint32_t count)
{
    if (count > DT_ARRAY_COUNT_MASK)
        _dt_array_too_long(count);
    dt_value_d* elems = count ? (dt_value_d*)_dt_blocks_take(blocks, (size_t)count * sizeof(dt_value_d)) : NULL;
    _dt_array_start(value, elems, blocks, count);
}
/* The place of the first marked byte (high bit set) of two words read
 * little-endian, one of which has a mark: the word is selected rather than
 * branched on, since which one holds the mark is as random as the lengths
 * of the strings being read. */
static inline unsigned _dt_first_marked_byte(uint64_t first, uint64_t second)
{
    const uint64_t in_second = first == 0;
    const uint64_t hit = first | (second & ((uint64_t)0 - in_second));
    return (unsigned)(8 * in_second) + ((unsigned)__builtin_ctzll(hit) >> 3);
}
/* An object of the count keys and values at items (key, value, key, ...) or an
 * array of the count values at items; the items are moved in. The caller
 * marks keys that are objects or arrays read-only. Null items and blocks:
 * count members or elements left unwritten, which the caller writes in place;
 * until then the value may only be dropped with its blocks. */
void _dt_make_object(_dt_blocks_t* blocks, dt_value_d* value, const dt_value_d* items, uint32_t count);
void _dt_make_array(_dt_blocks_t* blocks, dt_value_d* value, const dt_value_d* items, uint32_t count);
/* Readers mark keys that are objects or arrays read-only. */
void _dt_mark_key_readonly(dt_value_d* key);

/* A line in the module's trace, printf-style. */
void _dt_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* The text form's separator test (blanks, ',', ':', quotes, ()<>[]{}). */
int _dt_is_separator_char(unsigned char c);
int _dt_xpl_is_rsolidus(unsigned char c);
int _dt_xpl_need_escape(unsigned char c);
int _dt_xpl_parse_escape(char** out, const char** in);
/* The n characters at chars as a double, exactly as strtod rounds them, when
 * they are wholly a decimal spelling: an optional sign, digits with an
 * optional point and an optional exponent. 0 for any other spelling (hex,
 * infinity and nan words, leading blanks), which strtod then reads. */
int _dt_decimal_as_double(const char* chars, size_t n, double* out);
/* w * 10^scale as a double, exactly as strtod rounds it, for a spelling
 * whose digits w holds whole (at most 19), negated when negative. 0 in the
 * rare case that needs more than the product's first 128 bits to round;
 * the spelling then goes to _dt_decimal_as_double. */
int _dt_scaled_as_double(uint64_t w, int64_t scale, int negative, double* out);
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

#ifdef __cplusplus
}
#endif

#endif
