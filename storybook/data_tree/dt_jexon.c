/* Data tree: the text form ("jexon"), its reader, writer, error report and
 * event-style walk. */
#include "data_tree/dt_core.h"

#include "GEBase/xpl/xplext_file.h"
#include "data_tree/dt_detail.h"
#include "data_tree/dt_encoding.h"

#include <assert.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum {
    kTokenStart = 16,
    kFormatBuffer = 512,
    kNumberBuffer = 64,
    kBareStringMax = 64,
    kExcerptMax = 10,
    kDoubleSpelling = 7 /* longer number spellings read as double */
};

static xpl_func_info_t kNoCommands[1] = {{NULL, NULL}};

/* ---- character classes and escapes ---- */

int _dt_is_separator_char(unsigned char c)
{
    switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case ',':
    case ':':
    case '\'':
    case '"':
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return 1;
    default:
        return 0;
    }
}

int _dt_xpl_is_rsolidus(unsigned char c)
{
    return c == '\\';
}

int _dt_xpl_need_escape(unsigned char c)
{
    return c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == '"' || c == '/' || c == '\\';
}

int _dt_xpl_parse_escape(char** out, const char** in)
{
    assert(out && *out && in && *in);
    const char* p = *in;
    if (*p != '\\')
        return 0;
    char c;
    switch (p[1]) {
    case '"':
    case '/':
    case '\\':
        c = p[1];
        break;
    case 'b':
        c = '\b';
        break;
    case 'f':
        c = '\f';
        break;
    case 'n':
        c = '\n';
        break;
    case 'r':
        c = '\r';
        break;
    case 't':
        c = '\t';
        break;
    case 'u': {
        const char* digits = p + 2;
        unsigned int codepoint = 0;
        if (dt_str_to_hex4(&digits, &codepoint) != 4)
            return 0;
        dt_utf8_encoding(out, codepoint);
        *in = digits;
        return 1;
    }
    default:
        return 0;
    }
    *(*out)++ = c;
    *in = p + 2;
    return 1;
}

void _dt_open_reader(xpl_context_t* ctx, dt_datatree_d* tree, dt_separator_fn is_separator)
{
    xpl_open(ctx, kNoCommands, is_separator);
    ctx->is_escape = _dt_xpl_is_rsolidus;
    ctx->escape_parse = _dt_xpl_parse_escape;
    ctx->close_report = 0;
    ctx->userdata = tree;
}

/* ---- error report ---- */

void _dt_on_error(const xpl_context_t* ctx, const char* const* messages, int status, dt_parse_error_fn on_error)
{
    if (!on_error)
        return;
    const char* text = ctx->text;
    const char* cursor = ctx->cursor;
    size_t row = 1;
    const char* last_lf = NULL;
    for (const char* p = text; p < cursor; ++p) {
        if (*p == '\n') {
            ++row;
            last_lf = p;
        }
    }
    size_t column = last_lf ? (size_t)(cursor - last_lf - 1) : (size_t)(cursor - text);
    const char* from = last_lf ? last_lf : (cursor - text <= kExcerptMax ? text : cursor - kExcerptMax);
    size_t n = (size_t)(cursor - from);
    char* excerpt = (char*)dt_malloc(n + 1);
    memcpy(excerpt, from, n);
    excerpt[n] = 0;
    on_error((dt_enum_compatible_t)status, messages[status], excerpt, row, column);
    free(excerpt);
}

void _dt_on_parse_error(dt_datatree_d* tree, int status)
{
    if (tree->on_error)
        _dt_on_error(&tree->xpl, _DT_STATUS_MSG, status, tree->on_error);
}

/* ---- tokens ---- */

/* Character classes of the reader's inner loops, one table look-up a
 * character: what ends a bare token (the text form's separators and the end
 * of the text; the reader calls a caller's own test instead), what stops the
 * scan of a quoted token, the blanks, and the first characters of the
 * spellings that type as something other than a string (_dt_token_type). */
enum { kEndsBare = 1, kStopsQuoted = 2, kBlank = 4, kMayType = 8 };
static const unsigned char kClasses[256] = {
    [0] = kEndsBare | kStopsQuoted,
    ['\t'] = kEndsBare | kBlank | kMayType, ['\n'] = kEndsBare | kBlank | kMayType,
    ['\r'] = kEndsBare | kBlank | kMayType, [' '] = kEndsBare | kBlank | kMayType,
    ['\v'] = kMayType, ['\f'] = kMayType,
    [','] = kEndsBare, [':'] = kEndsBare, ['\''] = kEndsBare, ['"'] = kEndsBare | kStopsQuoted,
    ['('] = kEndsBare, [')'] = kEndsBare, ['<'] = kEndsBare, ['>'] = kEndsBare,
    ['['] = kEndsBare, [']'] = kEndsBare, ['{'] = kEndsBare, ['}'] = kEndsBare,
    ['\\'] = kStopsQuoted,
    ['0' ... '9'] = kMayType, ['+'] = kMayType, ['-'] = kMayType, ['.'] = kMayType,
    ['n'] = kMayType, ['N'] = kMayType, ['i'] = kMayType, ['I'] = kMayType, ['t'] = kMayType, ['f'] = kMayType,
};

/* A scalar's payload as the value's own: its fields sit where the value's
 * do, so that a number is typed straight into the value. */
