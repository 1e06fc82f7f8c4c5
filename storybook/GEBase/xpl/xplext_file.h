/* Script sources: a text file of named blocks ("name : { body }", separated
 * by commas) loaded whole and split once; a block's body is found by name. */
#ifndef XPLEXT_FILE_H
#define XPLEXT_FILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { XPLEXT_MAX_BLOCKS = 100 };

typedef struct xplext_block_t {
    const char* name; /* a word inside the text, ended by a blank, ',', ':' or a quote */
    const char* body; /* inside the text; ends before the next '}' */
} xplext_block_t;

typedef struct xplext_source_t {
    xplext_block_t* blocks; /* sorted by name */
    unsigned int count;
    char* text;
} xplext_source_t;

/* Null when the file cannot be opened. */
xplext_source_t* xplext_load_source(const char* path);
/* Frees the source (which may be null); returns 1. */
int xplext_unload_source(xplext_source_t* source);
/* The body of the block with exactly this name, or null (also for a null
 * source, such as one that did not load). */
const char* xplext_find_source(const xplext_source_t* source, const char* name);

/* Reads a whole file into a new zero-terminated buffer (released with free);
 * null when it cannot be opened or read. The length read goes to *length. */
char* _xplext_freadall(const char* path, size_t* length);

#ifdef __cplusplus
}
#endif

#endif
