/* Data tree: the binary form ("jebin"), its writer, and a checked walk of a
 * buffer that reports events; the tree reader builds through that walk. */
#include "data_tree/dt_core.h"

#include "data_tree/dt_detail.h"

#include <assert.h>
#include <stddef.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static const uint32_t kHeaderLength = 10;
static const char kEndian[2] = {'L', 'E'};

/* ---- writer ---- */

typedef struct _dt_bin_writer_t {
    unsigned char* bytes;
    size_t length;
    size_t capacity;
} _dt_bin_writer_t;

static void _dt_bin_put(_dt_bin_writer_t* w, const void* p, size_t n)
{
    if (w->length + n > w->capacity) {
        size_t cap = w->capacity ? w->capacity : 64;
        while (w->length + n > cap)
            cap *= 2;
        w->bytes = (unsigned char*)dt_realloc((void**)&w->bytes, cap);
        w->capacity = cap;
    }
    memcpy(w->bytes + w->length, p, n);
    w->length += n;
}

static void _dt_bin_put_u32(_dt_bin_writer_t* w, uint32_t v)
{
    _dt_bin_put(w, &v, sizeof v); /* the form is little-endian, as the host */
}

static void _dt_bin_write_value(_dt_bin_writer_t* w, const dt_value_d* v)
{
    _dt_bin_put_u32(w, v->type);
    switch (v->type) {
    case DT_NULL:
        break;
    case DT_STRING:
        _dt_bin_put_u32(w, _dt_str_length(v));
        _dt_bin_put(w, _dt_str_chars(v), _dt_str_length(v) + 1);
        break;
    case DT_OBJECT: {
        const dt_object_d* o = v->data.obj;
        uint32_t n = o->count & DT_COUNT_MASK;
        _dt_bin_put_u32(w, n);
        for (uint32_t i = 0; i < n; ++i) {
            _dt_bin_write_value(w, &_dt_object_members(o)[i].key);
            _dt_bin_write_value(w, &_dt_object_members(o)[i].value);
        }
        break;
    }
    case DT_ARRAY: {
        uint32_t n = _dt_array_count(&v->data.arr);
        _dt_bin_put_u32(w, n);
        for (uint32_t i = 0; i < n; ++i)
            _dt_bin_write_value(w, &v->data.arr.elems[i]);
        break;
    }
    default: {
        /* Only a value written over by hand has another type; its payload
         * is left out, so that the reader refuses the buffer. */
        int width = _dt_type_width(v->type);
        if (width > 0)
            _dt_bin_put(w, v->data.raw, (size_t)width);
        break;
    }
    }
}

void dt_save_datatree_bin(dt_datatree_d* tree, unsigned char** buffer, size_t* size)
{
    assert(tree && tree != DT_NO_TREE && buffer && !*buffer && size);
    _dt_bin_writer_t w;
    memset(&w, 0, sizeof w);
    _dt_bin_put_u32(&w, kHeaderLength);
    _dt_bin_put_u32(&w, dt_bver());
    _dt_bin_put(&w, kEndian, sizeof kEndian);
    _dt_bin_write_value(&w, &tree->root);
    *buffer = w.bytes;
    *size += w.length;
}

/* ---- checked walk ---- */

/* Every read is checked against the bytes left; damage names what was wrong
 * and the offset stays where it was found. */
typedef struct _dt_bin_cursor_t {
    const unsigned char* base;
    size_t length;
    size_t offset;
    const char* damage;
} _dt_bin_cursor_t;

static size_t _dt_bin_left(const _dt_bin_cursor_t* c)
{
    return c->length - c->offset;
}

static int _dt_bin_fail(_dt_bin_cursor_t* c, const char* damage)
{
    c->damage = damage;
    return 0;
}

static int _dt_bin_take(_dt_bin_cursor_t* c, void* out, size_t n)
{
    if (_dt_bin_left(c) < n)
        return _dt_bin_fail(c, "truncated");
    memcpy(out, c->base + c->offset, n);
    c->offset += n;
    return 1;
}

