/* Data tree: values, conversion, comparison, array and object editing. */
#include "data_tree/dt_core.h"

#include "data_tree/dt_detail.h"

#include <assert.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef DT_ASAN
#include <sanitizer/asan_interface.h>
#define _DT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define _DT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define _DT_POISON(p, n) ((void)(p), (void)(n))
#define _DT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

const char* const _DT_STATUS_MSG[DT_STATUS_COUNT] = {
    "No error",
    "Load failed",
    "Redundance unparsed charactor(s) left",
    "Left brace expected",
    "Right brace expected",
    "Left square bracket expected",
    "Right square bracket expected",
    "Colon expected",
    "Too many commas",
    "Value expected",
    "The given key already exists",
    "The given key does not exist",
    "Index out of range",
    "Type not matched",
    "Can not write readonly value",
};

static const unsigned int kLibraryVersion = 0x00010025;
static const unsigned int kBinaryVersion = 0x01000001;

/* ---- memory ---- */

/* No caller can go on without the memory it asked for: the library stops in
 * every build, saying why, rather than writing through a null pointer. */
static void* _dt_checked(void* p, size_t size)
{
    if (!p) {
        fflush(stdout);
        fprintf(stderr, "%s(%d): fatal: data tree out of memory (%zu bytes)\n", __FILE__, __LINE__, size);
        abort();
    }
    return p;
}

void* dt_malloc(size_t size)
{
    return _dt_checked(malloc(size ? size : 1), size);
}

void* dt_realloc(void** p, size_t size)
{
    assert(p);
    return _dt_checked(realloc(*p, size ? size : 1), size);
}

void dt_free(void** p)
{
    assert(p && *p && "p && *p");
    free(*p);
    *p = NULL;
}

void dt_memcpy(void* dst, const void* src, size_t size)
{
    if (size)
        memcpy(dst, src, size);
}

void dt_memclr(void* p, size_t size)
{
    if (size)
        memset(p, 0, size);
}