typedef __typeof__(((dt_value_d*)0)->data) _dt_datum_t;

/* One walk of the grammar. It reports to a caller's handler (the event
 * walk), or builds the values on a stack: a finished container takes its
 * items off the stack in one piece. */
typedef struct _dt_parser_t {
    const char* cur;              /* the reader's cursor, kept here while walking */
    xpl_context_t* ctx;
    dt_separator_fn is_separator; /* null: the text form's own separators */
    dt_sad_handler_t* handler;    /* the event walk; null when building */
    _dt_blocks_t* blocks;         /* where built values go; null: the heap */
    int events;                   /* the event walk: a stray comma passes, integers are long */
    const char* end;              /* the text's terminating zero */
    char* tok;                    /* decoded tokens and number spellings */
    size_t tok_capacity;
    int container_keys;           /* an object or array was read as a key */
    dt_value_d* stack;
    size_t top;
    size_t stack_capacity;
    dt_value_d inline_stack[32]; /* small texts need no allocation */
} _dt_parser_t;

static void _dt_tok_reserve(_dt_parser_t* p, size_t size)
{
    if (size <= p->tok_capacity)
        return;
    size_t capacity = p->tok_capacity ? p->tok_capacity : kTokenStart;
    while (capacity < size)
        capacity *= 2;
    p->tok = (char*)dt_realloc((void**)&p->tok, capacity);
    p->tok_capacity = capacity;
}

static int _dt_ends_bare_token(const _dt_parser_t* p, unsigned char c)
{
    return _xpl_is_blank(c) || c == ',' || c == ':' || c == '\'' || c == '"' || p->is_separator(c);
}

/* The bytes of a word that are '"' or '\\': the high bit of each such byte
 * exactly up to the first one (a borrow goes only into the bytes after it). */
static inline uint64_t _dt_quoted_stops(uint64_t w)
{
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const uint64_t quote = w ^ (ones * '"'), rsolidus = w ^ (ones * '\\');
    return (((quote - ones) & ~quote) | ((rsolidus - ones) & ~rsolidus)) & highs;
}

/* The first '"', '\\' or zero of a quoted token's characters from q. Sixteen
 * and then eight bytes are tested at a time while as many are left before
 * the text's end (no zero lies before it), the rest one by one: nothing past
 * the terminating zero is read. */
static inline const char* _dt_scan_quoted(const char* q, const char* end)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (end - q >= 16) {
        uint64_t w[2];
        memcpy(w, q, sizeof w);
        const uint64_t first = _dt_quoted_stops(w[0]), second = _dt_quoted_stops(w[1]);
        if (first | second)
            return q + _dt_first_marked_byte(first, second);
        q += 16;
    }
    if (end - q >= 8) {
        uint64_t w;
        memcpy(&w, q, sizeof w);
        const uint64_t hit = _dt_quoted_stops(w);
        if (hit)
            return q + (__builtin_ctzll(hit) >> 3);
        q += 8;
    }
#else
    (void)end;
#endif
    while (!(kClasses[(unsigned char)*q] & kStopsQuoted))
        ++q;
    return q;
}

/* Reads one quoted or bare token at the cursor. A quoted token without
 * escapes and a bare one are spans of the text; escapes are decoded into the
 * token buffer, and an embedded zero ends the token there. A bad escape ends
 * it too: the characters decoded so far are the token and the cursor stays at
 * its opening quote, so the surrounding construct reports the error. */
static void _dt_read_token(_dt_parser_t* p, const char** chars, size_t* length)
{
    const char* start = p->cur;
    if (*start != '"') {
        const char* q = start;
        if (!p->is_separator) {
            while (!(kClasses[(unsigned char)*q] & kEndsBare))
                ++q;
        } else {
            while (*q && !_dt_ends_bare_token(p, (unsigned char)*q))
                ++q;
        }
        *chars = start;
        *length = (size_t)(q - start);
        p->cur = q;
        return;
    }
    const char* q = _dt_scan_quoted(++start, p->end);
    if (*q != '\\') {
        *chars = start;
        *length = (size_t)(q - start);
        p->cur = *q ? q + 1 : q;
        return;
    }
    size_t n = (size_t)(q - start);
    _dt_tok_reserve(p, n + kTokenStart);
    memcpy(p->tok, start, n);
    int bad = 0;
    while (*q && *q != '"') {
        _dt_tok_reserve(p, n + 9); /* an escape writes at most 8 bytes */
        if (*q == '\\') {
            char* out = p->tok + n;
            const char* in = q;
            if (!_dt_xpl_parse_escape(&out, &in)) {
                bad = 1;
                break;
            }
            n = (size_t)(out - p->tok);
            q = in;
        } else {
            p->tok[n++] = *q++;
        }
    }
    p->tok[n] = 0;
    if (!bad)
        p->cur = *q ? q + 1 : q;
    *chars = p->tok;
    *length = strlen(p->tok);
}

/* Whole-token number conversions; the 64-bit long is kept to 32 bits. */
static int _dt_token_as_long(const char* token, int32_t* out)
{
    if (!*token)
        return 0;
    char* end = NULL;
    long v = _xpl_strtol32(token, &end, 0);
    if (end == token || *end)
        return 0;
    *out = (int32_t)v;
    return 1;
}

