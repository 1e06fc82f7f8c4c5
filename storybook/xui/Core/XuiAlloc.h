// The UI runtime's memory functions: every allocation of the UI framework
// (values, arrays, class records, object parts, instances) goes through them.
// The file, function and line tags are accepted and not kept.
#pragma once

#include <cstddef>

void* XuiAllocFunc(size_t size);
void* XuiAllocTaggedFunc(size_t size, const char* file, const char* function, int line);
void* XuiReallocFunc(void* block, size_t size);
void* XuiReallocTaggedFunc(void* block, size_t size, const char* file, const char* function, int line);
// Releases a block of any of the above; null is accepted.
void XuiFree(void* block);
// No bookkeeping is kept: always 0.
size_t XuiGetMemorySize(void* block);

#define XUI_ALLOC(size) XuiAllocTaggedFunc((size), __FILE__, __func__, __LINE__)