int dt_memcmp(const void* a, const void* b, size_t size)
{
    int c = size ? memcmp(a, b, size) : 0;
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void dt_memswap(void* a, void* b, size_t size)
{
    unsigned char inline_tmp[64];
    unsigned char* tmp = size <= sizeof inline_tmp ? inline_tmp : (unsigned char*)dt_malloc(size);
    memcpy(tmp, a, size);
    memcpy(a, b, size);
    memcpy(b, tmp, size);
    if (tmp != inline_tmp)
        free(tmp);
}

/* Containers grow by half again (at least 4), so that appending one at a time
 * stays linear. */
static uint32_t _dt_grown_count(uint32_t capacity, uint32_t needed)
{
    uint32_t grown = capacity + capacity / 2;
    if (grown < 4)
        grown = 4;
    return grown < needed ? needed : grown;
}

/* ---- the tree's blocks ---- */

struct _dt_block_t {
    _dt_block_t* next;
    size_t size; /* usable bytes after the header */
};

/* A tree's blocks double from the first size up to the largest; a piece too
 * large for the next block gets one of its own, of the smallest such size
 * that holds it (or exactly its size above the largest). The largest stays
 * below the size from which the C library maps memory of its own for each
 * allocation: such a block is unmapped when freed, and the next large load
 * took every page of it again. */
enum { kFirstBlock = 4096, kLargestBlock = 64 << 10, kBlockSizes = 5 };
typedef char _dt_block_sizes_reach_the_largest[(size_t)kFirstBlock << (kBlockSizes - 1) == kLargestBlock ? 1 : -1];

/* Blocks a tree has freed, kept for the next tree of the process while
 * another tree holds blocks: new memory costs a page fault per page on first
 * touch, and an unloaded tree's blocks are the right sizes for the next one.
 * The pool holds no more than the tree of a typical book file needs, and it
 * is emptied when the last tree gives its blocks back, so that a title keeps
 * no memory for loads it may never make. Under AddressSanitizer a kept block is
 * poisoned, so that a pointer into a freed tree is still caught. */
enum { kPoolBytes = 256 << 10 };
static struct {
    pthread_mutex_t lock;
    _dt_block_t* free[kBlockSizes]; /* by size, smallest first */
    size_t bytes;
    size_t holders; /* trees holding blocks */
} g_pool = {PTHREAD_MUTEX_INITIALIZER, {NULL}, 0, 0};

size_t _dt_pool_bytes(void)
{
    pthread_mutex_lock(&g_pool.lock);
    const size_t bytes = g_pool.bytes;
    pthread_mutex_unlock(&g_pool.lock);
    return bytes;
}

static size_t _dt_align(size_t size) { return (size + 7) & ~(size_t)7; }

static const size_t kBlockHeader = (sizeof(_dt_block_t) + 7) & ~(size_t)7;

/* The size index of a block of size usable bytes, or -1 above the largest. */
static int _dt_block_size_index(size_t size)
{
    int k = 0;
    while (k < kBlockSizes && ((size_t)kFirstBlock << k) < size)
        ++k;
    return k < kBlockSizes ? k : -1;
}

static void _dt_block_chain_free(_dt_block_t* block)
{
    while (block) {
        _dt_block_t* next = block->next;
        free(block);
        block = next;
    }
}

/* Frees a list of blocks, keeping what the pool has room for while a tree
 * holds blocks. */
static void _dt_block_list_free(_dt_block_t* block)
{
    if (!block)
        return; /* an unloaded tree's lists: no need to take the lock */
    _dt_block_t* drop = NULL;
    pthread_mutex_lock(&g_pool.lock);
    while (block) {
        _dt_block_t* next = block->next;
        const int k = _dt_block_size_index(block->size);
        if (g_pool.holders && k >= 0 && block->size == (size_t)kFirstBlock << k &&
            g_pool.bytes + block->size <= kPoolBytes) {
            _DT_POISON((char*)block + kBlockHeader, block->size);
            block->next = g_pool.free[k];
            g_pool.free[k] = block;
            g_pool.bytes += block->size;
        } else {
            block->next = drop;
            drop = block;
        }
        block = next;
    }
    pthread_mutex_unlock(&g_pool.lock);
    _dt_block_chain_free(drop);
}

/* A block of at least size usable bytes: one the tree kept from its last
 * content when it is large enough, else one of the pool of its size, else a
 * new one. */
static _dt_block_t* _dt_block_get(_dt_blocks_t* b, size_t size)
{
    while (b->spare) {
        _dt_block_t* block = b->spare;
        b->spare = block->next;
        if (block->size >= size) {
            _DT_UNPOISON((char*)block + kBlockHeader, block->size);
            return block;
        }
        block->next = NULL;
        _dt_block_list_free(block);
    }
    const int k = _dt_block_size_index(size);
    if (k >= 0) {
        size = (size_t)kFirstBlock << k;
        pthread_mutex_lock(&g_pool.lock);
        _dt_block_t* block = g_pool.free[k];
        if (block) {
            g_pool.free[k] = block->next;
            g_pool.bytes -= size;
        }
        pthread_mutex_unlock(&g_pool.lock);
        if (block) {
            _DT_UNPOISON((char*)block + kBlockHeader, size);
            return block;
        }
    }
    _dt_block_t* block = (_dt_block_t*)dt_malloc(kBlockHeader + size);
    block->size = size;
    return block;
}

void* _dt_blocks_alloc(_dt_blocks_t* b, size_t size)
{
    char* at = (char*)_dt_align((uintptr_t)b->cursor);
    if ((size_t)(b->end - at) >= size) {
        b->cursor = at + size;
        return at;
    }
    if (!b->holder) {
        pthread_mutex_lock(&g_pool.lock);
        ++g_pool.holders;
        pthread_mutex_unlock(&g_pool.lock);
        b->holder = 1;
    }
    size_t want = b->next_size ? b->next_size : kFirstBlock;
    if (want < kLargestBlock)
        b->next_size = want * 2;
    if (size > want / 2) {
        /* A large piece gets a block of its own; the current block goes on
         * serving the small ones. */
        _dt_block_t* own = _dt_block_get(b, size);
        if (b->first) {
            own->next = b->first->next;
            b->first->next = own;
        } else {
            own->next = NULL;
            b->first = own;
        }
        return (char*)own + kBlockHeader;
    }
    _dt_block_t* fresh = _dt_block_get(b, want);
    fresh->next = b->first;
    b->first = fresh;
    b->cursor = (char*)fresh + kBlockHeader + size;
    b->end = (char*)fresh + kBlockHeader + fresh->size;
    return (char*)fresh + kBlockHeader;
}

static unsigned g_raw_writes;

unsigned _dt_raw_writes(void) { return __atomic_load_n(&g_raw_writes, __ATOMIC_RELAXED); }

static void _dt_raw_write(void) { __atomic_fetch_add(&g_raw_writes, 1u, __ATOMIC_RELAXED); }

static int _dt_array_in_blocks(const dt_array_d* a)
{
    return (_dt_array_word_of(a) & DT_ARRAY_IN_BLOCKS) != 0;
}

void _dt_array_too_long(size_t count) { _dt_checked(NULL, count * sizeof(dt_value_d)); }

static void _dt_array_edited(const dt_array_d* a)
{
    if (_dt_array_in_blocks(a))
        _dt_raw_write();
}

static int _dt_array_readonly(const dt_array_d* a)
{
    return (_dt_array_word_of(a) & DT_READONLY_MARK) != 0;
}

/* Tells the object's blocks of an edit once: the unload then walks the tree
 * to free what the heap holds, and the record's room holds the key index.
 * Only an object whose members are in the blocks is untold; a short record,
 * which has no room to name its blocks, tells as an array does. */
static void _dt_object_edited(dt_object_d* o)
{
    if (!(o->capacity & DT_OBJECT_TOLD)) {
        o->capacity |= DT_OBJECT_TOLD;
        if (o->capacity & DT_OBJECT_SHORT) {
            _dt_raw_write();
            return;
        }
        o->u.blocks->edited = 1;
        o->u.index = NULL;
    }
}

static uint32_t _dt_object_capacity(const dt_object_d* o) { return o->capacity & DT_CAPACITY_MASK; }

/* Where the key index's address is kept, or null where it cannot be yet
 * (untold, or no storage on the heap). */
static uint32_t** _dt_object_index_place(dt_object_d* o)
{
    if (!(o->capacity & DT_OBJECT_TOLD))
        return NULL;
    if (o->capacity & DT_MEMBERS_IN_BLOCKS)
        return (o->capacity & DT_OBJECT_SHORT) ? NULL : &o->u.index;
    return o->u.store ? &o->u.store->index : NULL;
}

/* The key index, or null. */
static uint32_t* _dt_object_index(dt_object_d* o)
{
    uint32_t** place = _dt_object_index_place(o);
    return place ? *place : NULL;
}

void _dt_blocks_free(_dt_blocks_t* b)
{
    _dt_block_t* drop = NULL;
    if (b->holder) {
        pthread_mutex_lock(&g_pool.lock);
        if (--g_pool.holders == 0) {
            for (int k = 0; k < kBlockSizes; ++k) {
                while (g_pool.free[k]) {
                    _dt_block_t* block = g_pool.free[k];
                    g_pool.free[k] = block->next;
                    block->next = drop;
                    drop = block;
                }
            }
            g_pool.bytes = 0;
        }
        pthread_mutex_unlock(&g_pool.lock);
    }
    _dt_block_chain_free(drop);
    _dt_block_list_free(b->first);
    _dt_block_list_free(b->spare);
    memset(b, 0, sizeof *b);
    b->raw_writes = _dt_raw_writes();
}

void _dt_blocks_recycle(_dt_blocks_t* b)
{
    b->edited = 0;
    b->raw_writes = _dt_raw_writes();
    _dt_block_t* last = b->first;
    while (last && last->next)
        last = last->next;
    if (last) {
        /* Poisoned like the pool's, until a load takes them. */
        for (_dt_block_t* block = b->first; block; block = block->next)
            _DT_POISON((char*)block + kBlockHeader, block->size);
        last->next = b->spare;
        b->spare = b->first;
    }
    b->first = NULL;
    b->cursor = b->end = NULL;
}

/* ---- key index ---- */

static uint32_t _dt_count(uint32_t count) { return count & DT_COUNT_MASK; }

static const uint32_t kNoMember = 0xffffffffu;

/* A key's hash, in step with the strict comparison: keys that compare equal
 * hash alike. */
static uint32_t _dt_key_hash(const dt_value_d* key)
{
    uint64_t h;
    switch (key->type) {
    case DT_NULL:
        h = 0;
        break;
    case DT_BOOL:
        h = key->data.i32 != 0;
        break;
    case DT_STRING: {
        /* Up to the first zero byte, as the comparison reads it. */
        uint32_t x = 2166136261u;
        for (const unsigned char* c = (const unsigned char*)_dt_str_chars(key); *c; ++c)
            x = (x ^ *c) * 16777619u;
        h = x;
        break;
    }
    case DT_SINGLE:
        h = key->data.f32 == 0 ? 0 : key->data.u32; /* 0.0 and -0.0 are equal */
        break;
    case DT_DOUBLE:
        if (key->data.f64 == 0)
            h = 0;
        else
            memcpy(&h, key->data.raw, sizeof h);
        break;
    case DT_OBJECT:
        h = _dt_count(key->data.obj->count);
        break;
    case DT_ARRAY:
        h = _dt_array_count(&key->data.arr);
        break;
    default:
        memcpy(&h, key->data.raw, sizeof h);
        break;
    }
    h = (h ^ ((uint64_t)key->type << 56)) * 0x9e3779b97f4a7c15ull;
    return (uint32_t)(h >> 32);
}

static void _dt_index_put(uint32_t* slots, uint32_t mask, const dt_value_d* key, uint32_t position)
{
    uint32_t at = _dt_key_hash(key) & mask;
    while (slots[at])
        at = (at + 1) & mask;
    slots[at] = position + 1;
}

static void _dt_object_drop_index(dt_object_d* o)
{
    uint32_t** place = _dt_object_index_place(o);
    if (place) {
        free(*place);
        *place = NULL;
    }
}

/* Builds the key index of the members in their order: of duplicate keys
 * (which the readers keep) the first one is found. At most half the slots
 * are in use, so that probe runs stay short. */
static void _dt_object_build_index(dt_object_d* o)
{
    if (_dt_object_index(o))
        return;
    _dt_object_edited(o); /* the index is heap memory to free */
    uint32_t** place = _dt_object_index_place(o);
    if (!place) { /* an object of the heap without storage: storage for no member */
        o->u.store = (_dt_member_store_t*)dt_malloc(sizeof *o->u.store);
        o->u.store->index = NULL;
        place = &o->u.store->index;
    }
    const uint32_t n = _dt_count(o->count);
    const _dt_member_t* members = _dt_object_members(o);
    uint64_t slots = 8;
    while (slots < 2 * (uint64_t)n + 2)
        slots *= 2;
    uint32_t* index = (uint32_t*)_dt_checked(calloc((size_t)slots + 1, sizeof *index), ((size_t)slots + 1) * sizeof *index);
    index[0] = (uint32_t)(slots - 1);
    for (uint32_t i = 0; i < n; ++i)
        _dt_index_put(index + 1, index[0], &members[i].key, i);
    *place = index;
}

/* Enters the last member into a built index, growing it when full. */
static void _dt_object_index_last(dt_object_d* o)
{
    uint32_t* index = _dt_object_index(o);
    if (!index)
        return;
    const uint32_t n = _dt_count(o->count);
    if (2 * (uint64_t)n + 2 > (uint64_t)index[0] + 1) {
        _dt_object_drop_index(o);
        _dt_object_build_index(o);
        return;
    }
    _dt_index_put(index + 1, index[0], &_dt_object_members(o)[n - 1].key, n - 1);
}

/* The position of the member with the key, or kNoMember. */
static uint32_t _dt_object_find(dt_object_d* o, const dt_value_d* key)
{
    if (o->capacity & DT_OBJECT_SHORT) {
        /* A few members: the first one with the key, as the index finds. */
        const _dt_member_t* members = _dt_object_members(o);
        const uint32_t n = _dt_count(o->count);
        for (uint32_t i = 0; i < n; ++i)
            if (dt_value_compare(&members[i].key, key, DT_TRUE) == 0)
                return i;
        return kNoMember;
    }
    _dt_object_build_index(o);
    const uint32_t* index = _dt_object_index(o);
    const uint32_t* slots = index + 1;
    const uint32_t mask = index[0];
    const _dt_member_t* members = _dt_object_members(o);
    for (uint32_t at = _dt_key_hash(key) & mask, e; (e = slots[at]) != 0; at = (at + 1) & mask) {
        if (dt_value_compare(&members[e - 1].key, key, DT_TRUE) == 0)
            return e - 1;
    }
    return kNoMember;
}

/* ---- values ---- */

static void _dt_string_destroy(dt_value_d* value)
{
    if (_dt_piece_on_heap(value)) /* else in the value or the blocks */
        free(value->data.str);
}

static void _dt_object_destroy_members(dt_object_d* o)
{
    uint32_t n = _dt_count(o->count);
    _dt_member_t* members = _dt_object_members(o);
    for (uint32_t i = 0; i < n; ++i) {
        _dt_value_clear(&members[i].key);
        _dt_value_clear(&members[i].value);
    }
}

void _dt_value_clear(dt_value_d* value)
{
    switch (value->type) {
    case DT_STRING:
        _dt_string_destroy(value);
        break;
    case DT_OBJECT: {
        dt_object_d* o = value->data.obj;
        _dt_object_drop_index(o);
        _dt_object_destroy_members(o);
        if (!(o->capacity & DT_MEMBERS_IN_BLOCKS))
            free(o->u.store);
        if (!(o->capacity & DT_OBJECT_IN_BLOCKS))
            free(o);
        break;
    }
    case DT_ARRAY: {
        dt_array_d* a = &value->data.arr;
        if (!a->elems)
            break;
        uint32_t n = _dt_array_count(a);
        for (uint32_t i = 0; i < n; ++i)
            _dt_value_clear(&a->elems[i]);
        if (!_dt_array_in_blocks(a))
            free(_dt_array_store(a));
        break;
    }
    default:
        break;
    }
    memset(value, 0, sizeof *value);
}

void _dt_value_detach(dt_value_d* value)
{
    switch (value->type) {
    case DT_STRING: {
        if (_dt_str_inline(value))
            break; /* it moves with its value */
        if (!_dt_piece_on_heap(value))
            _dt_value_set_string(value, _dt_str_chars(value), _dt_str_length(value));
        break;
    }
    case DT_OBJECT: {
        dt_object_d* o = value->data.obj;
        const uint32_t n = _dt_count(o->count);
        if (o->capacity & DT_OBJECT_IN_BLOCKS) {
            /* The record is copied, never changed in place: a raw move
             * leaves the value it came from as it was. */
            dt_object_d* copy = (dt_object_d*)dt_malloc(sizeof *copy);
            copy->count = o->count;
            copy->capacity = o->capacity & ~(DT_OBJECT_IN_BLOCKS | DT_OBJECT_SHORT);
            if (!(o->capacity & DT_OBJECT_SHORT))
                copy->u = o->u;
            if (o->capacity & DT_MEMBERS_IN_BLOCKS) {
                /* The members (room for every one, whatever the capacity
                 * bits hold) and the index, if any, go to heap storage;
                 * there are no blocks to tell on the heap. */
                const uint32_t capacity = n > _dt_object_capacity(o) ? n : _dt_object_capacity(o);
                _dt_member_store_t* store =
                    (_dt_member_store_t*)dt_malloc(sizeof *store + (size_t)capacity * sizeof(_dt_member_t));
                store->index = _dt_object_index(o);
                dt_memcpy(store + 1, _dt_object_members(o), n * sizeof(_dt_member_t));
                copy->u.store = store;
                copy->capacity = (copy->capacity & ~(DT_MEMBERS_IN_BLOCKS | DT_CAPACITY_MASK)) | capacity
                               | DT_OBJECT_TOLD;
            }
            value->data.obj = o = copy;
        }
        /* The index holds positions, which stay. */
        _dt_member_t* members = _dt_object_members(o);
        for (uint32_t i = 0; i < n; ++i) {
            _dt_value_detach(&members[i].key);
            _dt_value_detach(&members[i].value);
        }
        break;
    }
    case DT_ARRAY: {
        dt_array_d* a = &value->data.arr;
        uint32_t n = _dt_array_count(a);
        if (_dt_array_in_blocks(a)) {
            _dt_array_store_t* copy = (_dt_array_store_t*)dt_malloc(sizeof *copy + n * sizeof(dt_value_d));
            copy->capacity = n;
            dt_memcpy(copy + 1, a->elems, n * sizeof(dt_value_d));
            a->elems = (dt_value_d*)(copy + 1);
            *_dt_array_word(a) &= ~DT_ARRAY_IN_BLOCKS;
        }
        for (uint32_t i = 0; i < n; ++i)
            _dt_value_detach(&a->elems[i]);
        break;
    }
    default:
        break;
    }
}

void _dt_value_set_string(dt_value_d* value, const char* chars, size_t length)
{
    /* The characters may be a piece in the blocks, which the clearing
     * leaves, or the value's own, which it does not. */
    char own[DT_INLINE_MAX];
    if (chars >= (const char*)value && chars < (const char*)(value + 1)) {
        length = length < sizeof own ? length : sizeof own;
        memcpy(own, chars, length);
        chars = own;
    }
    _dt_value_clear(value);
    if (length - 1 < DT_INLINE_MAX && !memchr(chars, 0, length)) {
        _dt_put_inline_string(value, chars, length);
        return;
    }
    if (length > DT_COUNT_MASK) {
        _dt_trace("data tree: a string of %zu bytes is longer than a string can be; it is cut", length);
        length = DT_COUNT_MASK;
    }
    char* to = (char*)dt_malloc(length + 1);
    memcpy(to, chars, length);
    to[length] = 0;
    _dt_put_string_piece(value, to, length, 1);
}

static void _dt_value_set_object(dt_value_d* value)
{
    _dt_value_clear(value);
    dt_object_d* o = (dt_object_d*)dt_malloc(sizeof *o);
    memset(o, 0, sizeof *o);
    o->capacity = DT_OBJECT_TOLD; /* no blocks to tell */
    value->type = DT_OBJECT;
    value->data.obj = o;
}

/* Room for count members; an array in the tree's blocks moves to the heap. */
static void _dt_object_reserve(dt_object_d* o, uint32_t count)
{
    if (_dt_object_capacity(o) >= count)
        return;
    uint32_t capacity = _dt_grown_count(_dt_object_capacity(o), count);
    if (capacity > DT_CAPACITY_MASK) {
        if (count > DT_CAPACITY_MASK) /* more members than a record counts: stops, as out of memory */
            _dt_checked(NULL, (size_t)count * sizeof(_dt_member_t));
        capacity = DT_CAPACITY_MASK;
    }
    const size_t bytes = sizeof(_dt_member_store_t) + (size_t)capacity * sizeof(_dt_member_t);
    _dt_member_store_t* store;
    if (o->capacity & DT_MEMBERS_IN_BLOCKS) {
        /* Only an edited, so told, object grows. */
        store = (_dt_member_store_t*)dt_malloc(bytes);
        store->index = _dt_object_index(o);
        dt_memcpy(store + 1, _dt_object_members(o), _dt_count(o->count) * sizeof(_dt_member_t));
    } else if (o->u.store) {
        store = (_dt_member_store_t*)dt_realloc((void**)&o->u.store, bytes);
    } else {
        store = (_dt_member_store_t*)dt_malloc(bytes);
        store->index = NULL;
    }
    /* A short record's store takes the room of its first member, which has
     * moved with the others. */
    o->u.store = store;
    o->capacity = (o->capacity & ~(DT_MEMBERS_IN_BLOCKS | DT_OBJECT_SHORT | DT_CAPACITY_MASK)) | capacity;
}

/* Appends a member with a null key and value, not yet in the key index. */
static _dt_member_t* _dt_object_append(dt_object_d* o)
{
    uint32_t n = _dt_count(o->count);
    _dt_object_reserve(o, n + 1);
    _dt_member_t* m = &_dt_object_members(o)[n];
    memset(m, 0, sizeof *m);
    o->count = (o->count & DT_READONLY_MARK) | (n + 1);
    return m;
}

/* Appends a null element and returns it; an array in the tree's blocks moves
 * to the heap when it grows. */
static dt_value_d* _dt_array_append(dt_array_d* a)
{
    uint32_t* word = _dt_array_word(a);
    const uint32_t n = *word & DT_ARRAY_COUNT_MASK;
    const int in_blocks = (*word & DT_ARRAY_IN_BLOCKS) != 0;
    const uint32_t held = !a->elems ? 0 : in_blocks ? n : _dt_array_store(a)->capacity;
    if (n + 1 > held) {
        if (n + 1 > DT_ARRAY_COUNT_MASK)
            _dt_array_too_long((size_t)n + 1);
        uint32_t capacity = _dt_grown_count(held, n + 1);
        if (capacity > DT_ARRAY_COUNT_MASK)
            capacity = DT_ARRAY_COUNT_MASK;
        const size_t bytes = sizeof(_dt_array_store_t) + (size_t)capacity * sizeof(dt_value_d);
        _dt_array_store_t* grown;
        if (a->elems && !in_blocks) {
            void* old = _dt_array_store(a);
            grown = (_dt_array_store_t*)dt_realloc(&old, bytes);
        } else {
            grown = (_dt_array_store_t*)dt_malloc(bytes);
            dt_memcpy(grown + 1, a->elems, (size_t)n * sizeof(dt_value_d));
        }
        grown->capacity = capacity;
        a->elems = (dt_value_d*)(grown + 1);
        *word &= ~DT_ARRAY_IN_BLOCKS;
    }
    memset(&a->elems[n], 0, sizeof *a->elems);
    *word = (*word & ~DT_ARRAY_COUNT_MASK) | (n + 1);
    return &a->elems[n];
}

/* The items (key, value, key, ...) are laid out as the member array. */
typedef char _dt_member_is_two_values[sizeof(_dt_member_t) == 2 * sizeof(dt_value_d) ? 1 : -1];

void _dt_make_object(_dt_blocks_t* blocks, dt_value_d* value, const dt_value_d* items, uint32_t count)
{
    dt_object_d* o;
    if (!blocks) {
        memset(value, 0, sizeof *value);
        _dt_value_set_object(value);
        o = value->data.obj;
        _dt_object_reserve(o, count);
        o->count = count;
    } else {
        o = _dt_make_block_object(blocks, value, count);
    }
    if (!items) {
        if (!blocks)
            dt_memclr(_dt_object_members(o), count * sizeof(_dt_member_t));
        return;
    }
    dt_memcpy(_dt_object_members(o), items, count * sizeof(_dt_member_t));
}

void _dt_make_array(_dt_blocks_t* blocks, dt_value_d* value, const dt_value_d* items, uint32_t count)
{
    if (blocks) {
        _dt_make_block_array(blocks, value, count);
    } else if (count) {
        if (count > DT_ARRAY_COUNT_MASK)
            _dt_array_too_long(count);
        _dt_array_store_t* store = (_dt_array_store_t*)dt_malloc(sizeof *store + (size_t)count * sizeof(dt_value_d));
        store->capacity = count;
        _dt_array_start(value, (dt_value_d*)(store + 1), NULL, count);
    } else {
        _dt_array_start(value, NULL, NULL, 0);
    }
    if (items)
        dt_memcpy(value->data.arr.elems, items, count * sizeof(dt_value_d));
    else if (!blocks)
        dt_memclr(value->data.arr.elems, count * sizeof(dt_value_d));
}

static uint32_t* _dt_container_count(dt_value_d* value)
{
    if (value->type == DT_OBJECT)
        return &value->data.obj->count;
    if (value->type == DT_ARRAY)
        return _dt_array_word(&value->data.arr);
    return NULL;
}

void _dt_mark_key_readonly(dt_value_d* key)
{
    uint32_t* count = _dt_container_count(key);
    if (count)
        *count |= DT_READONLY_MARK;
}

static void _dt_clear_readonly(dt_value_d* value)
{
    uint32_t* count = _dt_container_count(value);
    if (count)
        *count &= DT_COUNT_MASK;
}

/* ---- tree handle ---- */

int dt_create_datatree(dt_datatree_d** tree, dt_parse_error_fn on_error)
{
    assert(tree);
    dt_datatree_d* t = (dt_datatree_d*)dt_malloc(sizeof *t);
    /* Cleared apart from the allocation: the compiler would join the two
     * into calloc, which takes nothing from the allocator's per-thread cache
     * of freed pieces and costs a tree made and dropped per file several
     * hundred instructions. */
    __asm__("" : : "r"(t) : "memory");
    memset(t, 0, sizeof *t); /* no blocks until a load */
    _dt_open_reader(&t->xpl, t, _dt_is_separator_char);
    t->on_error = on_error;
    *tree = t;
    return 0;
}

/* Empties the root: a walk when the heap may hold parts of the tree. */
static void _dt_clear_root(dt_datatree_d* tree)
{
    if (tree->blocks.edited || tree->blocks.raw_writes != _dt_raw_writes())
        _dt_value_clear(&tree->root);
    else
        memset(&tree->root, 0, sizeof tree->root);
}

void dt_unload_datatree(dt_datatree_d* tree)
{
    assert(tree && tree != DT_NO_TREE);
    /* The blocks hold everything the readers made; a walk frees what edits
     * added from the heap. */
    _dt_clear_root(tree);
    _dt_blocks_free(&tree->blocks);
}

void _dt_unload_for_load(dt_datatree_d* tree)
{
    _dt_clear_root(tree);
    _dt_blocks_recycle(&tree->blocks);
}

void dt_destroy_datatree(dt_datatree_d* tree)
{
    assert(tree && tree != DT_NO_TREE);
    /* A tree destroyed while loaded is unloaded first, so nothing leaks. */
    _dt_clear_root(tree);
    xpl_close(&tree->xpl);
    _dt_blocks_free(&tree->blocks);
    free(tree);
}

dt_value_d* dt_root_value(dt_datatree_d* tree)
{
    assert(tree && tree != DT_NO_TREE);
    return &tree->root;
}

dt_object_d* dt_root_as_object(dt_datatree_d* tree)
{
    assert(tree && tree != DT_NO_TREE);
    return tree->root.type == DT_OBJECT ? tree->root.data.obj : NULL;
}

void* dt_set_datatree_userdata(dt_datatree_d* tree, void* userdata)
{
    assert(tree && tree != DT_NO_TREE);
    void* previous = tree->userdata;
    tree->userdata = userdata;
    return previous;
}

void* dt_get_datatree_userdata(dt_datatree_d* tree)
{
    assert(tree && tree != DT_NO_TREE);
    return tree->userdata;
}

/* ---- value access ---- */

/* Creates a value from a type code and its promoted datum. */
int _dt_create_typed_value(dt_value_d* v, va_list ap)
{
    int type = va_arg(ap, int);
    switch (type) {
    case DT_NULL:
        break;
    case DT_BOOL:
    case DT_INT:
    case DT_UINT:
    case DT_LONG:
    case DT_ULONG:
        v->data.i32 = (int32_t)va_arg(ap, int);
        break;
    case DT_BYTE:
    case DT_UBYTE:
        v->data.u8 = (uint8_t)va_arg(ap, int);
        break;
    case DT_SHORT:
        v->data.i16 = (int16_t)va_arg(ap, int);
        break;
    case DT_USHORT:
        v->data.u16 = (uint16_t)va_arg(ap, int);
        break;
    case DT_SINGLE:
        v->data.f32 = (float)va_arg(ap, double);
        break;
    case DT_DOUBLE:
        v->data.f64 = va_arg(ap, double);
        break;
    case DT_STRING: {
        const char* s = va_arg(ap, const char*);
        if (!s) {
            _dt_trace("dt_create_value: a null text for a string; the value stays null");
            return 0;
        }
        _dt_value_set_string(v, s, strlen(s));
        return 1;
    }
    case DT_OBJECT:
    case DT_ARRAY:
        _dt_trace("dt_create_value: objects and arrays are made from text, not from a type code (%d)", type);
        return 0;
    default:
        _dt_trace("dt_create_value: invalid type code %d", type);
        return 0;
    }
    v->type = (uint32_t)type;
    return 1;
}

void dt_destroy_value(dt_datatree_d* tree, dt_value_d* value)
{
    assert(tree && value);
    (void)tree;
    _dt_value_clear(value);
    free(value);
}

dt_type_t dt_value_type(const dt_value_d* value)
{
    assert(value);
    return (dt_type_t)value->type;
}

void* dt_value_data(dt_value_d* value)
{
    assert(value);
    switch (value->type) {
    case DT_NULL:
        return NULL;
    case DT_STRING:
        return _dt_str_chars(value);
    case DT_OBJECT:
        return value->data.obj;
    case DT_ARRAY:
        return &value->data.arr;
    default:
        if (value->type < DT_TYPE_COUNT)
            return value->data.raw;
        assert(!"Invalid type");
        return NULL;
    }
}

int _dt_type_width(uint32_t type)
{
    switch (type) {
    case DT_NULL:
        return 0;
    case DT_BYTE:
    case DT_UBYTE:
        return 1;
    case DT_SHORT:
    case DT_USHORT:
        return 2;
    case DT_BOOL:
    case DT_INT:
    case DT_UINT:
    case DT_LONG:
    case DT_ULONG:
    case DT_SINGLE:
        return 4;
    case DT_DOUBLE:
        return 8;
    default:
        return -1;
    }
}

int dt_value_data_length(const dt_value_d* value)
{
    assert(value);
    switch (value->type) {
    case DT_STRING:
        return (int)_dt_str_length(value);
    case DT_OBJECT:
        return (int)_dt_count(value->data.obj->count);
    case DT_ARRAY:
        return (int)_dt_array_count(&value->data.arr);
    default:
        if (value->type < DT_TYPE_COUNT)
            return _dt_type_width(value->type);
        assert(!"Invalid type");
        return -1;
    }
}

static int _dt_is_number(uint32_t type) { return type >= DT_BYTE && type <= DT_DOUBLE; }

/* An integer payload widened to 32 bits by its own signedness. */
static uint32_t _dt_int_bits(const dt_value_d* v)
{
    switch (v->type) {
    case DT_BYTE:
    case DT_UBYTE:
        return v->data.u8;
    case DT_SHORT:
        return (uint32_t)(int32_t)v->data.i16;
    case DT_USHORT:
        return v->data.u16;
    default:
        return v->data.u32;
    }
}

static double _dt_number_as_double(const dt_value_d* v)
{
    switch (v->type) {
    case DT_BYTE:
    case DT_UBYTE:
        return v->data.u8;
    case DT_SHORT:
        return v->data.i16;
    case DT_USHORT:
        return v->data.u16;
    case DT_INT:
    case DT_LONG:
        return v->data.i32;
    case DT_UINT:
    case DT_ULONG:
        return v->data.u32;
    case DT_SINGLE:
        return v->data.f32;
    default:
        return v->data.f64;
    }
}

dt_status_t dt_value_data_as(void* out, const dt_value_d* value, dt_type_t type)
{
    assert(out && value);
    const uint32_t s = value->type;
    const uint32_t t = (uint32_t)type;
    if (s == t) {
        switch (s) {
        case DT_NULL:
            return DT_OK;
        case DT_STRING:
            *(char**)out = _dt_str_chars(value);
            return DT_OK;
        case DT_OBJECT:
            *(dt_object_d**)out = value->data.obj;
            return DT_OK;
        case DT_ARRAY:
            *(const dt_array_d**)out = &value->data.arr;
            return DT_OK;
        default:
            if (s >= DT_TYPE_COUNT)
                return DT_TYPE_MISMATCH;
            memcpy(out, value->data.raw, (size_t)_dt_type_width(s));
            return DT_OK;
        }
    }
    if (!_dt_is_number(s) || !_dt_is_number(t) || t < s)
        return DT_TYPE_MISMATCH;
    if (t == DT_SINGLE) {
        float f = (float)_dt_number_as_double(value);
        memcpy(out, &f, sizeof f);
    } else if (t == DT_DOUBLE) {
        double d = _dt_number_as_double(value);
        memcpy(out, &d, sizeof d);
    } else {
        uint32_t bits = _dt_int_bits(value);
        int width = _dt_type_width(t);
        if (width == 1) {
            uint8_t b = (uint8_t)bits;
            memcpy(out, &b, 1);
        } else if (width == 2) {
            uint16_t h = (uint16_t)bits;
            memcpy(out, &h, 2);
        } else {
            memcpy(out, &bits, 4);
        }
    }
    return DT_OK;
}

void dt_value_mem_move(dt_value_d* dst, const dt_value_d* src)
{
    assert(dst && src);
    _dt_raw_write();
    memmove(dst, src, sizeof *dst);
    /* Either place may be a tree's slot or a value of the caller's: what
     * moved owns no piece of a tree's blocks. */
    _dt_value_detach(dst);
}

void dt_value_mem_swap(dt_value_d* a, dt_value_d* b)
{
    assert(a && b);
    _dt_raw_write();
    dt_memswap(a, b, sizeof *a);
    _dt_value_detach(a);
    _dt_value_detach(b);
}

static void _dt_clone(const dt_value_d* src, dt_value_d* dst)
{
    switch (src->type) {
    case DT_STRING:
        _dt_value_set_string(dst, _dt_str_chars(src), _dt_str_length(src));
        break;
    case DT_OBJECT: {
        const dt_object_d* so = src->data.obj;
        _dt_value_set_object(dst);
        dt_object_d* o = dst->data.obj;
        uint32_t n = _dt_count(so->count);
        _dt_object_reserve(o, n);
        for (uint32_t i = 0; i < n; ++i) {
            _dt_member_t* m = _dt_object_append(o);
            _dt_clone(&_dt_object_members(so)[i].key, &m->key);
            _dt_clone(&_dt_object_members(so)[i].value, &m->value);
        }
        o->count |= so->count & DT_READONLY_MARK;
        break;
    }
    case DT_ARRAY: {
        uint32_t n = _dt_array_count(&src->data.arr);
        _dt_make_array(NULL, dst, NULL, n);
        *_dt_array_word(&dst->data.arr) |= _dt_array_word_of(&src->data.arr) & DT_READONLY_MARK;
        for (uint32_t i = 0; i < n; ++i)
            _dt_clone(&src->data.arr.elems[i], &dst->data.arr.elems[i]);
        break;
    }
    default:
        memcpy(dst, src, sizeof *dst);
        break;
    }
}

void _dt_value_clone(const dt_value_d* src, dt_value_d* dst)
{
    _dt_value_clear(dst);
    _dt_clone(src, dst);
}

void dt_clone_value(dt_datatree_d* tree, const dt_value_d* src, dt_value_d* dst)
{
    assert(tree && src && dst);
    (void)tree;
    if (src == dst)
        return; /* a value is its own copy; clearing first would destroy the source */
    _dt_raw_write();
    _dt_value_clear(dst);
    _dt_clone(src, dst);
}

static int _dt_sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

static int _dt_compare_double(double l, double r)
{
    if (l == r)
        return 0;
    return l > r ? 1 : -1;
}

int dt_value_compare(const dt_value_d* lhs, const dt_value_d* rhs, dt_bool_t strict)
{
    assert(lhs && rhs);
    if (lhs->type != rhs->type)
        return lhs->type > rhs->type ? 1 : -1;
    switch (lhs->type) {
    case DT_NULL:
        return 0;
    case DT_BOOL:
        return (lhs->data.i32 != 0) - (rhs->data.i32 != 0);
    case DT_SINGLE:
        return _dt_compare_double(lhs->data.f32, rhs->data.f32);
    case DT_DOUBLE:
        return _dt_compare_double(lhs->data.f64, rhs->data.f64);
    case DT_STRING:
    {
        const char* l = _dt_str_chars(lhs);
        const char* r = _dt_str_chars(rhs);
        return l == r ? 0 : _dt_sign(strcmp(l, r));
    }
    case DT_OBJECT: {
        const dt_object_d* l = lhs->data.obj;
        const dt_object_d* r = rhs->data.obj;
        uint32_t ln = _dt_count(l->count), rn = _dt_count(r->count);
        for (uint32_t i = 0; i < ln && i < rn; ++i) {
            int c = dt_value_compare(&_dt_object_members(l)[i].key, &_dt_object_members(r)[i].key, DT_TRUE);
            if (!c)
                c = dt_value_compare(&_dt_object_members(l)[i].value, &_dt_object_members(r)[i].value, DT_TRUE);
            if (c)
                return c;
        }
        return ln == rn ? 0 : ln > rn ? 1 : -1;
    }
    case DT_ARRAY: {
        const dt_array_d* l = &lhs->data.arr;
        const dt_array_d* r = &rhs->data.arr;
        uint32_t ln = _dt_array_count(l), rn = _dt_array_count(r);
        for (uint32_t i = 0; i < ln && i < rn; ++i) {
            int c = dt_value_compare(&l->elems[i], &r->elems[i], DT_TRUE);
            if (c)
                return c;
        }
        return ln == rn ? 0 : ln > rn ? 1 : -1;
    }
    default:
        if (strict)
            return dt_memcmp(lhs->data.raw, rhs->data.raw, sizeof lhs->data.raw);
        return _dt_compare_double(_dt_number_as_double(lhs), _dt_number_as_double(rhs));
    }
}

const char* dt_status_message(dt_status_t status)
{
    if ((unsigned int)status >= DT_STATUS_COUNT) {
        _dt_trace("dt_status_message: invalid status %d", (int)status);
        return NULL;
    }
    return _DT_STATUS_MSG[status];
}

unsigned int dt_ver(void) { return kLibraryVersion; }
unsigned int dt_bver(void) { return kBinaryVersion; }
int dt_allocated(void) { return -1; }

/* ---- arrays ---- */

void dt_array_elem_count(dt_datatree_d* tree, const dt_array_d* array, size_t* count)
{
    assert(tree && array && count);
    (void)tree;
    *count = _dt_array_count(array);
}

void dt_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d** elem)
{
    assert(tree && array && elem);
    (void)tree;
    *elem = index < _dt_array_count(array) ? &array->elems[index] : NULL;
}