static int _dt_token_as_double(const char* token, double* out)
{
    if (!*token)
        return 0;
    char* end = NULL;
    double d = strtod(token, &end);
    if (end == token || *end)
        return 0;
    *out = d;
    return 1;
}

/* The powers of ten that are exact doubles. */
static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/* digits * 10^scale, negated when negative, as strtod rounds it, for at
 * most 19 digits (so digits holds them exactly): by one division or
 * multiplication when the digits and the power are both exact doubles (the
 * one correctly rounded operation is then the nearest double), else by the
 * 128-bit product of the exact conversion. 0 in the rare case that product
 * cannot round; the caller then converts the whole spelling. */
static inline int _dt_scaled_value(uint64_t digits, int64_t scale, int negative, double* f)
{
    if (digits <= (uint64_t)1 << 53 && scale >= -22 && scale <= 22) {
        const double x = (double)digits;
        double y = scale < 0 ? x / kPowers[-scale] : x * kPowers[scale];
        uint64_t bits;
        memcpy(&bits, &y, sizeof bits);
        bits ^= (uint64_t)(negative != 0) << 63; /* the sign without a branch */
        memcpy(&y, &bits, sizeof y);
        *f = y;
        return 1;
    }
    return _dt_scaled_as_double(digits, scale, negative, f);
}

/* The plain spellings, read in one pass: a decimal integer of at most 18
 * digits without leading zeros (which base 0 would read as octal), short
 * enough to be exact, gives 1 and *l as the whole-token conversion gives it;
 * a decimal fraction of at most 19 digits gives 2 and *f from its digits and
 * places (_dt_scaled_value). Any other decimal spelling that is not an
 * integer (more digits, an exponent) gives 2 and *f by the exact conversion
 * of the whole spelling. Anything else gives 0. */
static int _dt_plain_number(const char* t, size_t n, int32_t* l, double* f)
{
    const size_t first = t[0] == '-' || t[0] == '+';
    uint64_t v = 0; /* wraps only past the digit limits, which then refuse */
    size_t i = first;
    for (; i < n; ++i) {
        const unsigned d = (unsigned)(t[i] - '0');
        if (d > 9)
            break;
        v = v * 10 + d;
    }
    const size_t whole = i - first;
    if (i == n) {
        if (!whole || whole > 18 || (t[first] == '0' && whole > 1))
            return 0;
        const int64_t signed_v = t[0] == '-' ? -(int64_t)v : (int64_t)v;
        *l = signed_v > INT32_MAX ? INT32_MAX : signed_v < INT32_MIN ? INT32_MIN : (int32_t)signed_v;
        return 1;
    }
    const size_t point = i;
    if (t[i] == '.' && whole <= 19) {
        for (++i; i < n; ++i) {
            const unsigned d = (unsigned)(t[i] - '0');
            if (d > 9)
                break;
            v = v * 10 + d;
        }
        const size_t fraction = i - point - 1;
        if (i == n && (whole || fraction) && whole + fraction <= 19
            && _dt_scaled_value(v, -(int64_t)fraction, t[0] == '-', f))
            return 2;
    }
    return _dt_decimal_as_double(t, n, f) ? 2 : 0;
}

/* The type and datum of an integer: the narrowest type that holds it (a long
 * in the event walk). The datum is zero past the type's width. */
static inline dt_type_t _dt_long_type(const _dt_parser_t* p, int32_t l, _dt_datum_t* d)
{
    if (p->events) {
        d->i32 = l;
        return DT_LONG;
    }
    /* The range tests add up to a row of the table: a random mix of sizes
     * costs no mispredicted branch. A byte is also a short; a ushort is not. */
    static const struct {
        uint32_t type;
        uint32_t mask;
    } kNarrowest[4] = {{DT_INT, 0xffffffffu}, {DT_SHORT, 0xffffu}, {DT_BYTE, 0xffu}, {DT_USHORT, 0xffffu}};
    const uint32_t u = (uint32_t)l;
    const unsigned row = (unsigned)(u <= 255) + (unsigned)(u + 32768u <= 65535u) + 3u * (unsigned)(u - 32768u <= 32767u);
    d->u32 = u & kNarrowest[row].mask;
    return (dt_type_t)kNarrowest[row].type;
}

/* A fraction is a single or a double by the length of its spelling; both
 * payloads are made and one is kept without a branch. */
static inline dt_type_t _dt_double_type(size_t n, double f, _dt_datum_t* d)
{
    const float g = (float)f;
    uint64_t wide;
    uint32_t narrow;
    memcpy(&wide, &f, sizeof wide);
    memcpy(&narrow, &g, sizeof narrow);
    const uint64_t keep_wide = (uint64_t)0 - (uint64_t)(n > kDoubleSpelling);
    const uint64_t raw = (wide & keep_wide) | ((uint64_t)narrow & ~keep_wide);
    memcpy(d->raw, &raw, sizeof raw);
    return (dt_type_t)(DT_SINGLE + (n > kDoubleSpelling));
}

/* Whether the token's first three characters spell the lower-case word in
 * either case (the token has at least three). */
static inline int _dt_starts_caseless(const char* t, const char* word)
{
    return (t[0] | 0x20) == word[0] && (t[1] | 0x20) == word[1] && (t[2] | 0x20) == word[2];
}

