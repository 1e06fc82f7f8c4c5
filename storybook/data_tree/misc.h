/* Helpers of the key index: allocation that cannot fail quietly, a
 * consistency check that ends the process, and a do-nothing function. */
#ifndef DT_MISC_H
#define DT_MISC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The memory, or the process ends with status -1 after a message. */
void* SafeMalloc(size_t size);
/* Ends the process with status -1 after a message when flag is zero. */
void Assert(int flag, const char* message);
/* Returns its argument. */
void* NullFunction(void* arg);

#ifdef __cplusplus
}
#endif

#endif