void dt_foreach_array_elem(dt_datatree_d* tree, dt_array_d* array, dt_array_elem_fn fn)
{
    assert(tree && array && fn);
    uint32_t n = _dt_array_count(array);
    for (uint32_t i = 0; i < n; ++i)
        fn(tree, array, &array->elems[i], i);
}

dt_status_t dt_insert_array_elem(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* value)
{
    assert(tree && array && value);
    (void)tree;
    _dt_array_edited(array);
    if (_dt_array_readonly(array))
        return DT_READONLY;
    uint32_t n = _dt_array_count(array);
    if (index > n)
        return DT_INDEX_OUT_OF_RANGE;
    _dt_array_append(array);
    if (index < n) {
        memmove(&array->elems[index + 1], &array->elems[index], (n - index) * sizeof *array->elems);
        memset(&array->elems[index], 0, sizeof *array->elems);
    }
    dt_memswap(value, &array->elems[index], sizeof *value);
    return DT_OK;
}

dt_status_t dt_add_array_elem(dt_datatree_d* tree, dt_array_d* array, dt_value_d* value, size_t* index)
{
    assert(tree && array && value);
    size_t at = _dt_array_count(array);
    if (index)
        *index = at;
    return dt_insert_array_elem(tree, array, at, value);
}

dt_status_t dt_udpate_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* value)
{
    assert(tree && array && value);
    (void)tree;
    _dt_array_edited(array);
    if (_dt_array_readonly(array))
        return DT_READONLY;
    if (index >= _dt_array_count(array))
        return DT_INDEX_OUT_OF_RANGE;
    _dt_value_clear(&array->elems[index]);
    memcpy(&array->elems[index], value, sizeof *value);
    return DT_OK;
}

