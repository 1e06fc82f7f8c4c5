/*
 * Serves two families of C-style heap calls from one allocator, the C library's, and keeps no
 * state of its own. A block from either family, debug form or not, can therefore be resized or
 * freed through the other. The tagged operators go through the global operator new and delete
 * instead, so their blocks must not be mixed with the malloc family.
 */
#include "GEBase/GFHeap.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void* gf_malloc(size_t size) { return malloc(size); }
void* gf_malloc_d(size_t size, const char*, const char*, int) { return malloc(size); }
void* gf_calloc(size_t count, size_t size) { return calloc(count, size); }
void* gf_calloc_d(size_t count, size_t size, const char*, const char*, int) { return calloc(count, size); }
// On failure realloc returns null and leaves the old block allocated, so keep the old pointer
// until the result is checked.
void* gf_realloc(void* p, size_t size) { return realloc(p, size); }
void* gf_realloc_d(void* p, size_t size, const char*, const char*, int) { return realloc(p, size); }
void gf_free(void* p) { free(p); }
void gf_free_d(void* p, const char*, const char*, int) { free(p); }

void* gfh_malloc(size_t size) { return malloc(size); }
void* gfh_malloc_d(size_t size, const char*, const char*, int) { return malloc(size); }
void* gfh_calloc(size_t count, size_t size) { return calloc(count, size); }
void* gfh_realloc(void* p, size_t size) { return realloc(p, size); }
void* gfh_realloc_d(void* p, size_t size, const char*, const char*, int) { return realloc(p, size); }
void gfh_free(void* p) { free(p); }
void gfh_free_d(void* p, const char*, const char*, int) { free(p); }

size_t gf_getFreeSize() { return 0; }
size_t gf_getMemSize() { return 0; }
void gf_freeHeap() {}
// True whatever state the heap is in: nothing is examined.
bool gf_checkMemory() { return true; }
void gf_dumpMemoryLeak() {}
void gf_initDbgMemory() {}
void gf_setBreakAlloc(long) {}
void gf_showMemoryReport() {}

void gf_trimHeap()
{
#if defined(__GLIBC__)
    // The 0 asks glibc to keep no spare room at the heap's top; with other C libraries the
    // function does nothing.
    malloc_trim(0);
#endif
}

void* operator new(size_t size, unsigned) { return ::operator new(size); }
void* operator new[](size_t size, unsigned) { return ::operator new[](size); }
void* operator new(size_t size, const char*, const char*, int) { return ::operator new(size); }
void* operator new[](size_t size, const char*, const char*, int) { return ::operator new[](size); }
void* operator new(size_t size, unsigned, const char*, const char*, int) { return ::operator new(size); }
void* operator new[](size_t size, unsigned, const char*, const char*, int) { return ::operator new[](size); }
// The compiler calls a tagged delete only when a constructor throws inside the matching tagged
// new; an ordinary delete expression uses the plain form.
void operator delete(void* p, unsigned) noexcept { ::operator delete(p); }
void operator delete[](void* p, unsigned) noexcept { ::operator delete[](p); }
void operator delete(void* p, const char*, const char*, int) noexcept { ::operator delete(p); }
void operator delete[](void* p, const char*, const char*, int) noexcept { ::operator delete[](p); }
void operator delete(void* p, unsigned, const char*, const char*, int) noexcept { ::operator delete(p); }
void operator delete[](void* p, unsigned, const char*, const char*, int) noexcept { ::operator delete[](p); }
