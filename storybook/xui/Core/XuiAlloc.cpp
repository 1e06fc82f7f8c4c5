/*
 * Forwards the UI runtime's memory calls to the gf heap functions; the tagged variants pass the
 * caller's file, function and line along, and XuiFree releases blocks of either kind.
 */
#include "xui/Core/XuiAlloc.h"

#include "GEBase/GFHeap.h"

void* XuiAllocFunc(size_t size)
{
    return gf_malloc(size);
}

void* XuiAllocTaggedFunc(size_t size, const char* file, const char* function, int line)
{
    return gf_malloc_d(size, file, function, line);
}

void* XuiReallocFunc(void* block, size_t size)
{
    return gf_realloc(block, size);
}

void* XuiReallocTaggedFunc(void* block, size_t size, const char* file, const char* function, int line)
{
    return gf_realloc_d(block, size, file, function, line);
}

void XuiFree(void* block)
{
    gf_free(block);
}

size_t XuiGetMemorySize(void*)
{
    return 0;
}