/* Moves the element out as it is, pieces in the tree's blocks included. */
static dt_status_t _dt_take_array_elem(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* out)
{
    assert(tree && array && out);
    (void)tree;
    _dt_array_edited(array);
    if (_dt_array_readonly(array))
        return DT_READONLY;
    uint32_t n = _dt_array_count(array);
    if (index >= n)
        return DT_INDEX_OUT_OF_RANGE;
    uint32_t* word = _dt_array_word(array);
    memcpy(out, &array->elems[index], sizeof *out);
    memmove(&array->elems[index], &array->elems[index + 1], (n - 1 - index) * sizeof *array->elems);
    --n;
    if (!n) { /* an emptied array holds no storage */
        if (!_dt_array_in_blocks(array))
            free(_dt_array_store(array));
        array->elems = NULL;
        *word &= DT_READONLY_MARK;
    } else {
        /* In the blocks, the slot let go is not used again: the array moves
         * to the heap when it grows. */
        *word = (*word & ~DT_ARRAY_COUNT_MASK) | n;
    }
    return DT_OK;
}

dt_status_t dt_remove_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index, dt_value_d* out)
{
    dt_status_t st = _dt_take_array_elem(tree, array, index, out);
    if (st == DT_OK)
        _dt_value_detach(out); /* the caller's value outlives the tree's blocks */
    return st;
}