static int _dt_bin_take_u32(_dt_bin_cursor_t* c, uint32_t* out)
{
    if (_dt_bin_left(c) < sizeof *out)
        return _dt_bin_fail(c, "truncated");
    memcpy(out, c->base + c->offset, sizeof *out);
    c->offset += sizeof *out;
    return 1;
}

static int _dt_bin_header(_dt_bin_cursor_t* c)
{
    uint32_t length = 0, version = 0;
    char endian[sizeof kEndian];
    if (c->length < kHeaderLength)
        return _dt_bin_fail(c, "header truncated");
    _dt_bin_take_u32(c, &length);
    _dt_bin_take_u32(c, &version);
    _dt_bin_take(c, endian, sizeof endian);
    if (memcmp(endian, kEndian, sizeof kEndian) != 0)
        return _dt_bin_fail(c, "bad byte-order mark");
    if (length < kHeaderLength || length > c->length)
        return _dt_bin_fail(c, "bad header length");
    c->offset = length;
    return 1;
}

/* A value's type code. */
static inline int _dt_bin_type(_dt_bin_cursor_t* c, uint32_t* type)
{
    if (!_dt_bin_take_u32(c, type))
        return 0;
    if (*type >= DT_TYPE_COUNT) {
        c->offset -= sizeof *type;
        return _dt_bin_fail(c, "bad type code");
    }
    return 1;
}

/* A string's bytes in the buffer, zero-terminated. */
static inline int _dt_bin_string(_dt_bin_cursor_t* c, const char** chars)
{
    uint32_t n;
    if (!_dt_bin_take_u32(c, &n))
        return 0;
    if (n >= _dt_bin_left(c))
        return _dt_bin_fail(c, "string past the end");
    *chars = (const char*)c->base + c->offset;
    if ((*chars)[n] != 0)
        return _dt_bin_fail(c, "string without terminator");
    c->offset += (size_t)n + 1;
    return 1;
}

/* A container's item count, bounded by the bytes left and the depth. */
static inline int _dt_bin_count(_dt_bin_cursor_t* c, uint32_t type, int depth, uint32_t* n)
{
    if (!_dt_bin_take_u32(c, n))
        return 0;
    /* Every member takes two type codes, every element one. */
    const uint64_t least = type == DT_OBJECT ? 2 * sizeof(uint32_t) : sizeof(uint32_t);
    if ((uint64_t)*n * least > _dt_bin_left(c) || *n > DT_ARRAY_COUNT_MASK)
        return _dt_bin_fail(c, "count past the end");
    if (depth >= DT_MAX_DEPTH)
        return _dt_bin_fail(c, "nested too deep");
    return 1;
}

static int _dt_bin_walk(_dt_bin_cursor_t* c, dt_sad_handler_t* h, int depth)
{
    uint32_t type;
    if (!_dt_bin_type(c, &type))
        return 0;
    switch (type) {
    case DT_NULL:
        _dt_emit_value(h, DT_NULL, NULL);
        return 1;
    case DT_STRING: {
        const char* chars;
        if (!_dt_bin_string(c, &chars))
            return 0;
        _dt_emit_value(h, DT_STRING, chars);
        return 1;
    }
    case DT_OBJECT:
    case DT_ARRAY: {
        uint32_t n;
        if (!_dt_bin_count(c, type, depth, &n))
            return 0;
        _dt_emit_begin(h, type == DT_OBJECT);
        const uint32_t values = type == DT_OBJECT ? 2 * n : n;
        for (uint32_t i = 0; i < values; ++i) {
            if (!_dt_bin_walk(c, h, depth + 1))
                return 0;
        }
        _dt_emit_end(h, type == DT_OBJECT);
        return 1;
    }
    default: {
        union {
            unsigned char raw[8];
            double aligned;
        } datum;
        memset(&datum, 0, sizeof datum);
        if (!_dt_bin_take(c, datum.raw, (size_t)_dt_type_width(type)))
            return 0;
        _dt_emit_value(h, (dt_type_t)type, datum.raw);
        return 1;
    }
    }
}