/* Types a token by its spelling (into a zeroed datum): null, true, false, an integer of the
 * narrowest type that holds it (a long in the event walk), a single or a
 * double by the length of the spelling, else a string. The first character
 * tells which of these the token can be; the plain spellings convert here and
 * the others through the standard conversions. */
static dt_type_t _dt_token_type(_dt_parser_t* p, const char* t, size_t n, _dt_datum_t* d)
{
    int32_t l;
    double f;
    if (!n)
        return DT_STRING;
    switch (t[0]) {
    case 'n':
        if (n == 4 && memcmp(t, "null", 4) == 0)
            return DT_NULL;
        if (n < 3 || !_dt_starts_caseless(t, "nan"))
            return DT_STRING;
        break;
    case 'N':
    case 'i':
    case 'I':
        if (n < 3 || (!_dt_starts_caseless(t, "nan") && !_dt_starts_caseless(t, "inf")))
            return DT_STRING;
        break;
    case 't':
    case 'f':
        if ((n == 4 && memcmp(t, "true", 4) == 0) || (n == 5 && memcmp(t, "false", 5) == 0)) {
            d->i32 = t[0] == 't';
            return DT_BOOL;
        }
        return DT_STRING;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '+': case '-': case '.':
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        break;
    default:
        return DT_STRING;
    }
    const int plain = _dt_plain_number(t, n, &l, &f);
    int is_long = plain == 1;
    int is_double = plain == 2;
    if (!is_long && !is_double) {
        if (t != p->tok) { /* a span of the text: the conversions need its end */
            _dt_tok_reserve(p, n + 1);
            memcpy(p->tok, t, n);
            p->tok[n] = 0;
        }
        is_long = _dt_token_as_long(p->tok, &l);
        is_double = !is_long && _dt_token_as_double(p->tok, &f);
    }
    if (is_long)
        return _dt_long_type(p, l, d);
    if (is_double)
        return _dt_double_type(n, f, d);
    return DT_STRING;
}

/* ---- reader ---- */

static void _dt_grow_stack(_dt_parser_t* p)
{
    const size_t capacity = p->stack_capacity * 2;
    if (p->stack == p->inline_stack) {
        dt_value_d* stack = (dt_value_d*)dt_malloc(capacity * sizeof *stack);
        memcpy(stack, p->stack, p->top * sizeof *stack);
        p->stack = stack;
    } else {
        p->stack = (dt_value_d*)dt_realloc((void**)&p->stack, capacity * sizeof *p->stack);
    }
    p->stack_capacity = capacity;
}

static inline dt_value_d* _dt_push(_dt_parser_t* p)
{
    if (__builtin_expect(p->top == p->stack_capacity, 0))
        _dt_grow_stack(p);
    dt_value_d* v = &p->stack[p->top++];
    memset(v, 0, sizeof *v);
    return v;
}

/* A string value of a token that lies in the text, which ends at end. With
 * 16 bytes left in the text, one that fits in its value (1 to DT_INLINE_MAX
 * characters) is read as two words and masked to its length, and one of at
 * most 15 characters is copied as 16 bytes at once when 16 are left in the
 * current block, instead of a call: its length then costs no branch. The
 * piece is as long as the characters need; what the copy writes past it
 * lies in the block's free room, which the next pieces overwrite. */
static inline void _dt_make_token_string(_dt_blocks_t* blocks, dt_value_d* v, const char* chars, size_t n,
                                         const char* end)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (blocks && n - 1 < DT_INLINE_MAX && end - chars >= 16) {
        uint64_t first, next, words[2];
        memcpy(&first, chars, sizeof first);
        memcpy(&next, chars + sizeof first, sizeof next);
        _dt_inline_string_words(first, next, n, words);
        memcpy(v, words, sizeof words);
        return;
    }
#endif
    if (!blocks || n > 15 || n - 1 < DT_INLINE_MAX || end - chars < 16
        || blocks->end - blocks->cursor < 16) {
        _dt_make_string(blocks, v, chars, n);
        return;
    }
    char* to = blocks->cursor;
    blocks->cursor += n + 1;
    memcpy(to, chars, 16);
    to[n] = 0;
    _dt_put_string_piece(v, to, n, 0);
}

/* The digits at q (up to 8) as a number, read as one word from q's 8
 * readable bytes; returns how many there were. Subtracting '0' borrows
 * only upward, so the bytes below the first non-digit are exact. */
static inline unsigned _dt_eight_digits(const char* q, uint64_t* value)
{
    uint64_t w;
    memcpy(&w, q, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    const uint64_t d = w - 0x3030303030303030u;
    const uint64_t other = ((w + 0x4646464646464646u) | d) & 0x8080808080808080u;
    const unsigned n = other ? (unsigned)__builtin_ctzll(other) >> 3 : 8;
    if (!n) {
        *value = 0;
        return 0;
    }
    /* The n digits to the top, zeros (leading digits) below them. */
    uint64_t v = d << (64 - 8 * n);
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))
         + ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
    *value = v;
    return n;
}

/* Reads the run of digits at q into *x (x * 10 + digit for each, wrapping
 * past 19 digits as the caller allows for), eight at a time while the text
 * has eight bytes left; returns the first character past the run. */