dt_status_t dt_delete_array_elem_at(dt_datatree_d* tree, dt_array_d* array, size_t index)
{
    dt_value_d tmp;
    memset(&tmp, 0, sizeof tmp);
    dt_status_t st = _dt_take_array_elem(tree, array, index, &tmp);
    _dt_value_clear(&tmp);
    return st;
}

dt_status_t dt_clear_array_elem(dt_datatree_d* tree, dt_array_d* array)
{
    assert(tree && array);
    (void)tree;
    _dt_array_edited(array);
    if (_dt_array_readonly(array))
        return DT_READONLY;
    /* The array's own value, emptied; the read-only mark stays clear. */
    dt_value_d* whole = (dt_value_d*)((char*)array - offsetof(dt_value_d, data));
    _dt_value_clear(whole);
    _dt_array_start(whole, NULL, NULL, 0);
    return DT_OK;
}

/* ---- objects ---- */

void dt_object_member_count(dt_datatree_d* tree, const dt_object_d* object, size_t* count)
{
    assert(tree && object && count);
    (void)tree;
    *count = _dt_count(object->count);
}

void dt_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d** key, dt_value_d** value)
{
    assert(tree && object && (key || value));
    (void)tree;
    int in_range = index < _dt_count(object->count);
    if (key)
        *key = in_range ? &_dt_object_members(object)[index].key : NULL;
    if (value)
        *value = in_range ? &_dt_object_members(object)[index].value : NULL;
}