/* Reads the header and walks the root value; reports damage to the tree's
 * callback with the byte offset where it was found. */
static int _dt_bin_load(dt_datatree_d* tree, dt_sad_handler_t* h, const void* buffer, size_t length)
{
    _dt_bin_cursor_t c;
    c.base = (const unsigned char*)buffer;
    c.length = length;
    c.offset = 0;
    c.damage = NULL;
    if (_dt_bin_header(&c) && _dt_bin_walk(&c, h, 0))
        return DT_OK;
    if (tree->on_error)
        tree->on_error(DT_LOAD_FAILED, _DT_STATUS_MSG[DT_LOAD_FAILED], c.damage, 0, c.offset);
    return DT_LOAD_FAILED;
}

int dt_load_datatree_bin_sad(dt_datatree_d* tree, dt_sad_handler_t* handler, const void* buffer, size_t length)
{
    assert(tree && tree != DT_NO_TREE && handler && (buffer || length == 0));
    dt_unload_datatree(tree);
    return _dt_bin_load(tree, handler, buffer, length);
}

/* Payload bytes of the scalar types, by type code. */
static const unsigned char kWidths[DT_TYPE_COUNT] = {0, 4, 1, 1, 2, 2, 4, 4, 4, 4, 4, 8, 0, 0, 0};
/* The payload bits of the scalar types in a little-endian word. */
static const uint64_t kMasks[DT_STRING] = {
    0, 0xffffffffu, 0xff, 0xff, 0xffff, 0xffff, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
    ~(uint64_t)0,
};

/* The zero bytes of a word read little-endian: the high bit of each exactly
 * up to the first one. */
static inline uint64_t _dt_zero_bytes(uint64_t w)
{
    return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
}

/* The index of the first zero byte of a word read little-endian, or 8. */
static inline unsigned _dt_first_zero(uint64_t w)
{
    const uint64_t z = _dt_zero_bytes(w);
    return z ? (unsigned)__builtin_ctzll(z) >> 3 : 8;
}

/* The free room of the current block, held in the fill loops' locals: the
 * slots' stores may alias the blocks' record, which would otherwise be read
 * and written again for every string. Whatever else takes from the blocks
 * (long strings, containers, the checked path) gets the cursor back first and
 * hands the room back after. */
typedef struct _dt_bin_room_t {
    char* cursor;
    char* end;
} _dt_bin_room_t;

static inline void _dt_bin_room_give(_dt_blocks_t* blocks, const _dt_bin_room_t* room)
{
    blocks->cursor = room->cursor;
}

static inline void _dt_bin_room_take(const _dt_blocks_t* blocks, _dt_bin_room_t* room)
{
    room->cursor = blocks->cursor;
    room->end = blocks->end;
}

/* Makes the slot the string of the piece at s of length characters, in the
 * blocks. */
static inline void _dt_bin_string_value(char* s, size_t length, dt_value_d* slot)
{
    _dt_put_string_piece(slot, s, length, 0);
}

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
/* Bytes 12 - n to 27 - n of the window keep bytes up to 3 + n of a value. */
static const unsigned char kInlineWindow[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};
/* The type byte and the last byte of the value of an inline string of n
 * characters, by n. */
#define DT_INLINE_ENDS(n) {(unsigned char)DT_STRING, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, DT_INLINE_MAX - (n)}
static const unsigned char kInlineEnds[DT_INLINE_MAX + 1][16] __attribute__((aligned(16))) = {
    DT_INLINE_ENDS(0), DT_INLINE_ENDS(1), DT_INLINE_ENDS(2), DT_INLINE_ENDS(3),
    DT_INLINE_ENDS(4), DT_INLINE_ENDS(5), DT_INLINE_ENDS(6), DT_INLINE_ENDS(7),
    DT_INLINE_ENDS(8), DT_INLINE_ENDS(9), DT_INLINE_ENDS(10), DT_INLINE_ENDS(11),
};
#undef DT_INLINE_ENDS
typedef char _dt_string_type_is_a_byte[DT_STRING < 256 ? 1 : -1];

