/* Script sources: whole-file reading and the split into named blocks. */
#include "GEBase/xpl/xplext_file.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GEBase/xpl/xpl.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Reads into a string first, then copies into a malloc buffer, because callers release the result
// with free. *length is written only on success and leaves out the terminator.
char* _xplext_freadall(const char* path, size_t* length)
{
    if (!path) {
        TRACE_ALWAYS("xplext: no file to read");
        return nullptr;
    }
    std::string bytes;
    if (!File::readWholeFile(path, &bytes)) {
        TRACE_ALWAYS("xplext: cannot read %s", path);
        return nullptr;
    }
    char* result = static_cast<char*>(malloc(bytes.size() + 1));
    if (!result) {
        TRACE_ALWAYS("xplext: no memory for the %zu bytes of %s", bytes.size(), path);
        return nullptr;
    }
    memcpy(result, bytes.data(), bytes.size());
    result[bytes.size()] = 0;
    if (length)
        *length = bytes.size();
    return result;
}

namespace {

/* Passes a comment at p ("//" to the end of the line, "/" "*" to the closing
 * mark, or a single-quoted one); returns p unchanged when none starts there. */
const char* _xplext_parse_comment(const char* p)
{
    // Each branch ends at the terminator when the closing mark is absent, so the caller's loop
    // then stops by itself.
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

// Names are not terminated strings but words inside the text, so they need this word comparison;
// strcmp would run on into the bodies.
int _xplext_func_name_srt_cmp(const void* l, const void* r)
{
    const xplext_block_t* a = static_cast<const xplext_block_t*>(l);
    const xplext_block_t* b = static_cast<const xplext_block_t*>(r);
    assert(a && b && "l && r");
    return _xpl_strcmp(a->name, b->name);
}

// The key is a plain string and the item a block, so this cannot share the sort's comparator. The
// negation keeps the same order: for key "a" and block "b" the comparison gives 1 and -1 is
// returned, towards the lower half.
int _xplext_func_info_sch_cmp(const void* k, const void* i)
{
    assert(k && i && "k && i");
    return -_xpl_strcmp(static_cast<const xplext_block_t*>(i)->name, static_cast<const char*>(k));
}

// Working state of one parse. The caller must hand it over zeroed, since the counters are only
// ever increased; the found entries point into the parsed text.
struct xplext_parse_t {
    xplext_block_t found[XPLEXT_MAX_BLOCKS];
    unsigned int count;
    unsigned int dropped; /* entries beyond the limit */
    unsigned int skipped; /* entries without a name or a body */
};

void _xplext_add(xplext_parse_t* ps, const char* name, const char* body, int has_text)
{
    if (!name || !body) {
        if (has_text)
            ++ps->skipped;
        return;
    }
    // With a limit of 100, the 101st complete entry is only counted, and the first 100 stay as
    // they are.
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
void _xplext_parse(xplext_parse_t* ps, const char* text)
{
    const char* p = text;
    const char* mark = nullptr;
    const char* name = nullptr;
    const char* body = nullptr;
    int has_text = 0;
    while (*p) {
        _xpl_trim(&p);
        if (!*p)
            break;
        // This test runs at each position outside a body, so a comment may stand between any two
        // parts of an entry. Text inside braces is passed in one jump and keeps its comments.
        const char* after = _xplext_parse_comment(p);
        if (after != p) {
            p = after;
            continue;
        }
        if (_xpl_is_comma((unsigned char)*p)) {
            _xplext_add(ps, name, body, has_text);
            mark = name = body = nullptr;
            has_text = 0;
            ++p;
            continue;
        }
        has_text = 1;
        // A colon with no word before it leaves an earlier name in place. Without a comma, "a :
        // {x} b : {y}" ends as the single entry b, because the second name and body replace the
        // first.
        if (_xpl_is_colon((unsigned char)*p)) {
            if (mark)
                name = mark;
            mark = nullptr;
            ++p;
        } else if (*p == '{') {
            const char* start = p + 1;
            _xpl_trim(&start);
            const char* close = strchr(start, '}');
            // For "a : {x" the name is set but the body stays null, so the add after the loop
            // counts the entry as skipped.
            if (!close) {
                p += strlen(p); /* a body without its closing brace is lost */
                break;
            }
            body = start;
            p = close + 1;
        } else {
            if (!mark)
                mark = p;
            ++p;
        }
    }
    _xplext_add(ps, name, body, has_text);
}

} // namespace

xplext_source_t* xplext_load_source(const char* path)
{
    char* text = _xplext_freadall(path, nullptr);
    if (!text)
        return nullptr;
    xplext_source_t* s = static_cast<xplext_source_t*>(calloc(1, sizeof *s));
    xplext_parse_t* ps = static_cast<xplext_parse_t*>(calloc(1, sizeof *ps));
    // The text is not yet tied to the source here, so it is freed on its own; free accepts
    // whichever of the other two is null.
    if (!s || !ps) {
        TRACE_ALWAYS("script source %s: out of memory", path);
        free(ps);
        free(s);
        free(text);
        return nullptr;
    }
    s->text = text;
    _xplext_parse(ps, s->text);
    if (ps->count) {
        s->blocks = static_cast<xplext_block_t*>(malloc(ps->count * sizeof *s->blocks));
        // From here on the source owns the text, so unloading it releases both, and only the parse
        // state is freed separately.
        if (!s->blocks) {
            TRACE_ALWAYS("script source %s: out of memory", path);
            free(ps);
            xplext_unload_source(s);
            return nullptr;
        }
        memcpy(s->blocks, ps->found, ps->count * sizeof *s->blocks);
        s->count = ps->count;
        qsort(s->blocks, s->count, sizeof *s->blocks, _xplext_func_name_srt_cmp);
    }
    // Losses are reported but do not fail the load: the blocks that were kept remain usable.
    if (ps->dropped)
        TRACE_ALWAYS("script source %s: %u blocks beyond the first %d were dropped", path, ps->dropped,
                     XPLEXT_MAX_BLOCKS);
    if (ps->skipped)
        TRACE_ALWAYS("script source %s: %u entries without a name or a body were skipped", path, ps->skipped);
    free(ps);
    return s;
}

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
    /* Block names are single words: a name holding a separator names none. */
    if (!source || !name || !source->count || !*name || name[strcspn(name, " \t\r\n,:'\"")])
        return nullptr;
    // The separator check above has to come first. Comparison stops at a separator, so a key such
    // as "a b" would otherwise match the block a.
    const xplext_block_t* b = static_cast<const xplext_block_t*>(bsearch(name, source->blocks, source->count,
                                                             sizeof *source->blocks, _xplext_func_info_sch_cmp));
    return b ? b->body : nullptr;
}