void dt_find_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, const dt_value_d* key, dt_value_d** value,
                                  size_t* index)
{
    assert(tree && object && key && (value || index));
    (void)tree;
    uint32_t at = _dt_object_find(object, key);
    if (value)
        *value = at != kNoMember ? &_dt_object_members(object)[at].value : NULL;
    if (index)
        *index = at != kNoMember ? at : (size_t)-1;
}

void dt_foreach_object_member(dt_datatree_d* tree, dt_object_d* object, dt_object_member_fn fn)
{
    assert(tree && object && fn);
    uint32_t n = _dt_count(object->count);
    for (uint32_t i = 0; i < n; ++i)
        fn(tree, object, &_dt_object_members(object)[i].key, &_dt_object_members(object)[i].value, i);
}

dt_status_t dt_insert_object_member(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* key,
                                    dt_value_d* value)
{
    assert(tree && object && key && value);
    (void)tree;
    _dt_object_edited(object);
    if (object->count & DT_READONLY_MARK)
        return DT_READONLY;
    uint32_t n = _dt_count(object->count);
    if (index > n)
        return DT_INDEX_OUT_OF_RANGE;
    if (_dt_object_find(object, key) != kNoMember)
        return DT_KEY_EXISTS;
    _dt_object_append(object);
    if (index < n) {
        /* The members after it move: the index is rebuilt at the next
         * look-up. */
        memmove(&_dt_object_members(object)[index + 1], &_dt_object_members(object)[index], (n - index) * sizeof(_dt_member_t));
        memset(&_dt_object_members(object)[index], 0, sizeof(_dt_member_t));
        _dt_object_drop_index(object);
    }
    _dt_member_t* m = &_dt_object_members(object)[index];
    dt_memswap(key, &m->key, sizeof *key);
    dt_memswap(value, &m->value, sizeof *value);
    if (index == n)
        _dt_object_index_last(object);
    return DT_OK;
}