/* The string of the 16 bytes at chars that ends at their first zero, which
 * lies within the first DT_INLINE_MAX + 1, made the slot's value in one
 * vector store: the bytes moved behind the type word, those from the zero on
 * masked off, the type and the length byte put in. 0 for an empty string. */
static inline int _dt_bin_inline_string(const unsigned char* chars, dt_value_d* slot)
{
    const __m128i v = _mm_loadu_si128((const __m128i*)chars);
    const unsigned zeros = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
    const unsigned n = (unsigned)__builtin_ctz(zeros); /* a bit is set */
    if (!n)
        return 0;
    const __m128i keep = _mm_loadu_si128((const __m128i*)(kInlineWindow + 12 - n));
    const __m128i ends = _mm_load_si128((const __m128i*)kInlineEnds[n]);
    _mm_storeu_si128((__m128i*)slot, _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 4), keep), ends));
    return 1;
}
#endif

/* A string of the buffer: n bytes at chars, chars[n] zero and at least left
 * bytes readable from chars (16 or more when sixteen_left is set). It ends at
 * its first zero byte, as the text reader's do. It is made the slot's
 * value. One that fits in its value is read as 16 bytes, its first zero found
 * in them (without vectors, as two words). Any other of at most 15 bytes is
 * copied as 16 bytes when 16 are left in the buffer and in the block (with
 * vectors, one of at most 31 as 32 bytes when 32 are), its first zero
 * found in them without a branch on its length; the piece is as long as its
 * bytes need, and what the copy writes past it lies in the block's free room,
 * which the next pieces overwrite. Others of up to 63 bytes are copied a word
 * at a time, finding that byte on the way; the piece is as long as the copy. */
static inline __attribute__((always_inline)) void _dt_bin_string_words(_dt_blocks_t* blocks, _dt_bin_room_t* room,
                                                                      const unsigned char* chars, uint32_t n,
                                                                      size_t left, int sixteen_left,
                                                                      dt_value_d* slot)
{
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* chars[n] is zero: the first zero is within the first n + 1 bytes. */
    if (n <= DT_INLINE_MAX && (sixteen_left || left >= 2 * sizeof(uint64_t)) && _dt_bin_inline_string(chars, slot))
        return;
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (n <= DT_INLINE_MAX && (sixteen_left || left >= 2 * sizeof(uint64_t))) {
        uint64_t w[2];
        memcpy(w, chars, sizeof w);
        /* chars[n] is zero: a byte is marked. */
        const size_t length = _dt_first_marked_byte(_dt_zero_bytes(w[0]), _dt_zero_bytes(w[1]));
        if (length) {
            uint64_t value_words[2];
            _dt_inline_string_words(w[0], w[1], length, value_words);
            memcpy(slot, value_words, sizeof value_words);
            return;
        }
    }
#endif
    if (n <= DT_INLINE_MAX) {
        const size_t length = strlen((const char*)chars);
        if (length) {
            _dt_put_inline_string(slot, (const char*)chars, length);
            return;
        }
    }
    char* s;
    const size_t words = ((size_t)n >> 3) + 1; /* the last one holds chars[n] */
    if (n < 16 && (sixteen_left || left >= 2 * sizeof(uint64_t)) && room->end - room->cursor >= 16) {
        s = room->cursor;
        room->cursor += n + 1;
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128((const __m128i*)chars);
        _mm_storeu_si128((__m128i*)s, v);
        const unsigned zeros = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
        _dt_bin_string_value(s, (size_t)__builtin_ctz(zeros), slot); /* chars[n] is zero: a bit is set */
#else
        uint64_t w[2];
        memcpy(w, chars, sizeof w);
        memcpy(s, w, sizeof w);
        _dt_bin_string_value(s, _dt_first_marked_byte(_dt_zero_bytes(w[0]), _dt_zero_bytes(w[1])), slot);
#endif
        return;
    }
#if defined(__SSE2__)
    if (n < 32 && left >= 32 && room->end - room->cursor >= 32) {
        s = room->cursor;
        room->cursor += n + 1;
        const __m128i lo = _mm_loadu_si128((const __m128i*)chars);
        const __m128i hi = _mm_loadu_si128((const __m128i*)(chars + 16));
        _mm_storeu_si128((__m128i*)s, lo);
        _mm_storeu_si128((__m128i*)(s + 16), hi);
        const unsigned zeros = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(lo, _mm_setzero_si128()))
                             | (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(hi, _mm_setzero_si128())) << 16;
        _dt_bin_string_value(s, (size_t)__builtin_ctz(zeros), slot);
        return;
    }
