/* Command-script reader: a tiny interpreter for texts of command words and
 * their parameters, with quoted comments, an if/then/elseif/else/endif
 * construct and a "yield" word that suspends a run. It neither allocates nor
 * owns the text; the data tree's text form uses its cursor primitives. */
#ifndef XPL_H
#define XPL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum xpl_status_t {
    XPL_OK = 0,
    XPL_YIELD = 1,
    XPL_FUNC_NOT_FOUND = 2,
    XPL_BUFFER_TOO_SMALL = 3,
    XPL_NOT_COMMENT = 4,
    XPL_NO_PARAM = 5,
    XPL_BAD_NUMBER = 6,
    XPL_BAD_ESCAPE = 7
} xpl_status_t;

struct xpl_context_t;

typedef xpl_status_t (*xpl_func_t)(struct xpl_context_t* ctx);

/* One command; a table ends with an entry whose name or function is null. */
typedef struct xpl_func_info_t {
    const char* name;
    xpl_func_t func;
} xpl_func_info_t;

/* Extra separator test: non-zero for a character that also ends a parameter. */
typedef int (*xpl_is_separator_fn)(unsigned char c);
/* Non-zero where an escape sequence starts inside a quoted parameter. */
typedef int (*xpl_is_escape_fn)(unsigned char c);
/* Decodes one escape sequence at *in into *out, advancing both; non-zero on
 * success. It writes at most 8 bytes. */
typedef int (*xpl_escape_parse_fn)(char** out, const char** in);

typedef struct xpl_context_t {
    xpl_func_info_t* funcs;
    unsigned int funcs_count;
    const char* text;
    const char* cursor;
    unsigned int bool_composing; /* 0 set, 1 or, 2 and */
    unsigned int bool_value;
    int if_nesting;
    xpl_is_separator_fn is_separator;
    xpl_is_escape_fn is_escape;
    xpl_escape_parse_fn escape_parse;
    void* userdata;
    unsigned int close_report;
    int pfunc_hack;
} xpl_context_t;

int xpl_open(xpl_context_t* ctx, xpl_func_info_t* funcs, xpl_is_separator_fn is_separator);
int xpl_close(xpl_context_t* ctx);
int xpl_load(xpl_context_t* ctx, const char* text);
int xpl_unload(xpl_context_t* ctx);
int xpl_reload(xpl_context_t* ctx);

xpl_status_t xpl_skip_comment(xpl_context_t* ctx);
xpl_status_t xpl_peek_func(xpl_context_t* ctx, xpl_func_info_t** entry);
xpl_status_t xpl_step(xpl_context_t* ctx);
xpl_status_t xpl_run(xpl_context_t* ctx);

xpl_status_t xpl_has_param(xpl_context_t* ctx);
xpl_status_t xpl_pop_string(xpl_context_t* ctx, char* buf, size_t size);
/* Numbers are kept to the 32-bit range of the device's long. */
xpl_status_t xpl_pop_long(xpl_context_t* ctx, long* out);
xpl_status_t xpl_pop_double(xpl_context_t* ctx, double* out);
xpl_status_t xpl_push_bool(xpl_context_t* ctx, int flag);

/* Core words; a user registers them in its own table under the names "if",
 * "then", "elseif", "else", "endif", "and", "or" and "yield". */
xpl_status_t _xpl_core_if(xpl_context_t* ctx);
xpl_status_t _xpl_core_then(xpl_context_t* ctx);
xpl_status_t _xpl_core_elseif(xpl_context_t* ctx);
xpl_status_t _xpl_core_else(xpl_context_t* ctx);
xpl_status_t _xpl_core_endif(xpl_context_t* ctx);
xpl_status_t _xpl_core_and(xpl_context_t* ctx);
xpl_status_t _xpl_core_or(xpl_context_t* ctx);
xpl_status_t _xpl_core_yield(xpl_context_t* ctx);

/* Character classes and cursor helpers shared with the data tree. */
int _xpl_is_blank(unsigned char c);
int _xpl_is_comma(unsigned char c);
int _xpl_is_colon(unsigned char c);
int _xpl_is_squote(unsigned char c);
int _xpl_is_dquote(unsigned char c);
int _xpl_is_separator(const xpl_context_t* ctx, unsigned char c);
/* Moves *p past blanks; returns how many were passed. */
size_t _xpl_trim(const char** p);
/* Passes blanks and comments at the cursor. */
void _xpl_skip_blanks_and_comments(xpl_context_t* ctx);
/* Compares the word at p (ended by a blank, ',', ':', a quote or the end)
 * with the word of a name: -1, 0 or 1 on unsigned bytes; a word that is a
 * prefix of the other comes first. */
int _xpl_strcmp(const char* p, const char* name);
/* 64-bit strtol clamped to the 32-bit range, as on the device. */
long _xpl_strtol32(const char* s, char** end, int base);

#ifdef __cplusplus
}
#endif

#endif
