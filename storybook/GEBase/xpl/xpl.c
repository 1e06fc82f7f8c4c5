/* Command-script reader: cursor primitives, command lookup and the core words. */
#include "GEBase/xpl/xpl.h"

#include <assert.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int _xpl_is_blank(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

int _xpl_is_comma(unsigned char c) { return c == ','; }
int _xpl_is_colon(unsigned char c) { return c == ':'; }
int _xpl_is_squote(unsigned char c) { return c == '\''; }
int _xpl_is_dquote(unsigned char c) { return c == '"'; }

/* A command name ends here; the context's separator test plays no part. */
static int _xpl_is_word_end(unsigned char c)
{
    return c == 0 || _xpl_is_blank(c) || _xpl_is_comma(c) || _xpl_is_colon(c) || _xpl_is_squote(c) ||
           _xpl_is_dquote(c);
}

/* The five built-in kinds always separate; the context's own test can add characters but not take
   any away. */
int _xpl_is_separator(const xpl_context_t* ctx, unsigned char c)
{
    if (_xpl_is_blank(c) || _xpl_is_comma(c) || _xpl_is_colon(c) || _xpl_is_squote(c) || _xpl_is_dquote(c))
        return 1;
    return ctx->is_separator && ctx->is_separator(c);
}

size_t _xpl_trim(const char** p)
{
    size_t n = 0;
    /* The closing NUL is not a blank, so the loop stops at the end of the text. */
    while (_xpl_is_blank((unsigned char)**p)) {
        ++*p;
        ++n;
    }
    return n;
}

void _xpl_skip_blanks_and_comments(xpl_context_t* ctx)
{
    /* A comment may be followed by blanks and another comment, so both are skipped in turn until
       neither is left. */
    do {
        _xpl_trim(&ctx->cursor);
    } while (xpl_skip_comment(ctx) == XPL_OK);
}

/* Compares two words that end at a NUL, blank, comma, colon or quote, so a name can be matched
   against the middle of the script text. "wait 5" equals "wait", while "go" sorts before "goto"
   because its end counts as 0. */
