// The module's heap entry points: plain forwarders to the C library heap. The
// debug forms take a file, function and line and ignore them.
#pragma once
#include <cstddef>
#include <new>

void* gf_malloc(size_t size);
void* gf_malloc_d(size_t size, const char* file, const char* function, int line);
void* gf_calloc(size_t count, size_t size);
void* gf_calloc_d(size_t count, size_t size, const char* file, const char* function, int line);
void* gf_realloc(void* p, size_t size);
void* gf_realloc_d(void* p, size_t size, const char* file, const char* function, int line);
void gf_free(void* p);
void gf_free_d(void* p, const char* file, const char* function, int line);

void* gfh_malloc(size_t size);
void* gfh_malloc_d(size_t size, const char* file, const char* function, int line);
void* gfh_calloc(size_t count, size_t size);
void* gfh_realloc(void* p, size_t size);
void* gfh_realloc_d(void* p, size_t size, const char* file, const char* function, int line);
void gfh_free(void* p);
void gfh_free_d(void* p, const char* file, const char* function, int line);

// Heap reports: there is no accounting, so these report nothing.
size_t gf_getFreeSize();
size_t gf_getMemSize();
void gf_freeHeap();
bool gf_checkMemory();
void gf_dumpMemoryLeak();
void gf_initDbgMemory();
void gf_setBreakAlloc(long allocation);
void gf_showMemoryReport();
// Hands the whole free pages inside the heap back to the system. The C
// library gives back only the free space at the heap's top by itself: what a
// page freed below a block still in use stays resident until this runs.
void gf_trimHeap();

// Tagged forms of new and delete. The plain forms are the standard library's
// (they throw std::bad_alloc; only the nothrow forms return null); these only
// forward to them.
void* operator new(size_t size, unsigned flags);
void* operator new[](size_t size, unsigned flags);
void* operator new(size_t size, const char* file, const char* function, int line);
void* operator new[](size_t size, const char* file, const char* function, int line);
void* operator new(size_t size, unsigned flags, const char* file, const char* function, int line);
void* operator new[](size_t size, unsigned flags, const char* file, const char* function, int line);
void operator delete(void* p, unsigned flags) noexcept;
void operator delete[](void* p, unsigned flags) noexcept;
void operator delete(void* p, const char* file, const char* function, int line) noexcept;
void operator delete[](void* p, const char* file, const char* function, int line) noexcept;
void operator delete(void* p, unsigned flags, const char* file, const char* function, int line) noexcept;
void operator delete[](void* p, unsigned flags, const char* file, const char* function, int line) noexcept;
