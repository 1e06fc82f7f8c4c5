/* Script sources: whole-file reading and the split into named blocks. */
#include "GEBase/xpl/xplext_file.h"

#include "GEBase/xpl/xpl.h"

#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Measures the file by seeking to its end, then goes back to the start because the caller reads
   through the same handle. A failed seek or a failed ftell comes out as a negative length. */
static long _xplext_flen(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long len = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return len;
}

char* _xplext_freadall(const char* path, size_t* length)
{
    assert(path);
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    long len = _xplext_flen(f);
    char* result = NULL;
    if (len >= 0) {
        /* The extra byte holds the terminator that the parser stops at. An empty file therefore
           still gives a valid empty string: fread returns 0, which equals the length. */
        result = (char*)malloc((size_t)len + 1);
        assert(result && "result");
        if (result && fread(result, 1, (size_t)len, f) == (size_t)len) {
            result[len] = 0;
            if (length)
                *length = (size_t)len;
        } else {
            free(result);
            result = NULL;
        }
    }
    fclose(f);
    return result;
}

/* Passes a comment at p ("//" to the end of the line, "/" "*" to the closing
 * mark, or a single-quoted one); returns p unchanged when none starts there. */
static const char* _xplext_parse_comment(const char* p)
{
    /* An unclosed comment runs to the terminator. The result lies beyond p whenever a comment
       starts here, so the parser can detect one by comparing the two pointers. */
    if (p[0] == '/' && p[1] == '/') {
        const char* eol = strchr(p + 2, '\n');
        return eol ? eol : p + strlen(p);
    }
    if (p[0] == '/' && p[1] == '*') {
        const char* close = strstr(p + 2, "*/");
        return close ? close + 2 : p + strlen(p);
    }
    if (_xpl_is_squote((unsigned char)p[0])) {
        const char* close = strchr(p + 1, '\'');
        return close ? close + 1 : p + strlen(p);
    }
    return p;
}

static int _xplext_func_name_srt_cmp(const void* l, const void* r)
{
    const xplext_block_t* a = (const xplext_block_t*)l;
    const xplext_block_t* b = (const xplext_block_t*)r;
    assert(a && b && "l && r");
    return _xpl_strcmp(a->name, b->name);
}

static int _xplext_func_info_sch_cmp(const void* k, const void* i)
{
    assert(k && i && "k && i");
    /* bsearch hands over the key first, while the block's word goes first into the comparison, so
       the sign is turned round. With key "beta" and block "alpha" the comparison gives -1, and the
       1 returned sends the search to the upper half. */
    return -_xpl_strcmp(((const xplext_block_t*)i)->name, (const char*)k);
}

typedef struct xplext_parse_t {
    xplext_block_t found[XPLEXT_MAX_BLOCKS];
    unsigned int count;
    unsigned int dropped;  /* entries beyond the limit */
    unsigned int skipped;  /* entries without a name or a body */
} xplext_parse_t;

static void _xplext_add(xplext_parse_t* ps, const char* name, const char* body, int has_text)
{
    /* A trailing comma or an empty text leads here with nothing collected, and that does not count
       as a skipped entry. */
    if (!name || !body) {
        if (has_text)
            ++ps->skipped;
        return;
    }
    if (ps->count == XPLEXT_MAX_BLOCKS) {
        ++ps->dropped;
        return;
    }
    ps->found[ps->count].name = name;
    ps->found[ps->count].body = body;
    ++ps->count;
}

/* One pass over the text: a word before ':' names the block, the text after
 * '{' up to the next '}' is its body, a comma ends the entry. */
static void _xplext_parse(xplext_parse_t* ps, const char* text)
{
    /* In "a : {x}, b : {y}" the letter a sets mark, the colon turns mark into name, the brace sets
       body to the x, and the comma stores the pair and clears the state for b. */
    const char* p = text;
    const char* mark = NULL;
    const char* name = NULL;
    const char* body = NULL;
    int has_text = 0;
    while (*p) {
        _xpl_trim(&p);
        if (!*p)
            break;
        const char* after = _xplext_parse_comment(p);
        if (after != p) {
            p = after;
            continue;
        }
        if (_xpl_is_comma((unsigned char)*p)) {
            _xplext_add(ps, name, body, has_text);
            mark = name = body = NULL;
            has_text = 0;
            ++p;
            continue;
        }
        has_text = 1;
        if (_xpl_is_colon((unsigned char)*p)) {
            if (mark)
                name = mark;
            mark = NULL;
            ++p;
        } else if (*p == '{') {
            /* Braces do not nest: the first '}' ends the body, even one inside a comment there.
               Blanks are passed before the search, so "{ }" gives a body that points at its own
               closing brace. */
            const char* start = p + 1;
            _xpl_trim(&start);
            const char* close = strchr(start, '}');
            if (!close) {
                p += strlen(p); /* a body without its closing brace is lost */
                break;
            }
            body = start;
            p = close + 1;
        } else {
            /* Only the first character of a run is marked. In "foo bar :" the name starts at foo,
               and comparisons end it at the blank. */
            if (!mark)
                mark = p;
            ++p;
        }
    }
    /* The last entry needs no comma after it, so it is stored here. */
    _xplext_add(ps, name, body, has_text);
}

xplext_source_t* xplext_load_source(const char* path)
{
    char* text = _xplext_freadall(path, NULL);
    if (!text)
        return NULL;
    xplext_source_t* s = (xplext_source_t*)calloc(1, sizeof *s);
    assert(s && "result");
    s->text = text;

    xplext_parse_t* ps = (xplext_parse_t*)calloc(1, sizeof *ps);
    assert(ps && "result");
    _xplext_parse(ps, s->text);
    if (ps->count) {
        s->blocks = (xplext_block_t*)malloc(ps->count * sizeof *s->blocks);
        assert(s->blocks && "result");
        memcpy(s->blocks, ps->found, ps->count * sizeof *s->blocks);
        s->count = ps->count;
        qsort(s->blocks, s->count, sizeof *s->blocks, _xplext_func_name_srt_cmp);
    }
    free(ps);
    return s;
}

/* Block names and bodies point into the text, so a body obtained from the lookup must not be used
   after this call. */
int xplext_unload_source(xplext_source_t* source)
{
    if (source) {
        free(source->blocks);
        free(source->text);
        free(source);
    }
    return 1;
}

const char* xplext_find_source(const xplext_source_t* source, const char* name)
{
    assert(source && source->text && "s && s->text");
    assert(name);
    /* Block names are single words: a name holding a separator names none. */
    if (!source->count || !*name || name[strcspn(name, " \t\r\n,:'\"")])
        return NULL;
    /* The search relies on the order set by qsort at load. If two blocks share a name, either one
       may be returned. */
    const xplext_block_t* b = (const xplext_block_t*)bsearch(name, source->blocks, source->count,
                                                             sizeof *source->blocks, _xplext_func_info_sch_cmp);
    return b ? b->body : NULL;
}