#endif
    _dt_bin_room_give(blocks, room);
    size_t length = n;
    if (n < 64 && left >= words * sizeof(uint64_t)) {
        s = (char*)_dt_blocks_take_chars(blocks, words * sizeof(uint64_t));
        unsigned char* to = (unsigned char*)s;
        for (size_t k = 0; k < words; ++k) {
            uint64_t w;
            memcpy(&w, chars + k * sizeof w, sizeof w);
            memcpy(to + k * sizeof w, &w, sizeof w);
            const unsigned zero = _dt_first_zero(w);
            if (zero < 8 && k * sizeof w + zero < length)
                length = k * sizeof w + zero;
        }
    } else {
        s = (char*)_dt_blocks_take_chars(blocks, (size_t)n + 1);
        memcpy(s, chars, (size_t)n + 1);
        length = strlen(s);
    }
    _dt_bin_room_take(blocks, room);
    _dt_bin_string_value(s, length, slot);
}

static int _dt_bin_container(_dt_bin_cursor_t* c, _dt_blocks_t* blocks, dt_value_d* out, uint32_t type, int depth);

/* A value is two words: the type and its padding, then the payload. */
typedef char _dt_value_is_two_words[sizeof(dt_value_d) == 2 * sizeof(uint64_t)
                                      && offsetof(dt_value_d, data) == sizeof(uint64_t) ? 1 : -1];

/* Word i of a value, stored on its own: a value gathered whole on the stack
 * and copied would be read back wider than it was written. */
static inline void _dt_bin_put_word(dt_value_d* v, unsigned i, uint64_t word)
{
    memcpy((unsigned char*)v + i * sizeof word, &word, sizeof word);
}

/* A string's length and bytes at at (after its type code) checked against the
 * buffer: it is made the slot's value and *at moves past it. */
static inline __attribute__((always_inline)) int _dt_bin_string_item(_dt_bin_cursor_t* c, const unsigned char* base,
                                                                     size_t length, size_t* at_io, uint32_t n,
                                                                     _dt_blocks_t* blocks, _dt_bin_room_t* room,
                                                                     int sixteen_left, dt_value_d* slot)
{
    size_t at = *at_io + sizeof n;
    if (n >= length - at) {
        c->offset = at;
        return _dt_bin_fail(c, "string past the end");
    }
    if (base[at + n] != 0) {
        c->offset = at;
        return _dt_bin_fail(c, "string without terminator");
    }
    _dt_bin_string_words(blocks, room, base + at, n, length - at, sixteen_left, slot);
    *at_io = at + (size_t)n + 1;
    return 1;
}

/* _dt_bin_item within the last kReadAhead bytes of the buffer: every read is
 * checked on its own. The blocks' cursor is theirs during the call. */