int _xpl_strcmp(const char* p, const char* name)
{
    for (;; ++p, ++name) {
        unsigned char a = _xpl_is_word_end((unsigned char)*p) ? 0 : (unsigned char)*p;
        unsigned char b = _xpl_is_word_end((unsigned char)*name) ? 0 : (unsigned char)*name;
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

long _xpl_strtol32(const char* s, char** end, int base)
{
    long v = strtol(s, end, base);
    /* Where long has 64 bits, strtol lets larger values through, and they are brought into the
       32-bit range here. */
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return v;
}

static int _xpl_func_info_srt_cmp(const void* l, const void* r)
{
    /* Must order names exactly as _xpl_func_info_sch_cmp does, or bsearch would miss entries. */
    return _xpl_strcmp(((const xpl_func_info_t*)l)->name, ((const xpl_func_info_t*)r)->name);
}

static int _xpl_func_info_sch_cmp(const void* key, const void* entry)
{
    return _xpl_strcmp((const char*)key, ((const xpl_func_info_t*)entry)->name);
}

int xpl_open(xpl_context_t* ctx, xpl_func_info_t* funcs, xpl_is_separator_fn is_separator)
{
    assert(ctx);
    /* Also clears the escape hooks, so is_escape and escape_parse have to be set after xpl_open. */
    memset(ctx, 0, sizeof *ctx);
    unsigned int n = 0;
    /* The table ends at the first entry without a name or a function. A null table counts as
       empty, and then no word is found. */
    while (funcs && funcs[n].name && funcs[n].func)
        ++n;
    /* Sorts the caller's own array for the bsearch in xpl_peek_func. The array must be writable
       and must outlive the context, which keeps a pointer to it. */
    if (n > 1)
        qsort(funcs, n, sizeof *funcs, _xpl_func_info_srt_cmp);
    ctx->funcs = funcs;
    ctx->funcs_count = n;
    ctx->is_separator = is_separator;
    ctx->close_report = 1;
    return 0;
}

int xpl_close(xpl_context_t* ctx)
{
    assert(ctx);
    if (ctx->close_report)
        printf("XPL closed, pfunc_hack code: %d\n", ctx->pfunc_hack);
    memset(ctx, 0, sizeof *ctx);
    return 0;
}

int xpl_load(xpl_context_t* ctx, const char* text)
{
    assert(ctx && text);
    if (ctx->text)
        xpl_unload(ctx);
    /* The text is not copied, so it must stay valid and unchanged until it is unloaded or
       replaced. */
    ctx->text = text;
    ctx->cursor = text;
    return 0;
}

int xpl_unload(xpl_context_t* ctx)
{
    assert(ctx);
    ctx->text = NULL;
    ctx->cursor = NULL;
    return 0;
}

int xpl_reload(xpl_context_t* ctx)
{
    assert(ctx && ctx->text);
    ctx->cursor = ctx->text;
    return 0;
}

xpl_status_t xpl_skip_comment(xpl_context_t* ctx)
{
    assert(ctx && ctx->cursor);
    if (!_xpl_is_squote((unsigned char)*ctx->cursor))
        return XPL_NOT_COMMENT;
    /* Comments stand between single quotes and do not nest. One without a closing quote runs to
       the end of the text. */
    const char* close = strchr(ctx->cursor + 1, '\'');
    ctx->cursor = close ? close + 1 : ctx->cursor + strlen(ctx->cursor);
    return XPL_OK;
}

/* Not a pure look-ahead: blanks and comments are skipped, and one comma is consumed and reported
   as XPL_OK with a null entry. A command word is left under the cursor for the caller to pass.
   Callers must therefore test the entry as well as the status. */
xpl_status_t xpl_peek_func(xpl_context_t* ctx, xpl_func_info_t** entry)
{
    assert(ctx && ctx->cursor);
    if (entry)
        *entry = NULL;
    _xpl_skip_blanks_and_comments(ctx);
    if (_xpl_is_comma((unsigned char)*ctx->cursor)) {
        ++ctx->cursor;
        return XPL_OK;
    }
    /* An empty word never names a command, so every skip moves on. */
    if (_xpl_is_word_end((unsigned char)*ctx->cursor) || ctx->funcs_count == 0)
        return XPL_FUNC_NOT_FOUND;
    xpl_func_info_t* found = (xpl_func_info_t*)bsearch(ctx->cursor, ctx->funcs, ctx->funcs_count,
                                                       sizeof *ctx->funcs, _xpl_func_info_sch_cmp);
    if (!found)
        return XPL_FUNC_NOT_FOUND;
    if (entry)
        *entry = found;
    return XPL_OK;
}

/* Moves past the command's name and the blanks after it, then runs it. */
static xpl_status_t _xpl_call(xpl_context_t* ctx, const xpl_func_info_t* e)
{
    /* The match ended at a word end in both strings, so the table name is as long as the word in
       the text. This needs names without blanks, commas, colons or quotes. */
    ctx->cursor += strlen(e->name);
    _xpl_skip_blanks_and_comments(ctx);
    return e->func(ctx);
}

xpl_status_t xpl_step(xpl_context_t* ctx)
{
    xpl_func_info_t* e = NULL;
    xpl_status_t st = xpl_peek_func(ctx, &e);
    /* The lookup also fails at the end of the text, and trailing blanks or comments must not turn
       a finished script into an error. */
    if (st != XPL_OK)
        return *ctx->cursor ? st : XPL_OK; /* only blanks and comments were left */
    /* The step only passed a comma. */
    if (!e)
        return XPL_OK;
    return _xpl_call(ctx, e);
}

xpl_status_t xpl_run(xpl_context_t* ctx)
{
    assert(ctx && ctx->text && "Empty program");
    xpl_status_t st = XPL_OK;
    /* Any status but XPL_OK stops the run, XPL_YIELD included. The cursor stays where it was, so
       another xpl_run goes on from there. A command must consume its own parameters, or the next
       step looks them up as command names. */
    while (*ctx->cursor && st == XPL_OK)
        st = xpl_step(ctx);
    return st;
}

/* Tells a command whether another parameter follows and moves the cursor onto it. With ", 2" left,
   the comma and the blank are passed and the result is XPL_OK with the cursor on 2. An unquoted
   word that names a command counts as the next command, while a quoted one counts as a parameter. */
xpl_status_t xpl_has_param(xpl_context_t* ctx)
{
    assert(ctx && ctx->cursor);
    _xpl_skip_blanks_and_comments(ctx);
    if (!*ctx->cursor)
        return XPL_NO_PARAM;
    xpl_func_info_t* e = NULL;
    xpl_status_t st = xpl_peek_func(ctx, &e);
    if (st == XPL_OK && !e) {
        /* One comma was passed: blanks after it still separate, a second
         * comma or a command word ends the list. */
        _xpl_skip_blanks_and_comments(ctx);
        if (!*ctx->cursor || _xpl_is_comma((unsigned char)*ctx->cursor))
            return XPL_NO_PARAM;
        st = xpl_peek_func(ctx, &e);
    }
    return st == XPL_OK && e ? XPL_NO_PARAM : XPL_OK;
}

/* Expects the cursor on the parameter itself, since leading blanks are not skipped here; _xpl_call
   and xpl_has_param put it there. On failure the cursor does not move, and buf holds the part read
   so far with its NUL. */
xpl_status_t xpl_pop_string(xpl_context_t* ctx, char* buf, size_t size)
{
    assert(ctx && ctx->cursor && buf);
    const char* p = ctx->cursor;
    size_t n = 0;
    xpl_status_t st = XPL_OK;
    if (size == 0)
        return XPL_BUFFER_TOO_SMALL;
    if (_xpl_is_dquote((unsigned char)*p)) {
        ++p;
        while (*p && !_xpl_is_dquote((unsigned char)*p)) {
            if (ctx->is_escape && ctx->escape_parse && ctx->is_escape((unsigned char)*p)) {
                /* escape_parse must write no more than these 8 bytes and must move its input
                   pointer forward, or the loop would not advance. */
                char tmp[8];
                char* out = tmp;
                const char* in = p;
                if (!ctx->escape_parse(&out, &in)) {
                    st = XPL_BAD_ESCAPE;
                    break;
                }
                size_t k = (size_t)(out - tmp);
                if (n + k + 1 > size) {
                    st = XPL_BUFFER_TOO_SMALL;
                    break;
                }
                memcpy(buf + n, tmp, k);
                n += k;
                p = in;
            } else {
                /* Room is needed for this character and the NUL: "abc" fits a size of 4, but with
                   a size of 3 the loop stops after "ab". */
                if (n + 2 > size) {
                    st = XPL_BUFFER_TOO_SMALL;
                    break;
                }
                buf[n++] = *p++;
            }
        }
        /* Passes the closing quote. When the text ends first, the string is accepted as it stands. */
        if (st == XPL_OK && *p)
            ++p;
    } else {
        while (*p && !_xpl_is_separator(ctx, (unsigned char)*p)) {
            if (n + 2 > size) {
                st = XPL_BUFFER_TOO_SMALL;
                break;
            }
            buf[n++] = *p++;
        }
    }
    buf[n] = 0;
    if (st == XPL_OK)
        ctx->cursor = p;
    return st;
}

/* Pops a parameter into buf (32 bytes) and converts it with one of the
 * standard conversions; 6 when characters are left after the number. */
static xpl_status_t _xpl_pop_number(xpl_context_t* ctx, char* buf, size_t size, long* l, double* d)
{
    xpl_status_t st = xpl_pop_string(ctx, buf, size);
    if (st != XPL_OK)
        return st;
    char* end = NULL;
    /* Base 0 reads the prefix: "0x10" gives 16 and "010" gives 8. */
    if (l)
        *l = _xpl_strtol32(buf, &end, 0);
    else
        *d = strtod(buf, &end);
    /* An empty parameter leaves end at buf and is refused, as is "12abc". The cursor has already
       passed the parameter by then, and the output holds the converted part, here 12. */
    return end == buf || *end ? XPL_BAD_NUMBER : XPL_OK;
}

xpl_status_t xpl_pop_long(xpl_context_t* ctx, long* out)
{
    assert(out);
    /* Holds 31 characters and the NUL; a longer parameter fails with XPL_BUFFER_TOO_SMALL. */
    char buf[32];
    return _xpl_pop_number(ctx, buf, sizeof buf, out, NULL);
}

xpl_status_t xpl_pop_double(xpl_context_t* ctx, double* out)
{
    assert(out);
    char buf[32];
    return _xpl_pop_number(ctx, buf, sizeof buf, NULL, out);
}

xpl_status_t xpl_push_bool(xpl_context_t* ctx, int flag)
{
    assert(ctx);
    unsigned int b = flag ? 1u : 0u;
    /* Values combine strictly from left to right, with no precedence: 1 or 1 and 0 gives 1, then
       1, then 0. The mode set by "and" or "or" stays until another of these words or "then"
       changes it. */
    switch (ctx->bool_composing) {
    case 0:
        ctx->bool_value = b;
        break;
    case 1:
        ctx->bool_value |= b;
        break;
    case 2:
        ctx->bool_value &= b;
        break;
    default:
        assert(!"Unknow boolean composing type");
    }
    return XPL_OK;
}

static int _xpl_is_branch_end(const xpl_func_info_t* e)
{
    /* Branch words are known by their handler, not by their name, so each of the three needs a
       function with its own address. */
    return e->func == _xpl_core_elseif || e->func == _xpl_core_else || e->func == _xpl_core_endif;
}

/* Skips commands and parameters up to an "elseif", "else" or "endif" of the
 * construct whose level is the nesting counter at entry, leaving the cursor on
 * that word, or at the end of the text. */
static void _xpl_skip_ifcond_body(xpl_context_t* ctx)
{
    /* An inner "if" raises the counter and its "endif" lowers it again, so inner branch words do
       not match this level. Entered at 1, an inner construct goes to 2 and back to 1, and the next
       "else" stops the skip. */
    const int level = ctx->if_nesting;
    for (;;) {
        xpl_func_info_t* e = NULL;
        xpl_status_t st = xpl_peek_func(ctx, &e);
        if (st == XPL_OK && !e)
            continue;
        /* At the end of the text the lookup fails as well; without this test the code below would
           step past the NUL. */
        if (!*ctx->cursor)
            return;
        if (st == XPL_OK) {
            if (e->func == _xpl_core_if) {
                ++ctx->if_nesting;
            } else if (_xpl_is_branch_end(e)) {
                if (ctx->if_nesting == level)
                    return;
                if (e->func == _xpl_core_endif)
                    --ctx->if_nesting;
            }
            ctx->cursor += strlen(e->name);
            continue;
        }
        /* A parameter; a quoted one is passed whole so that words inside the
         * quotes are not taken for commands. */
        if (_xpl_is_dquote((unsigned char)*ctx->cursor)) {
            const char* close = strchr(ctx->cursor + 1, '"');
            ctx->cursor = close ? close + 1 : ctx->cursor + strlen(ctx->cursor);
            continue;
        }
        /* The first character is passed untested, so that a lone separator such as a colon still
           moves the cursor on. */
        ++ctx->cursor;
        while (*ctx->cursor && !_xpl_is_separator(ctx, (unsigned char)*ctx->cursor))
            ++ctx->cursor;
    }
}

xpl_status_t _xpl_core_if(xpl_context_t* ctx)
{
    ++ctx->if_nesting;
    return XPL_OK;
}

xpl_status_t _xpl_core_then(xpl_context_t* ctx)
{
    /* The condition is taken and cleared before the branch runs, so that a nested "if" starts from
       a fresh value and mode. With no value pushed it is 0 and the branch is skipped. */
    const unsigned int value = ctx->bool_value;
    ctx->bool_value = 0;
    ctx->bool_composing = 0;
    xpl_func_info_t* e = NULL;
    if (!value) {
        /* The run goes on at the "elseif", "else" or "endif" that ends the
         * skipped branch; its "endif" closes the construct. */
        _xpl_skip_ifcond_body(ctx);
        return XPL_OK;
    }
    /* Inner constructs raise the counter while they run, so only a branch word met back at this
       level ends the branch. */
    const int level = ctx->if_nesting;
    for (;;) {
        xpl_status_t st = xpl_peek_func(ctx, &e);
        if (st == XPL_OK && !e)
            continue;
        if (!*ctx->cursor)
            return XPL_OK;
        if (st != XPL_OK)
            return st;
        /* Words of a construct nested in the branch run as commands. */
        if (_xpl_is_branch_end(e) && ctx->if_nesting == level)
            break;
        st = _xpl_call(ctx, e);
        if (st != XPL_OK)
            return st;
    }
    /* Pass the other branches up to and including the construct's "endif". */
    for (;;) {
        _xpl_skip_ifcond_body(ctx);
        /* Fails only when the skip ran to the end of the text without finding an "endif". */
        if (xpl_peek_func(ctx, &e) != XPL_OK || !e)
            break;
        ctx->cursor += strlen(e->name);
        if (e->func == _xpl_core_endif)
            break;
    }
    /* The closing "endif" was stepped over, not run, so its decrement is made here. */
    --ctx->if_nesting;
    return XPL_OK;
}

xpl_status_t _xpl_core_elseif(xpl_context_t* ctx)
{
    /* Reached only after a skipped branch: the words that follow push a new condition for the next
       "then" to test. */
    ctx->pfunc_hack += 735;
    return XPL_OK;
}

xpl_status_t _xpl_core_else(xpl_context_t* ctx)
{
    ctx->pfunc_hack += 742;
    return XPL_OK;
}

/* An "endif" the run reaches closes its construct, so that the nesting
 * counter stays in step and constructs can nest inside a running branch. */
xpl_status_t _xpl_core_endif(xpl_context_t* ctx)
{
    ctx->pfunc_hack += 749;
    if (ctx->if_nesting > 0)
        --ctx->if_nesting;
    return XPL_OK;
}

xpl_status_t _xpl_core_and(xpl_context_t* ctx)
{
    ctx->bool_composing = 2;
    return XPL_OK;
}

xpl_status_t _xpl_core_or(xpl_context_t* ctx)
{
    ctx->bool_composing = 1;
    return XPL_OK;
}

xpl_status_t _xpl_core_yield(xpl_context_t* ctx)
{
    (void)ctx;
    /* Stops xpl_run with the cursor already past this word, so a later run does not meet it again. */
    return XPL_YIELD;
}