dt_status_t dt_add_object_member(dt_datatree_d* tree, dt_object_d* object, dt_value_d* key, dt_value_d* value,
                                 size_t* index)
{
    assert(tree && object && key && value);
    size_t at = _dt_count(object->count);
    if (index)
        *index = at;
    return dt_insert_object_member(tree, object, at, key, value);
}

dt_status_t dt_update_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* value)
{
    assert(tree && object && value);
    (void)tree;
    _dt_object_edited(object);
    if (object->count & DT_READONLY_MARK)
        return DT_READONLY;
    if (index >= _dt_count(object->count))
        return DT_INDEX_OUT_OF_RANGE;
    dt_value_d* slot = &_dt_object_members(object)[index].value;
    _dt_value_clear(slot);
    memcpy(slot, value, sizeof *value);
    return DT_OK;
}

dt_status_t dt_update_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, const dt_value_d* key,
                                           dt_value_d* value)
{
    assert(tree && object && key && value);
    uint32_t at = _dt_object_find(object, key);
    if (at == kNoMember)
        return DT_KEY_NOT_FOUND;
    return dt_update_object_member_at(tree, object, at, value);
}

/* Whether p is a slot of the object's member array. */
static int _dt_in_members(const dt_object_d* o, const dt_value_d* p, uint32_t n)
{
    const char* first = (const char*)_dt_object_members(o);
    const char* at = (const char*)p;
    return n && at >= first && at < first + (size_t)n * sizeof(_dt_member_t);
}

