/* Helpers of the key index. */
#include "data_tree/misc.h"

#include <stdio.h>
#include <stdlib.h>

/* Because malloc(0) may return null, a zero size can end the process here too. */
void* SafeMalloc(size_t size)
{
    void* result = malloc(size);
    if (!result) {
        printf("memory overflow: malloc failed in SafeMalloc.");
        printf("  Exiting Program.\n");
        exit(-1);
    }
    return result;
}

/* Unlike the standard assert macro, this check stays active when NDEBUG is defined. */
void Assert(int flag, const char* message)
{
    if (!flag) {
        printf("Assertion Failed: %s\n", message);
        exit(-1);
    }
}

void* NullFunction(void* arg)
{
    return arg;
}