static inline const char* _dt_digit_run(const char* q, const char* end, uint64_t* x)
{
    static const uint64_t kTens[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    uint64_t v = *x;
    while (end - q >= 8) {
        uint64_t chunk;
        const unsigned n = _dt_eight_digits(q, &chunk);
        v = v * kTens[n] + chunk;
        q += n;
        if (n < 8) {
            *x = v;
            return q;
        }
    }
    unsigned c;
    while ((c = (unsigned)(*q - '0')) <= 9) {
        v = v * 10 + c;
        ++q;
    }
    *x = v;
    return q;
}

/* The commonest tokens of a built tree, a plain decimal integer or a
 * decimal fraction ended by a separator, typed as the token is scanned into
 * the zeroed value: 1 when it made the value and moved the cursor past it,
 * 0 (the value untouched) for any other token, which then takes the general
 * path. A fraction of at most 19 digits, with or without an exponent,
 * converts from the digits and exponent this scan gathers
 * (_dt_scaled_value); a longer one goes to the exact conversion of its
 * spelling from here, without the general path's second scan. */
static inline int _dt_read_plain_number(_dt_parser_t* p, dt_value_d* v)
{
    const char* t = p->cur;
    const char* digits = t + (*t == '-');
    uint64_t x = 0; /* wraps only past 19 digits, which take the exact conversion */
    const char* q = _dt_digit_run(digits, p->end, &x);
    unsigned c;
    const size_t whole = (size_t)(q - digits);
    if (!whole || (digits[0] == '0' && whole > 1))
        return 0;
    _dt_datum_t* d = &v->data;
    dt_type_t type;
    if (kClasses[(unsigned char)*q] & kEndsBare) {
        if (whole > 15)
            return 0;
        const int64_t negative = *t == '-';
        const int64_t l = ((int64_t)x ^ -negative) + negative;
        type = _dt_long_type(p, l > INT32_MAX ? INT32_MAX : l < INT32_MIN ? INT32_MIN : (int32_t)l, d);
    } else {
        size_t places = 0;
        if (*q == '.') {
            const char* fraction = ++q;
            q = _dt_digit_run(q, p->end, &x);
            places = (size_t)(q - fraction);
        }
        /* An exponent of at most five digits; a longer one takes the
         * conversion of the whole spelling. */
        int64_t exponent = 0;
        int scaled = places > 0;
        if ((*q | 0x20) == 'e') {
            const char* e = q + 1;
            const int minus = *e == '-';
            e += *e == '-' || *e == '+';
            const char* first = e;
            while ((c = (unsigned)(*e - '0')) <= 9 && e - first < 5) {
                exponent = exponent * 10 + c;
                ++e;
            }
            scaled = e > first;
            exponent = minus ? -exponent : exponent;
            q = e;
        }
        double f;
        if (!scaled || whole + places > 19 || !(kClasses[(unsigned char)*q] & kEndsBare)
            || !_dt_scaled_value(x, exponent - (int64_t)places, *t == '-', &f)) {
            while (!(kClasses[(unsigned char)*q] & kEndsBare))
                ++q;
            if (!_dt_decimal_as_double(t, (size_t)(q - t), &f))
                return 0;
        }
        type = _dt_double_type((size_t)(q - t), f, d);
    }
    p->cur = q;
    v->type = type;
    return 1;
}

static void _dt_read_scalar(_dt_parser_t* p)
{
    const char* chars;
    size_t n;
    if (p->handler) {
        _dt_read_token(p, &chars, &n);
        _dt_datum_t d;
        memset(&d, 0, sizeof d);
        const dt_type_t type = _dt_token_type(p, chars, n, &d);
        const void* datum = &d;
        if (type == DT_NULL) {
            datum = NULL;
        } else if (type == DT_STRING) {
            if (chars != p->tok) { /* a span of the text */
                _dt_tok_reserve(p, n + 1);
                memcpy(p->tok, chars, n);
                p->tok[n] = 0;
            }
            datum = p->tok;
        }
        _dt_emit_value(p->handler, type, datum);
        return;
    }
    /* The value is typed in its slot: a narrow number written into a copy
     * and then copied whole would stall the load that reads it back. */
    dt_value_d* v = _dt_push(p);
    const char* t = p->cur;
    if (*t == '"') {
        /* The commonest quoted token: no escape, so typed as it stands in
         * the text, scanned once; a first character no other type's
         * spelling starts with makes it a string without typing. */
        const char* start = t + 1;
        const char* q = _dt_scan_quoted(start, p->end);
        if (*q != '\\') {
            p->cur = *q ? q + 1 : q;
            n = (size_t)(q - start);
            const dt_type_t type =
                kClasses[(unsigned char)*start] & kMayType ? _dt_token_type(p, start, n, &v->data) : DT_STRING;
            if (type == DT_STRING)
                _dt_make_token_string(p->blocks, v, start, n, p->end);
            else
                v->type = type;
            return;
        }
    } else if (!p->is_separator && _dt_read_plain_number(p, v)) {
        return;
    }
    _dt_read_token(p, &chars, &n);
    const dt_type_t type = _dt_token_type(p, chars, n, &v->data);
    if (type == DT_STRING && chars == p->tok)
        _dt_make_string(p->blocks, v, chars, n);
    else if (type == DT_STRING)
        _dt_make_token_string(p->blocks, v, chars, n, p->end);
    else
        v->type = type;
}

/* Makes the container of the items pushed since base. A member whose value
 * was never read (the text ended or was damaged there) gets a null value. */
static void _dt_close_container(_dt_parser_t* p, int object, size_t base)
{
    if (object && (p->top - base) % 2)
        _dt_push(p);
    const uint32_t n = (uint32_t)(p->top - base);
    dt_value_d made;
    if (object) {
        _dt_make_object(p->blocks, &made, &p->stack[base], n / 2);
        /* Keys are scalars nearly always: the members are looked at only
         * after a container key was read. */
        if (p->container_keys) {
            _dt_member_t* members = _dt_object_members(made.data.obj);
            for (uint32_t i = 0; i < n / 2; ++i)
                if (members[i].key.type == DT_OBJECT || members[i].key.type == DT_ARRAY)
                    _dt_mark_key_readonly(&members[i].key);
        }
    } else {
        _dt_make_array(p->blocks, &made, &p->stack[base], n);
    }
    p->top = base;
    *_dt_push(p) = made;
}

/* Passes blanks and comments ('quoted', to the next quote or the end), as the
 * command reader does, in line. */
static inline void _dt_skip(_dt_parser_t* p)
{
    const char* c = p->cur;
    for (;;) {
        while (kClasses[(unsigned char)*c] & kBlank)
            ++c;
        if (*c != '\'')
            break;
        const char* close = strchr(c + 1, '\'');
        c = close ? close + 1 : c + strlen(c);
    }
    p->cur = c;
}

static int _dt_walk_container(_dt_parser_t* p, int depth);

/* One value and the blanks and comments after it. In line in the item loop,
 * so that a scalar costs no call; only containers recurse. */
static inline __attribute__((always_inline)) int _dt_walk_value(_dt_parser_t* p, int depth)
{
    /* The parameter test passes one stray comma; a second one ends the list. */
    if (p->events) {
        p->ctx->cursor = p->cur;
        const xpl_status_t has = xpl_has_param(p->ctx);
        p->cur = p->ctx->cursor;
        if (has != XPL_OK)
            return DT_VALUE_EXPECTED;
    }
    _dt_skip(p);
    const char c = *p->cur;
    if (c == '{' || c == '[') {
        const int st = _dt_walk_container(p, depth);
        if (st)
            return st;
    } else if (c == ',') {
        return DT_TOO_MANY_COMMAS;
    } else if (c == 0) {
        return DT_VALUE_EXPECTED;
    } else {
        _dt_read_scalar(p);
    }
    _dt_skip(p);
    return DT_OK;
}

/* Members or elements after the opening character, up to the closing one. */
static inline int _dt_walk_items(_dt_parser_t* p, int object, int depth)
{
    const char close = object ? '}' : ']';
    ++p->cur;
    _dt_skip(p);
    if (*p->cur == close) {
        ++p->cur;
        return DT_OK;
    }
    for (;;) {
        int st = _dt_walk_value(p, depth + 1);
        /* A key that is an object or array, which the closing of its object
         * marks read-only. */
        if (object && p->top && p->stack[p->top - 1].type >= DT_OBJECT)
            p->container_keys = 1;
        if (st)
            return st;
        if (object) {
            if (*p->cur != ':')
                return DT_COLON_EXPECTED;
            ++p->cur;
            _dt_skip(p);
            st = _dt_walk_value(p, depth + 1);
            if (st)
                return st;
        }
        if (*p->cur == ',') {
            ++p->cur;
            continue;
        }
        _dt_skip(p);
        if (*p->cur != close)
            return object ? DT_RBRACE_EXPECTED : DT_RBRACKET_EXPECTED;
        ++p->cur;
        return DT_OK;
    }
}

/* An object or array at the cursor. A container ended by an error is closed
 * all the same, with what was read of it. */
static int _dt_walk_container(_dt_parser_t* p, int depth)
{
    if (depth >= DT_MAX_DEPTH)
        return DT_LOAD_FAILED; /* nested too deep */
    const int object = *p->cur == '{';
    const size_t base = p->top;
    if (p->handler)
        _dt_emit_begin(p->handler, object);
    const int st = _dt_walk_items(p, object, depth);
    if (p->handler)
        _dt_emit_end(p->handler, object);
    else
        _dt_close_container(p, object, base);
    return st;
}

/* Walks one value at the context's cursor, reporting to the handler or, with
 * none, building it into *out (a null value) from the blocks, or the heap. */
static int _dt_walk_text(xpl_context_t* ctx, dt_sad_handler_t* handler, _dt_blocks_t* blocks, dt_value_d* out)
{
    _dt_parser_t p;
    memset(&p, 0, offsetof(_dt_parser_t, inline_stack));
    p.stack = p.inline_stack;
    p.stack_capacity = sizeof p.inline_stack / sizeof p.inline_stack[0];
    p.ctx = ctx;
    p.cur = ctx->cursor;
    p.end = p.cur + strlen(p.cur);
    p.is_separator = ctx->is_separator == _dt_is_separator_char ? NULL : ctx->is_separator;
    p.handler = handler;
    p.blocks = blocks;
    p.events = handler != NULL;
    int st = _dt_walk_value(&p, 0);
    ctx->cursor = p.cur;
    if (out && p.top)
        *out = p.stack[0];
    free(p.tok);
    if (p.stack != p.inline_stack)
        free(p.stack);
    return st;
}

int dt_load_datatree_string(dt_datatree_d* tree, const char* text)
{
    assert(tree && tree != DT_NO_TREE && text);
    _dt_unload_for_load(tree);
    xpl_load(&tree->xpl, text);
    int st = _dt_walk_text(&tree->xpl, NULL, &tree->blocks, &tree->root);
    if (st == DT_OK && *tree->xpl.cursor)
        st = DT_UNPARSED_LEFT;
    if (st != DT_OK)
        _dt_on_parse_error(tree, st);
    xpl_unload(&tree->xpl);
    return st == DT_OK ? 0 : 1;
}

int dt_load_datatree_file(dt_datatree_d* tree, const char* path)
{
    assert(tree && tree != DT_NO_TREE && path);
    char* text = _xplext_freadall(path, NULL);
    if (!text) {
        dt_unload_datatree(tree);
        return 1;
    }
    int result = dt_load_datatree_string(tree, text);
    free(text);
    return result;
}

static int _dt_create_from_text(dt_datatree_d* tree, dt_value_d* v, dt_separator_fn is_separator,
                                dt_parse_error_fn on_error, const char* text)
{
    xpl_context_t ctx;
    _dt_open_reader(&ctx, tree, is_separator);
    xpl_load(&ctx, text);
    int st = _dt_walk_text(&ctx, NULL, NULL, v);
    int result = (int)(ctx.cursor - text);
    if (st != DT_OK) {
        if (!on_error && tree != DT_NO_TREE)
            on_error = tree->on_error;
        _dt_on_error(&ctx, _DT_STATUS_MSG, st, on_error);
        result = 0;
    }
    xpl_close(&ctx);
    return result;
}

int dt_create_value(dt_datatree_d* tree, dt_value_d** out, dt_parse_error_fn on_error, const char* format, ...)
{
    assert(tree && out);
    dt_value_d* v = (dt_value_d*)dt_malloc(sizeof *v);
    memset(v, 0, sizeof *v);
    *out = v;
    va_list ap;
    va_start(ap, format);
    if (!format) {
        int result = _dt_create_typed_value(v, ap);
        va_end(ap);
        return result;
    }
    char small[kFormatBuffer];
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    char* text = small;
    /* A longer text is printed whole rather than cut into a different value. */
    if (n >= (int)sizeof small) {
        text = (char*)dt_malloc((size_t)n + 1);
        vsnprintf(text, (size_t)n + 1, format, again);
    }
    va_end(again);
    int result = n < 0 ? 0 : _dt_create_from_text(tree, v, _dt_is_separator_char, on_error, text);
    if (text != small)
        free(text);
    return result;
}

int dt_create_value_ex(dt_datatree_d* tree, dt_value_d** out, dt_separator_fn is_separator, dt_parse_error_fn on_error,
                       const char* text)
{
    assert(tree && out);
    dt_value_d* v = (dt_value_d*)dt_malloc(sizeof *v);
    memset(v, 0, sizeof *v);
    *out = v;
    if (!text)
        return 1;
    return _dt_create_from_text(tree, v, is_separator, on_error, text);
}

/* ---- writer ---- */

typedef struct _dt_writer_t {
    char* chars;
    size_t length;
    size_t capacity;
    uint32_t depth;
    int compact;
} _dt_writer_t;

static void _dt_put(_dt_writer_t* w, const char* s, size_t n)
{
    if (w->length + n + 1 > w->capacity) {
        size_t cap = w->capacity ? w->capacity : kTokenStart;
        while (w->length + n + 1 > cap)
            cap *= 2;
        w->chars = (char*)dt_realloc((void**)&w->chars, cap);
        w->capacity = cap;
    }
    memcpy(w->chars + w->length, s, n);
    w->length += n;
    w->chars[w->length] = 0;
}

static void _dt_puts(_dt_writer_t* w, const char* s)
{
    _dt_put(w, s, strlen(s));
}

static void _dt_tabs(_dt_writer_t* w)
{
    for (uint32_t i = 0; i < w->depth; ++i)
        _dt_put(w, "\t", 1);
}

static void _dt_write_string(_dt_writer_t* w, const dt_value_d* v)
{
    const char* chars = _dt_str_chars(v);
    const uint32_t length = _dt_str_length(v);
    int quoted = length == 0 || length > kBareStringMax;
    for (uint32_t i = 0; i < length && !quoted; ++i) {
        unsigned char c = (unsigned char)chars[i];
        quoted = _dt_is_separator_char(c) || _dt_xpl_need_escape(c);
    }
    if (quoted)
        _dt_put(w, "\"", 1);
    for (uint32_t i = 0; i < length; ++i) {
        char c = chars[i];
        char esc = 0;
        switch (c) {
        case '\b': esc = 'b'; break;
        case '\t': esc = 't'; break;
        case '\n': esc = 'n'; break;
        case '\f': esc = 'f'; break;
        case '\r': esc = 'r'; break;
        case '"':
        case '/':
        case '\\': esc = c; break;
        default: break;
        }
        if (esc) {
            char pair[2] = {'\\', esc};
            _dt_put(w, pair, 2);
        } else {
            _dt_put(w, &c, 1);
        }
    }
    if (quoted)
        _dt_put(w, "\"", 1);
}

static void _dt_value_format(_dt_writer_t* w, const dt_value_d* v);

/* One line break and indentation between items, or nothing when compact. */
static void _dt_item_break(_dt_writer_t* w, int last)
{
    if (w->compact) {
        if (!last)
            _dt_put(w, ",", 1);
        return;
    }
    _dt_puts(w, last ? "\n" : ",\n");
}

/* An object or an array: one item a line, indented by depth, unless compact. */
static void _dt_write_container(_dt_writer_t* w, const dt_value_d* v)
{
    const int object = v->type == DT_OBJECT;
    const dt_object_d* o = object ? v->data.obj : NULL;
    const dt_array_d* a = object ? NULL : &v->data.arr;
    uint32_t n = object ? o->count & DT_COUNT_MASK : _dt_array_count(a);
    _dt_put(w, object ? "{" : "[", 1);
    if (!w->compact)
        _dt_put(w, "\n", 1);
    ++w->depth;
    for (uint32_t i = 0; i < n; ++i) {
        if (!w->compact)
            _dt_tabs(w);
        if (object) {
            _dt_value_format(w, &_dt_object_members(o)[i].key);
            _dt_puts(w, w->compact ? ":" : " : ");
            _dt_value_format(w, &_dt_object_members(o)[i].value);
        } else {
            _dt_value_format(w, &a->elems[i]);
        }
        _dt_item_break(w, i + 1 == n);
    }
    --w->depth;
    if (!w->compact)
        _dt_tabs(w);
    _dt_put(w, object ? "}" : "]", 1);
}

static void _dt_value_format(_dt_writer_t* w, const dt_value_d* v)
{
    char num[kNumberBuffer];
    num[0] = 0;
    switch (v->type) {
    case DT_NULL:
        _dt_puts(w, "null");
        return;
    case DT_BOOL:
        _dt_puts(w, v->data.i32 ? "true" : "false");
        return;
    case DT_BYTE:
    case DT_UBYTE:
        snprintf(num, sizeof num, "%d", (int)v->data.u8);
        break;
    case DT_SHORT:
        snprintf(num, sizeof num, "%d", (int)v->data.i16);
        break;
    case DT_USHORT:
        snprintf(num, sizeof num, "%d", (int)v->data.u16);
        break;
    case DT_INT:
    case DT_UINT:
        snprintf(num, sizeof num, "%d", (int)v->data.i32);
        break;
    case DT_LONG:
        snprintf(num, sizeof num, "%ld", (long)v->data.i32);
        break;
    case DT_ULONG:
        snprintf(num, sizeof num, "%lu", (unsigned long)v->data.u32);
        break;
    case DT_SINGLE:
        snprintf(num, sizeof num, "%f", (double)v->data.f32);
        break;
    case DT_DOUBLE:
        snprintf(num, sizeof num, "%g", v->data.f64);
        break;
    case DT_STRING:
        _dt_write_string(w, v);
        return;
    case DT_OBJECT:
    case DT_ARRAY:
        _dt_write_container(w, v);
        return;
    default:
        assert(!"Invalid type");
        return;
    }
    _dt_puts(w, num);
}

static char* _dt_format(const dt_value_d* v, int compact)
{
    _dt_writer_t w;
    memset(&w, 0, sizeof w);
    w.compact = compact;
    _dt_put(&w, "", 0);
    _dt_value_format(&w, v);
    return w.chars;
}

void dt_save_datatree_string(dt_datatree_d* tree, char** text, dt_bool_t compact)
{
    assert(tree && tree != DT_NO_TREE && text && !*text);
    *text = _dt_format(&tree->root, compact);
}

void dt_format_value(dt_datatree_d* tree, const dt_value_d* value, char** text, dt_bool_t compact)
{
    assert(tree && value && text && !*text);
    if (tree == DT_NO_TREE)
        compact = DT_TRUE;
    *text = _dt_format(value, compact);
}

int dt_save_datatree_file(dt_datatree_d* tree, const char* path, dt_bool_t compact)
{
    assert(tree && path);
    char* text = NULL;
    dt_save_datatree_string(tree, &text, compact);
    FILE* f = fopen(path, "wb");
    int result = 1;
    if (f) {
        size_t n = strlen(text) + 1;
        int written = fwrite(text, 1, n, f) == n;
        result = fclose(f) == 0 && written ? 0 : 1;
    }
    free(text);
    return result;
}

/* ---- event-style walk of the text ---- */

int dt_load_datatree_string_sad(dt_datatree_d* tree, dt_sad_handler_t* handler, const char* text)
{
    assert(tree && tree != DT_NO_TREE && handler && text);
    dt_unload_datatree(tree);
    xpl_load(&tree->xpl, text);
    int st = _dt_walk_text(&tree->xpl, handler, NULL, NULL);
    if (st != DT_OK)
        _dt_on_parse_error(tree, st);
    xpl_unload(&tree->xpl);
    return st == DT_OK ? 0 : 1;
}

int dt_load_datatree_file_sad(dt_datatree_d* tree, dt_sad_handler_t* handler, const char* path)
{
    assert(tree && tree != DT_NO_TREE && handler && path);
    dt_unload_datatree(tree);
    char* text = _xplext_freadall(path, NULL);
    if (!text)
        return 1;
    int result = dt_load_datatree_string_sad(tree, handler, text);
    free(text);
    return result;
}