static __attribute__((noinline)) int _dt_bin_item_near_end(_dt_bin_cursor_t* c, const unsigned char* base,
                                                           size_t length, size_t* at_io, _dt_blocks_t* blocks,
                                                           dt_value_d* slot, int depth)
{
    size_t at = *at_io;
    if (length - at < sizeof(uint32_t)) {
        c->offset = at;
        return _dt_bin_fail(c, "truncated");
    }
    uint32_t type;
    memcpy(&type, base + at, sizeof type);
    if (type >= DT_TYPE_COUNT) {
        c->offset = at;
        return _dt_bin_fail(c, "bad type code");
    }
    at += sizeof type;
    uint64_t words[2] = {type, 0};
    if (type < DT_STRING) {
        const size_t width = kWidths[type];
        if (length - at < width) {
            c->offset = at;
            return _dt_bin_fail(c, "truncated");
        }
        memcpy(&words[1], base + at, width); /* little-endian, as the host */
        at += width;
    } else if (type == DT_STRING) {
        uint32_t n;
        if (length - at < sizeof n) {
            c->offset = at;
            return _dt_bin_fail(c, "truncated");
        }
        memcpy(&n, base + at, sizeof n);
        _dt_bin_room_t room;
        _dt_bin_room_take(blocks, &room);
        if (!_dt_bin_string_item(c, base, length, &at, n, blocks, &room, 0, slot))
            return 0;
        _dt_bin_room_give(blocks, &room);
        *at_io = at;
        return 1;
    } else {
        c->offset = at;
        if (!_dt_bin_container(c, blocks, slot, type, depth))
            return 0;
        *at_io = c->offset;
        return 1;
    }
    _dt_bin_put_word(slot, 0, words[0]);
    _dt_bin_put_word(slot, 1, words[1]);
    *at_io = at;
    return 1;
}

/* Bytes an item reads at most before it knows its length: a type code and a
 * string's length, then the two words of a short string (a scalar's type code
 * and payload take less). */
enum { kReadAhead = 2 * sizeof(uint32_t) + 2 * sizeof(uint64_t) };

/* Builds the value at *at into the slot, written whole; *at moves past it.
 * The buffer's base and length come from the caller's locals, as the block's
 * room does: the slots' stores may alias the cursor, which would otherwise be
 * read again for every value.
 * With kReadAhead bytes left, one bound check serves the type code, a
 * scalar's payload (one load and the type's mask, without a branch on the
 * width) and a string's length; only the last few items of a buffer take the
 * checked path.
 * In line in the loops of arrays, of keys and of members' values, so that
 * each has its own branches: keys are strings nearly always, and an array's
 * elements are mostly of one kind. After a failure the values built hold
 * unwritten items: the tree is dropped with its blocks, without a walk. */
static inline __attribute__((always_inline)) int _dt_bin_item(_dt_bin_cursor_t* c, const unsigned char* base,
                                                              size_t length, size_t* at_io, _dt_blocks_t* blocks,
                                                              _dt_bin_room_t* room, dt_value_d* slot, int depth)
{
    size_t at = *at_io;
    if (__builtin_expect(length - at < kReadAhead, 0)) {
        _dt_bin_room_give(blocks, room);
        const int ok = _dt_bin_item_near_end(c, base, length, at_io, blocks, slot, depth);
        _dt_bin_room_take(blocks, room);
        return ok;
    }
    uint64_t head; /* the type code, then a string's length or a payload's first bytes */
    memcpy(&head, base + at, sizeof head);
    const uint32_t type = (uint32_t)head;
    uint64_t words[2] = {type, 0};
    if (type < DT_STRING) {
        memcpy(&words[1], base + at + sizeof type, sizeof words[1]);
        words[1] &= kMasks[type];
        at += sizeof type + kWidths[type];
    } else if (type == DT_STRING) {
        at += sizeof type;
        /* kReadAhead leaves 16 bytes after the length. */
        if (!_dt_bin_string_item(c, base, length, &at, (uint32_t)(head >> 32), blocks, room, 1, slot))
            return 0;
        *at_io = at;
        return 1;
    } else if (type < DT_TYPE_COUNT) {
        c->offset = at + sizeof type;
        _dt_bin_room_give(blocks, room);
        const int ok = _dt_bin_container(c, blocks, slot, type, depth);
        _dt_bin_room_take(blocks, room);
        if (!ok)
            return 0;
        *at_io = c->offset;
        return 1;
    } else {
        c->offset = at;
        return _dt_bin_fail(c, "bad type code");
    }
    _dt_bin_put_word(slot, 0, words[0]);
    _dt_bin_put_word(slot, 1, words[1]);
    *at_io = at;
    return 1;
}