/* Moves the member's key and value out: as they are, pieces in the tree's
 * blocks included, or with detach, copied off the blocks. A key or value slot inside the member array itself (the
 * member's own, from dt_object_member_at) cannot receive them, since the
 * members after it move: what would go there is destroyed instead. */
static dt_status_t _dt_take_object_member(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* key,
                                          dt_value_d* value, int detach)
{
    assert(tree && object && key && value);
    (void)tree;
    _dt_object_edited(object);
    if (object->count & DT_READONLY_MARK)
        return DT_READONLY;
    uint32_t n = _dt_count(object->count);
    if (index >= n)
        return DT_INDEX_OUT_OF_RANGE;
    _dt_member_t taken = _dt_object_members(object)[index];
    const int key_inside = _dt_in_members(object, key, n);
    const int value_inside = _dt_in_members(object, value, n);
    memmove(&_dt_object_members(object)[index], &_dt_object_members(object)[index + 1], (n - 1 - index) * sizeof(_dt_member_t));
    object->count = (object->count & DT_READONLY_MARK) | (n - 1);
    _dt_object_drop_index(object);
    _dt_clear_readonly(&taken.key);
    _dt_clear_readonly(&taken.value);
    if (key_inside) {
        _dt_value_clear(&taken.key);
    } else {
        _dt_value_clear(key);
        memcpy(key, &taken.key, sizeof *key);
        if (detach)
            _dt_value_detach(key);
    }
    if (value_inside) {
        _dt_value_clear(&taken.value);
    } else {
        memcpy(value, &taken.value, sizeof *value);
        if (detach)
            _dt_value_detach(value);
    }
    return DT_OK;
}

dt_status_t dt_remove_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index, dt_value_d* key,
                                       dt_value_d* value)
{
    /* The caller's key and value outlive the tree's blocks. */
    return _dt_take_object_member(tree, object, index, key, value, 1);
}

dt_status_t dt_remove_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, dt_value_d* key,
                                           dt_value_d* value)
{
    assert(tree && object && key && value);
    uint32_t at = _dt_object_find(object, key);
    if (at == kNoMember)
        return DT_KEY_NOT_FOUND;
    return dt_remove_object_member_at(tree, object, at, key, value);
}

dt_status_t dt_delete_object_member_at(dt_datatree_d* tree, dt_object_d* object, size_t index)
{
    dt_value_d key, value;
    memset(&key, 0, sizeof key);
    memset(&value, 0, sizeof value);
    dt_status_t st = _dt_take_object_member(tree, object, index, &key, &value, 0);
    _dt_value_clear(&key);
    _dt_value_clear(&value);
    return st;
}

dt_status_t dt_delete_object_member_by_key(dt_datatree_d* tree, dt_object_d* object, const dt_value_d* key)
{
    assert(tree && object && key);
    uint32_t at = _dt_object_find(object, key);
    if (at == kNoMember)
        return DT_KEY_NOT_FOUND;
    return dt_delete_object_member_at(tree, object, at);
}

dt_status_t dt_clear_object_member(dt_datatree_d* tree, dt_object_d* object)
{
    assert(tree && object);
    (void)tree;
    _dt_object_edited(object);
    if (object->count & DT_READONLY_MARK)
        return DT_READONLY;
    _dt_object_drop_index(object);
    _dt_object_destroy_members(object);
    object->count &= DT_READONLY_MARK;
    return DT_OK;
}