/* Builds count values of the buffer into the slots. The cursor's offset and
 * the block's room are kept in locals between containers. */
static int _dt_bin_fill(_dt_bin_cursor_t* c, _dt_blocks_t* blocks, dt_value_d* slots, uint32_t count, int depth)
{
    const unsigned char* const base = c->base;
    const size_t length = c->length;
    size_t at = c->offset;
    _dt_bin_room_t room;
    _dt_bin_room_take(blocks, &room);
    for (uint32_t i = 0; i < count; ++i)
        if (!_dt_bin_item(c, base, length, &at, blocks, &room, &slots[i], depth))
            return 0; /* the blocks go whole with the tree */
    _dt_bin_room_give(blocks, &room);
    c->offset = at;
    return 1;
}

/* Builds count members of the buffer, keys and values side by side; a key
 * that is an object or array is marked read-only. */
static int _dt_bin_fill_members(_dt_bin_cursor_t* c, _dt_blocks_t* blocks, _dt_member_t* members, uint32_t count,
                                int depth)
{
    const unsigned char* const base = c->base;
    const size_t length = c->length;
    size_t at = c->offset;
    _dt_bin_room_t room;
    _dt_bin_room_take(blocks, &room);
    for (uint32_t i = 0; i < count; ++i) {
        if (!_dt_bin_item(c, base, length, &at, blocks, &room, &members[i].key, depth))
            return 0; /* the blocks go whole with the tree */
        if (members[i].key.type >= DT_OBJECT)
            _dt_mark_key_readonly(&members[i].key); /* on the heap */
        if (!_dt_bin_item(c, base, length, &at, blocks, &room, &members[i].value, depth))
            return 0;
    }
    _dt_bin_room_give(blocks, &room);
    c->offset = at;
    return 1;
}

/* Counts come before the items, so every container is made in one piece of
 * unwritten items and filled in place: an object's members are its keys and
 * values side by side. */
static int _dt_bin_container(_dt_bin_cursor_t* c, _dt_blocks_t* blocks, dt_value_d* out, uint32_t type, int depth)
{
    uint32_t n;
    if (!_dt_bin_count(c, type, depth, &n))
        return 0;
    if (type == DT_ARRAY) {
        _dt_make_block_array(blocks, out, n);
        return _dt_bin_fill(c, blocks, out->data.arr.elems, n, depth + 1);
    }
    dt_object_d* o = _dt_make_block_object(blocks, out, n);
    return !n || _dt_bin_fill_members(c, blocks, _dt_object_members(o), n, depth + 1);
}

int dt_load_datatree_bin(dt_datatree_d* tree, const void* buffer, size_t length)
{
    assert(tree && tree != DT_NO_TREE && (buffer || length == 0));
    _dt_unload_for_load(tree);
    _dt_bin_cursor_t c;
    c.base = (const unsigned char*)buffer;
    c.length = length;
    c.offset = 0;
    c.damage = NULL;
    if (_dt_bin_header(&c) && _dt_bin_fill(&c, &tree->blocks, &tree->root, 1, 0))
        return DT_OK;
    if (tree->on_error)
        tree->on_error(DT_LOAD_FAILED, _DT_STATUS_MSG[DT_LOAD_FAILED], c.damage, 0, c.offset);
    /* A damaged buffer leaves no half tree. All of it is in the blocks, some
     * of it unwritten: it goes with them, unwalked. */
    memset(&tree->root, 0, sizeof tree->root);
    _dt_blocks_free(&tree->blocks);
    return DT_LOAD_FAILED;
}
