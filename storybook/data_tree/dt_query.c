/* The query language. Each verb is a command of the command-script reader and
 * one function serves it twice: while compiling it appends a statement and
 * compiles its operand at the cursor; while running it executes the statement
 * at the run position. */
#include "data_tree/dt_query.h"

#include "data_tree/dt_detail.h"

#include <assert.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* A status value is the index into this table, so the entries must keep the order of
   dt_query_status_t. Entry 8, for instance, is the text for DTQ_CONTAINER_EXPECTED. */
const char* const _DTQ_STATUS_MSG[DTQ_STATUS_COUNT] = {
    "No error",
    "Reference value got",
    "No-reference value got",
    "Nothing got",
    "Right parentheses expected",
    "Right angle bracket expected",
    "Equal sign expected",
    "Datatree array expected",
    "Datatree array or object expected",
    "Path expected",
    "Constructor expected",
    "Expression expected",
};

/* kCommandTextSize includes the terminator, so a command has room for 1023 characters after its
   format is expanded. */
enum { kQueryVersion = 0x90002, kCommandTextSize = 1024 };

/* Operand kinds of a statement. */
enum { OP_NESTED = 0, OP_EXPR = 1, OP_PATH = 2, OP_CTOR = 3, OP_NONE = 4 };
/* Path steps. */
enum { STEP_KEY = 0, STEP_INDEX = 1, STEP_THIS = 2, STEP_LEN = 3 };
/* Expression nodes. */
enum {
    /* EX_END is not stored in a compiled expression. _dtq_operator_at returns it when no operator
       is found, and _dtq_evaluate uses it both as the bottom of its operator stack and as the
       token after the last node. */
    EX_END = 0, EX_LPAREN = 1, EX_RPAREN = 2,
    /* The six comparisons must stay in one unbroken run, because _dtq_relation recognises them by
       the range EX_LT to EX_NE. */
    EX_LT = 3, EX_GT = 4, EX_LE = 5, EX_GE = 6, EX_EQ = 7, EX_NE = 8,
    EX_AND = 9, EX_OR = 10, EX_IS = 11, EX_HAS = 12,
    EX_PATH = 13, EX_CONST = 14, EX_RESULT = 15
};

/* Steps are linked in walking order and owned by their path. "_this_" and "_len_" steps keep their
   key because an object may have a real member of that name, and such a member wins over the
   special meaning. */
typedef struct _dt_path_node_t {
    uint32_t kind;
    dt_value_d* key; /* key, "_this_" and "_len_" steps */
    long index;      /* index steps */
    struct _dt_path_node_t* next;
} _dt_path_node_t;

/* A path; no steps reaches the start value itself. */
typedef struct _dt_path_t {
    _dt_path_node_t* first;
} _dt_path_t;

/* Two parallel arrays: names[i] is the member name given to what paths[i] reaches. Both hold count
   entries, and the constructor owns the names and the paths. */
typedef struct _dt_ctor_t {
    dt_value_d** names;
    _dt_path_t** paths;
    uint32_t count;
} _dt_ctor_t;

/* Nodes stay in the order they were written, with no tree built from them; _dtq_evaluate works out
   the grouping again for each element. The path is set for EX_PATH and the constant for EX_CONST,
   and both are null for operators and parentheses. */
typedef struct _dt_expr_node_t {
    uint32_t kind;
    _dt_path_t* path;
    dt_value_d* constant;
    struct _dt_expr_node_t* next;
} _dt_expr_node_t;

/* The kind decides what the operand is cast to, both when the statement runs and when it is
   destroyed, so the two must be set together. A null operand is valid and means that the compile
   got nothing usable there. */
typedef struct _dt_statement_t {
    xpl_func_t verb;
    uint32_t kind;
    void* operand;
} _dt_statement_t;

/* Holds the compiled statements together with the state of a run. Two overlapping runs of one
   command would overwrite each other's current, last and status, which is why a nested from gets a
   command of its own. */
struct _dt_command_t {
    xpl_context_t xpl;
    _dt_statement_t* statements;
    uint32_t count;
    /* Points at a local counter of dt_query or _dtq_run_from, so it is usable only while that
       function is active. Both put the former pointer back when they are done. */
    uint32_t* run_position;
    dt_parse_error_fn on_error;
    /* Zero while compiling, one afterwards. The verbs test it to choose between appending a
       statement and executing one. */
    uint32_t running;
    /* The value paths start from: the queried value, or the element that a from is looking at. */
    dt_value_d* current;
    /* To be read together with status: with DTQ_NEW_VALUE it belongs to the receiver, who must
       destroy it, and with DTQ_REFERENCE it lies inside the queried value and must not be
       destroyed. */
    dt_value_d* last;
    dt_query_status_t status;
    /* Set to 1 before a from runs its where, so a where without an operand lets the element pass. */
    int32_t where_result;
};

/* Declared ahead because the table below needs them. Their addresses also identify statements:
   _dtq_run_from and _dtq_from compare verb pointers, so both spellings of a verb must share one
   function. */
static xpl_status_t _dtq_from(xpl_context_t* ctx);
static xpl_status_t _dtq_where(xpl_context_t* ctx);
static xpl_status_t _dtq_select(xpl_context_t* ctx);
static xpl_status_t _dtq_orderby(xpl_context_t* ctx);
static xpl_status_t _dtq_accepted(xpl_context_t* ctx);

/* Every verb under its lower-case and its capital name; the reader sorts the
 * table in place when a compile opens it. */
static xpl_func_info_t _dt_query_statements[] = {
    {"create", _dtq_accepted}, {"from", _dtq_from},       {"where", _dtq_where},     {"select", _dtq_select},
    {"orderby", _dtq_orderby}, {"insert", _dtq_accepted}, {"delete", _dtq_accepted}, {"update", _dtq_accepted},
    {"value", _dtq_accepted},  {"open", _dtq_accepted},   {"close", _dtq_accepted},  {"sync", _dtq_accepted},
    {"push", _dtq_accepted},   {"pop", _dtq_accepted},    {"peek", _dtq_accepted},   {"CREATE", _dtq_accepted},
    {"FROM", _dtq_from},       {"WHERE", _dtq_where},     {"SELECT", _dtq_select},   {"ORDERBY", _dtq_orderby},
    {"INSERT", _dtq_accepted}, {"DELETE", _dtq_accepted}, {"UPDATE", _dtq_accepted}, {"VALUE", _dtq_accepted},
    {"OPEN", _dtq_accepted},   {"CLOSE", _dtq_accepted},  {"SYNC", _dtq_accepted},   {"PUSH", _dtq_accepted},
    {"POP", _dtq_accepted},    {"PEEK", _dtq_accepted},   {NULL, NULL},
};

/* ---- compile helpers ---- */

static void _dtq_free(void* p)
{
    /* dt_free gets the address of this parameter, not of the caller's variable. The caller's
       pointer keeps its old value and must not be used again. */
    if (p)
        dt_free(&p);
}

/* The text form's separators, which already hold the brackets and the comma,
 * and the path and constructor marks. */
static int _dt_is_command_separator_char(unsigned char c)
{
    /* With '.' and '=' as separators, ".a.b" is read as the two keys a and b, and "n=.x" gives the
       name n. _dtq_operator_at uses the same test to see where a word operator ends. */
    return _dt_is_separator_char(c) || c == '.' || c == '=';
}

/* userdata names the command being compiled or run. _dtq_from redirects it while a nested command
   compiles, so verbs must fetch the command through here and not keep it from elsewhere. */
static dt_command_d* _dtq_command(xpl_context_t* ctx)
{
    assert(ctx && ctx->userdata);
    return (dt_command_d*)ctx->userdata;
}

/* The verb at the cursor, without moving it; null for anything else. */
static const xpl_func_info_t* _dtq_verb_at(xpl_context_t* ctx)
{
    /* The lookup may move the cursor, and the callers still have to read or step over the same
       text, so the position is put back whatever the result. */
    const char* saved = ctx->cursor;
    if (!*ctx->cursor || _xpl_is_comma((unsigned char)*ctx->cursor))
        return NULL;
    xpl_func_info_t* entry = NULL;
    xpl_status_t st = xpl_peek_func(ctx, &entry);
    ctx->cursor = saved;
    return st == XPL_OK ? entry : NULL;
}

/* Grows the array by one entry. The array may move, so a statement pointer held from an earlier
   append to the same command is no longer usable after this call. */
static _dt_statement_t* _dtq_append(dt_command_d* cmd, xpl_func_t verb, uint32_t kind)
{
    cmd->statements = (_dt_statement_t*)dt_realloc((void**)&cmd->statements, sizeof *cmd->statements * (cmd->count + 1));
    _dt_statement_t* s = &cmd->statements[cmd->count++];
    s->verb = verb;
    s->kind = kind;
    /* Null until the caller has compiled the operand; the destroy functions accept it, so a
       statement can be destroyed in this state. */
    s->operand = NULL;
    return s;
}

/* Reads one scalar at the cursor with the command separator test; null (and
 * a report) when nothing could be read. */
static dt_value_d* _dtq_read_value(dt_command_d* cmd, xpl_context_t* ctx)
{
    dt_value_d* v = NULL;
    /* The return value is the number of characters read, by which the cursor moves below. On zero
       or less the cursor stays where it was, and the caller has to stop or it would try the same
       text again. */
    int n = dt_create_value_ex(DT_NO_TREE, &v, _dt_is_command_separator_char, cmd->on_error, ctx->cursor);
    if (n <= 0) {
        dt_destroy_value(DT_NO_TREE, v);
        return NULL;
    }
    ctx->cursor += n;
    return v;
}

/* The type is tested first because strcmp needs text; a key that was read as a number is never one
   of the special words. */
static int _dtq_is_word(const dt_value_d* v, const char* word)
{
    return dt_value_type(v) == DT_STRING && strcmp((const char*)dt_value_data((dt_value_d*)v), word) == 0;
}

static void _dtq_destroy_path(_dt_path_t* path)
{
    if (!path)
        return;
    /* The next pointer is taken before the node is freed, since it cannot be read afterwards. */
    _dt_path_node_t* node = path->first;
    while (node) {
        _dt_path_node_t* next = node->next;
        if (node->key)
            dt_destroy_value(DT_NO_TREE, node->key);
        _dtq_free(node);
        node = next;
    }
    _dtq_free(path);
}

/* Compiles a path at the cursor. *failed tells whether a step was dropped;
 * the steps before it stay. */
static _dt_path_t* _dtq_compile_path(dt_command_d* cmd, xpl_context_t* ctx, int* failed)
{
    /* The path is allocated before the first step is read, so the result is not null even when
       that step fails; _dtq_path_operand tells that case apart. */
    _dt_path_t* path = (_dt_path_t*)dt_malloc(sizeof *path);
    path->first = NULL;
    _dt_path_node_t** tail = &path->first;
    *failed = 0;
    for (;;) {
        _xpl_skip_blanks_and_comments(ctx);
        char c = *ctx->cursor;
        if (c != '.' && c != '<')
            break;
        ++ctx->cursor;
        /* The step is built on the stack and linked in only when it is complete, so a step that
           fails halfway leaves nothing in the list to undo. */
        _dt_path_node_t step = {STEP_KEY, NULL, 0, NULL};
        if (c == '.') {
            step.key = _dtq_read_value(cmd, ctx);
            if (!step.key) {
                *failed = 1;
                break;
            }
            if (_dtq_is_word(step.key, "_this_"))
                step.kind = STEP_THIS;
            else if (_dtq_is_word(step.key, "_len_"))
                step.kind = STEP_LEN;
        } else {
            step.kind = STEP_INDEX;
            _xpl_skip_blanks_and_comments(ctx);
            /* A negative index is accepted here and turned down by _dtq_walk, which knows the
               element count. */
            int ok = xpl_pop_long(ctx, &step.index) == XPL_OK;
            _xpl_skip_blanks_and_comments(ctx);
            if (!ok || *ctx->cursor != '>') {
                _dt_on_error(ctx, _DTQ_STATUS_MSG, DTQ_RANGLE_EXPECTED, cmd->on_error);
                *failed = 1;
                break;
            }
            ++ctx->cursor;
        }
        _dt_path_node_t* node = (_dt_path_node_t*)dt_malloc(sizeof *node);
        *node = step;
        *tail = node;
        /* tail points at the link to fill next, which makes the first step no special case. */
        tail = &node->next;
    }
    return path;
}

/* A path operand: null when the first step failed, so running it reports
 * that a path was expected. */
static _dt_path_t* _dtq_path_operand(dt_command_d* cmd, xpl_context_t* ctx)
{
    int failed = 0;
    _dt_path_t* path = _dtq_compile_path(cmd, ctx, &failed);
    /* Steps read before a failure are kept, so ".a<x" still compiles to the single step a. */
    if (failed && !path->first) {
        _dtq_destroy_path(path);
        return NULL;
    }
    return path;
}

static void _dtq_destroy_ctor(_dt_ctor_t* ctor)
{
    if (!ctor)
        return;
    /* Relies on count covering only entries whose name and path are both stored, which
       _dtq_compile_ctor ensures by raising count last. */
    for (uint32_t i = 0; i < ctor->count; ++i) {
        dt_destroy_value(DT_NO_TREE, ctor->names[i]);
        _dtq_destroy_path(ctor->paths[i]);
    }
    _dtq_free(ctor->names);
    _dtq_free(ctor->paths);
    _dtq_free(ctor);
}

/* Reads entries of the form name=path, separated by commas, as in "n=.name,size=.items._len_". It
   is all or nothing: one bad entry discards the earlier ones too, and the null result makes a
   running select report DTQ_CTOR_EXPECTED. */
static _dt_ctor_t* _dtq_compile_ctor(dt_command_d* cmd, xpl_context_t* ctx)
{
    _dt_ctor_t* ctor = (_dt_ctor_t*)dt_malloc(sizeof *ctor);
    memset(ctor, 0, sizeof *ctor);
    for (;;) {
        _xpl_skip_blanks_and_comments(ctx);
        dt_value_d* name = _dtq_read_value(cmd, ctx);
        if (!name) {
            _dtq_destroy_ctor(ctor);
            return NULL;
        }
        _xpl_skip_blanks_and_comments(ctx);
        /* Starts as failed, so a missing '=' takes the same way out as a bad path, with path still
           null. */
        int failed = 1;
        _dt_path_t* path = NULL;
        if (*ctx->cursor == '=') {
            ++ctx->cursor;
            path = _dtq_compile_path(cmd, ctx, &failed);
        }
        if (failed) {
            dt_destroy_value(DT_NO_TREE, name);
            _dtq_destroy_path(path);
            _dtq_destroy_ctor(ctor);
            return NULL;
        }
        /* Both arrays grow before count is raised. Name and path change owner here; until this
           point the failure branch above has to destroy them itself. */
        ctor->names = (dt_value_d**)dt_realloc((void**)&ctor->names, sizeof *ctor->names * (ctor->count + 1));
        ctor->paths = (_dt_path_t**)dt_realloc((void**)&ctor->paths, sizeof *ctor->paths * (ctor->count + 1));
        ctor->names[ctor->count] = name;
        ctor->paths[ctor->count] = path;
        ++ctor->count;
        _xpl_skip_blanks_and_comments(ctx);
        /* A comma promises another entry. If no name can be read after it, the whole constructor
           is dropped. */
        if (*ctx->cursor != ',')
            return ctor;
        ++ctx->cursor;
    }
}

static void _dtq_destroy_expr(_dt_expr_node_t* node)
{
    while (node) {
        _dt_expr_node_t* next = node->next;
        _dtq_destroy_path(node->path);
        if (node->constant)
            dt_destroy_value(DT_NO_TREE, node->constant);
        _dtq_free(node);
        node = next;
    }
}

/* The operator at the cursor and its length, or 0. Comparisons are known by
 * their first two characters alone; word operators must be whole words. */
static uint32_t _dtq_operator_at(const char* p, size_t* length)
{
    /* Each comparison is listed in all lower case and in all capitals, so a mixed form such as
       "Lt" is not taken as an operator. */
    static const struct { const char* name; uint32_t kind; } kPairs[] = {
        {"lt", EX_LT}, {"gt", EX_GT}, {"le", EX_LE}, {"ge", EX_GE}, {"eq", EX_EQ}, {"ne", EX_NE},
        {"LT", EX_LT}, {"GT", EX_GT}, {"LE", EX_LE}, {"GE", EX_GE}, {"EQ", EX_EQ}, {"NE", EX_NE},
    };
    static const struct { const char* name; uint32_t kind; } kWords[] = {
        {"and", EX_AND}, {"or", EX_OR}, {"is", EX_IS}, {"has", EX_HAS},
        {"AND", EX_AND}, {"OR", EX_OR}, {"IS", EX_IS}, {"HAS", EX_HAS},
    };
    /* "eq5" therefore reads as eq followed by the constant 5. p[1] is looked at only when p[0]
       matched a letter, so the text has not ended before it. */
    for (size_t i = 0; i < sizeof kPairs / sizeof kPairs[0]; ++i)
        if (p[0] == kPairs[i].name[0] && p[1] == kPairs[i].name[1]) {
            *length = 2;
            return kPairs[i].kind;
        }
    for (size_t i = 0; i < sizeof kWords / sizeof kWords[0]; ++i) {
        /* The whole-word rule keeps "order" from being read as "or", since a 'd' follows, while
           "or.b" is the operator followed by a path. */
        size_t n = strlen(kWords[i].name);
        unsigned char after = (unsigned char)p[n];
        if (strncmp(p, kWords[i].name, n) == 0
            && (!after || _xpl_is_blank(after) || _dt_is_command_separator_char(after))) {
            *length = n;
            return kWords[i].kind;
        }
    }
    return EX_END;
}

/* An expression ends at the end of the text, at a comma (consumed) or where a
 * verb follows. */
static _dt_expr_node_t* _dtq_compile_expr(dt_command_d* cmd, xpl_context_t* ctx)
{
    _dt_expr_node_t* first = NULL;
    _dt_expr_node_t** tail = &first;
    for (;;) {
        _xpl_skip_blanks_and_comments(ctx);
        const char* p = ctx->cursor;
        if (!*p)
            break;
        if (*p == ',') {
            ++ctx->cursor;
            break;
        }
        /* Must come before constants are tried, or the select after a where would be read as one.
           It also means that a bare constant spelled like a verb, such as open, ends the
           expression. */
        if (_dtq_verb_at(ctx))
            break;
        _dt_expr_node_t node = {EX_END, NULL, NULL, NULL};
        size_t length = 0;
        if (*p == '(' || *p == ')') {
            node.kind = *p == '(' ? EX_LPAREN : EX_RPAREN;
            ++ctx->cursor;
        } else if (*p == '.' || *p == '<') {
            int failed = 0;
            node.kind = EX_PATH;
            node.path = _dtq_compile_path(cmd, ctx, &failed);
        } else if ((node.kind = _dtq_operator_at(p, &length)) != EX_END) {
            ctx->cursor += length;
        } else {
            node.kind = EX_CONST;
            node.constant = _dtq_read_value(cmd, ctx);
            if (!node.constant)
                break; /* nothing readable: the compile must still end */
        }
        _dt_expr_node_t* stored = (_dt_expr_node_t*)dt_malloc(sizeof *stored);
        *stored = node;
        *tail = stored;
        tail = &stored->next;
    }
    return first;
}

static void _dtq_destroy_operand(uint32_t kind, void* operand)
{
    /* Each of these functions accepts null, so a statement whose compile failed needs no case of
       its own. A nested command is destroyed together with its statements. */
    switch (kind) {
    case OP_NESTED: dt_destroy_command((dt_command_d*)operand); break;
    case OP_EXPR: _dtq_destroy_expr((_dt_expr_node_t*)operand); break;
    case OP_PATH: _dtq_destroy_path((_dt_path_t*)operand); break;
    case OP_CTOR: _dtq_destroy_ctor((_dt_ctor_t*)operand); break;
    case OP_NONE: break;
    default: assert(!"invalid operand kind");
    }
}

/* ---- running ---- */

static dt_value_d* _dtq_new_value(const char* text)
{
    dt_value_d* v = NULL;
    /* The text goes in as the argument of "%s", so it is not itself taken as a format. */
    dt_create_value(DT_NO_TREE, &v, NULL, "%s", text);
    return v;
}

/* A new deep copy of the value, which the caller owns. */
static dt_value_d* _dtq_copy(const dt_value_d* value)
{
    dt_value_d* copy = _dtq_new_value("null");
    _dt_value_clone(value, copy);
    return copy;
}

/* Walks a path from start. Status 1 gives a value inside start, 2 a new value
 * (a "_len_" count) that the caller owns, 3 and 8 nothing; with 3 on a value
 * that is no object and with 8, *out keeps what it held. */
static dt_query_status_t _dtq_walk(dt_value_d* start, const _dt_path_t* path, dt_value_d** out)
{
    dt_value_d* current = start;
    for (const _dt_path_node_t* step = path->first; step; step = step->next) {
        uint32_t type = dt_value_type(current);
        switch (step->kind) {
        case STEP_KEY: {
            if (type != DT_OBJECT)
                return DTQ_NOTHING;
            dt_value_d* member = NULL;
            size_t position = 0;
            dt_find_object_member_by_key(DT_NO_TREE, current->data.obj, step->key, &member, &position);
            if (!member) {
                *out = NULL;
                return DTQ_NOTHING;
            }
            current = member;
            break;
        }
        case STEP_THIS:
        case STEP_LEN: {
            dt_value_d* member = NULL;
            size_t position = 0;
            /* A real member named "_this_" or "_len_" is followed like an ordinary key. Without
               one, "_this_" stays on the current value. */
            if (type == DT_OBJECT)
                dt_find_object_member_by_key(DT_NO_TREE, current->data.obj, step->key, &member, &position);
            if (member) {
                current = member;
            } else if (step->kind == STEP_LEN) {
                /* The count exists nowhere in the tree, so a new value has to be made for it. The
                   walk ends here: in ".a._len_.b" the step b is not looked at. */
                dt_value_d* length = NULL;
                dt_create_value(DT_NO_TREE, &length, NULL, NULL, DT_INT, dt_value_data_length(current));
                *out = length;
                return DTQ_NEW_VALUE;
            }
            break;
        }
        case STEP_INDEX: {
            size_t count = 0;
            dt_value_d* elem = NULL;
            if (type == DT_OBJECT) {
                dt_object_member_count(DT_NO_TREE, current->data.obj, &count);
                /* The sign is tested before the cast, since a negative long would turn into a huge
                   size_t. With three members the indexes 0 to 2 pass. */
                if (step->index < 0 || (size_t)step->index >= count) {
                    *out = NULL;
                    return DTQ_NOTHING;
                }
                dt_value_d* key = NULL;
                /* An index into an object reaches the member's value; the key is fetched along
                   with it but not used. */
                dt_object_member_at(DT_NO_TREE, current->data.obj, (size_t)step->index, &key, &elem);
            } else if (type == DT_ARRAY) {
                dt_array_elem_count(DT_NO_TREE, &current->data.arr, &count);
                if (step->index < 0 || (size_t)step->index >= count) {
                    *out = NULL;
                    return DTQ_NOTHING;
                }
                dt_array_elem_at(DT_NO_TREE, &current->data.arr, (size_t)step->index, &elem);
            } else {
                return DTQ_CONTAINER_EXPECTED;
            }
            current = elem;
            break;
        }
        default:
            assert(!"invalid path step kind");
        }
    }
    *out = current;
    return DTQ_REFERENCE;
}

/* Lets a caller hand back the result of a walk or a query without caring which kind it is:
   references are left alone, and new values are destroyed. */
static void _dtq_release(dt_value_d* value, dt_query_status_t status)
{
    if (status == DTQ_NEW_VALUE && value)
        dt_destroy_value(DT_NO_TREE, value);
}

/* Builds the object of a select such as "n=.name,s=.size" from the current value. If one path
   reaches nothing, the half-built object is destroyed and the path's status is kept, so a from
   adds nothing for that element. */
static void _dtq_make_ctor(dt_command_d* cmd, const _dt_ctor_t* ctor)
{
    dt_value_d* object = _dtq_new_value("{}");
    for (uint32_t i = 0; i < ctor->count; ++i) {
        dt_value_d* reached = NULL;
        dt_query_status_t st = _dtq_walk(cmd->current, ctor->paths[i], &reached);
        if (st != DTQ_REFERENCE && st != DTQ_NEW_VALUE) {
            dt_destroy_value(DT_NO_TREE, object);
            cmd->last = NULL;
            cmd->status = st;
            return;
        }
        dt_value_d* key = _dtq_copy(ctor->names[i]);
        /* The reached value may lie in the queried tree, so the object gets its own copy. Only
           then may a new value from the walk be released. */
        dt_value_d* copy = _dtq_copy(reached);
        _dtq_release(reached, st);
        /* A repeated name is refused, so the first entry of a name wins; the
         * refused copies are destroyed with their holders. */
        dt_add_object_member(DT_NO_TREE, object->data.obj, key, copy, NULL);
        dt_destroy_value(DT_NO_TREE, key);
        dt_destroy_value(DT_NO_TREE, copy);
    }
    cmd->last = object;
    cmd->status = DTQ_NEW_VALUE;
}

/* Runs one statement of the command at index i as the run position. */
static void _dtq_run_at(dt_command_d* cmd, uint32_t* position, uint32_t i)
{
    uint32_t* saved = cmd->run_position;
    *position = i;
    cmd->run_position = position;
    cmd->xpl.userdata = cmd;
    cmd->statements[i].verb(&cmd->xpl);
    cmd->run_position = saved;
}

/* One operand on the evaluation stack: a node of the expression or the 0 or
 * 1 of an operation. */
typedef struct _dtq_operand_t {
    const _dt_expr_node_t* node; /* null for a result */
    int result;
} _dtq_operand_t;

/* The value an operand stands for; *owned when the caller must destroy it.
 * Null when a path reaches nothing or the operand is a result. */
static dt_value_d* _dtq_operand_value(const _dtq_operand_t* o, dt_value_d* element, int* owned)
{
    *owned = 0;
    if (!o->node)
        return NULL;
    /* The constant still belongs to the expression and is used again for the next element, so it
       is not marked as owned. */
    if (o->node->kind == EX_CONST)
        return o->node->constant;
    dt_value_d* reached = NULL;
    dt_query_status_t st = _dtq_walk(element, o->node->path, &reached);
    if (st == DTQ_NEW_VALUE)
        *owned = 1;
    return st == DTQ_REFERENCE || st == DTQ_NEW_VALUE ? reached : NULL;
}

static int _dtq_type_matches(uint32_t type, const char* name)
{
    /* The index in this list is the type code, so the order must follow the DT_ types: "int_t"
       stands at index 6 and matches code 6. */
    static const char* const kNames[] = {"null_t", "bool_t", "byte_t", "ubyte_t", "short_t", "ushort_t", "int_t",
                                         "uint_t", "long_t", "ulong_t", "single_t", "double_t", "string_t",
                                         "object_t", "array_t"};
    char lower[16];
    size_t n = strlen(name);
    /* Longer names cannot match, and turning them away keeps the copy below inside lower, which
       has room for 15 characters and the terminator. */
    if (n >= sizeof lower)
        return 0;
    /* Each name is also accepted in all capitals, and in no other form. */
    int upper = 0, mixed = 0;
    /* Running to i == n copies the terminator as well. "INT_T" becomes "int_t", while "Int_t" sets
       both flags and is refused. */
    for (size_t i = 0; i <= n; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            upper = 1;
            c = (char)(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            mixed = 1;
        }
        lower[i] = c;
    }
    if (upper && mixed)
        return 0;
    for (uint32_t code = 0; code < DT_TYPE_COUNT; ++code)
        if (strcmp(lower, kNames[code]) == 0)
            return type == code;
    /* The group names rest on the numeric order of the type codes, which runs from DT_BYTE through
       the integers to DT_SINGLE and DT_DOUBLE. Null and bool come before that range, so neither
       counts as a number. */
    if (strcmp(lower, "integer_t") == 0)
        return type >= DT_BYTE && type <= DT_ULONG;
    if (strcmp(lower, "float_t") == 0)
        return type == DT_SINGLE || type == DT_DOUBLE;
    if (strcmp(lower, "number_t") == 0)
        return type >= DT_BYTE && type <= DT_DOUBLE;
    return 0;
}

static int _dtq_apply(const _dtq_operand_t* left, uint32_t op, const _dtq_operand_t* right, dt_value_d* element)
{
    /* Both sides are fetched before the operator is looked at, so there is no short circuit: "or"
       is also false when one of its paths reaches nothing. */
    int lowned = 0, rowned = 0;
    dt_value_d* l = _dtq_operand_value(left, element, &lowned);
    dt_value_d* r = _dtq_operand_value(right, element, &rowned);
    int outcome = 0;
    /* A path that reaches nothing makes the operation false at once. */
    int missing = (left->node && !l) || (right->node && !r);
    if (!missing) {
        /* A value that was found counts as true whatever it holds, so ".a and .b" asks whether
           both exist. Only the result of an earlier operation can count as false here. */
        int lpresent = left->node ? 1 : left->result != 0;
        int rpresent = right->node ? 1 : right->result != 0;
        switch (op) {
        case EX_AND: outcome = lpresent && rpresent; break;
        case EX_OR: outcome = lpresent || rpresent; break;
        case EX_IS:
            outcome = l && r && dt_value_type(r) == DT_STRING
                      && _dtq_type_matches(dt_value_type(l), (const char*)dt_value_data(r));
            break;
        case EX_HAS:
            if (l && r && dt_value_type(l) == DT_OBJECT) {
                dt_value_d* member = NULL;
                size_t position = 0;
                dt_find_object_member_by_key(DT_NO_TREE, l->data.obj, r, &member, &position);
                outcome = member != NULL;
            }
            break;
        default:
            /* Comparisons of operation results are not defined: false. */
            if (l && r) {
                int c = dt_value_compare(l, r, DT_FALSE);
                outcome = op == EX_LT ? c < 0 : op == EX_GT ? c > 0 : op == EX_LE ? c <= 0
                        : op == EX_GE ? c >= 0 : op == EX_EQ ? c == 0 : c != 0;
            }
            break;
        }
    }
    /* New values, such as those from "_len_" paths, are destroyed on every way through, including
       when the other side was missing. */
    if (lowned)
        dt_destroy_value(DT_NO_TREE, l);
    if (rowned)
        dt_destroy_value(DT_NO_TREE, r);
    return outcome;
}

/* '<' push, '=' pop the matching parenthesis, '>' reduce, 0 stop. */
static char _dtq_relation(uint32_t top, uint32_t incoming)
{
    int top_cmp = top >= EX_LT && top <= EX_NE;
    int in_cmp = incoming >= EX_LT && incoming <= EX_NE;
    if (incoming == EX_LPAREN)
        return '<';
    if (top == EX_END)
        return incoming == EX_END || incoming == EX_RPAREN ? 0 : '<';
    if (top == EX_LPAREN)
        return incoming == EX_RPAREN ? '=' : incoming == EX_END ? 0 : '<';
    if (top_cmp)
        return '>';
    /* and, or, is, has: a comparison binds tighter. */
    return in_cmp ? '<' : '>';
}

/* Bounds both stacks of _dtq_evaluate. The end marker takes one slot, which leaves 255 for pending
   operators and open parentheses; an expression that needs more evaluates to 0. */
enum { kMaxExprDepth = 256 };

/* Operator-precedence evaluation with two stacks. For ".a gt 1 and .b lt 5", "and" arriving on top
   of "gt" reduces the first comparison to 0 or 1. "lt" is then pushed above "and", and the end of
   the list reduces "lt" first and "and" after it. */
static int _dtq_evaluate(const _dt_expr_node_t* expr, dt_value_d* element)
{
    uint32_t ops[kMaxExprDepth];
    _dtq_operand_t operands[kMaxExprDepth];
    int nops = 0, nvals = 0;
    /* The marker is never popped, so ops[nops - 1] can be read at any point of the loop. */
    ops[nops++] = EX_END;
    const _dt_expr_node_t* node = expr;
    for (;;) {
        uint32_t incoming = node ? node->kind : EX_END;
        if (!node && ops[nops - 1] == EX_END)
            break;
        if (incoming == EX_PATH || incoming == EX_CONST) {
            if (nvals == kMaxExprDepth)
                return 0;
            operands[nvals].node = node;
            operands[nvals].result = 0;
            ++nvals;
            node = node->next;
            continue;
        }
        char rel = _dtq_relation(ops[nops - 1], incoming);
        if (rel == '<') {
            if (nops == kMaxExprDepth)
                return 0;
            ops[nops++] = incoming;
            node = node ? node->next : NULL;
        } else if (rel == '=') {
            /* Drops the matching '(' and steps past the ')'. What the parentheses held is by now
               an operand on the stack. */
            --nops;
            node = node->next;
        } else if (rel == '>') {
            /* The node is not advanced after a reduction: the same incoming token is compared
               again with the new top, which may have to be reduced as well. */
            uint32_t op = ops[--nops];
            if (nvals < 2)
                return 0; /* an operator without its operands */
            /* The right operand was pushed last and so comes off first; swapping the two would
               turn lt into gt. */
            _dtq_operand_t right = operands[--nvals];
            _dtq_operand_t left = operands[--nvals];
            operands[nvals].node = NULL;
            operands[nvals].result = _dtq_apply(&left, op, &right, element);
            ++nvals;
        } else {
            return 0; /* unbalanced parentheses */
        }
    }
    if (nvals == 0)
        return 0;
    /* A lone operand counts as true, even a path that reaches nothing. */
    const _dtq_operand_t* top = &operands[nvals - 1];
    return top->node ? 1 : top->result != 0;
}

/* A key and its ownership mark belong together. If they were separated, _dtq_release could destroy
   the shared null key or leave a copy behind. */
static void _dtq_swap_keys(dt_value_d** keys, dt_query_status_t* owned, size_t a, size_t b)
{
    dt_value_d* k = keys[a];
    keys[a] = keys[b];
    keys[b] = k;
    dt_query_status_t o = owned[a];
    owned[a] = owned[b];
    owned[b] = o;
}

/* Sorts elements by their keys, in ascending order, moving keys[k] along with elems[k] throughout.
   Elements with equal keys may change places. The left part is sorted by recursion and the right
   part by going round the loop. */
static void _dtq_quicksort(dt_array_d* array, dt_value_d** keys, dt_query_status_t* owned, long low, long high)
{
    while (low < high) {
        long middle = (low + high) / 2;
        /* The middle element becomes the pivot and is parked at low, out of the way of the scan.
           For keys 3, 1, 2 the order turns into 1, 3, 2 with pivot 1. */
        dt_memswap(&array->elems[middle], &array->elems[low], sizeof(dt_value_d));
        _dtq_swap_keys(keys, owned, (size_t)middle, (size_t)low);
        /* Points at the key value and not at its slot, so it stays valid while slots are swapped. */
        const dt_value_d* pivot = keys[low];
        long i = low + 1, j = high;
        while (i <= j) {
            while (i <= high && dt_value_compare(keys[i], pivot, DT_TRUE) <= 0)
                ++i;
            while (j >= low && dt_value_compare(keys[j], pivot, DT_TRUE) > 0)
                --j;
            if (i < j) {
                dt_memswap(&array->elems[i], &array->elems[j], sizeof(dt_value_d));
                _dtq_swap_keys(keys, owned, (size_t)i, (size_t)j);
            }
        }
        /* j has stopped at the last key not above the pivot, so this swap puts the pivot in its
           final place. Neither part includes it again. */
        dt_memswap(&array->elems[low], &array->elems[j], sizeof(dt_value_d));
        _dtq_swap_keys(keys, owned, (size_t)low, (size_t)j);
        _dtq_quicksort(array, keys, owned, low, j - 1);
        low = j + 1;
    }
}

/* Sorts the finished result in place. Without a usable path, or with fewer than two elements, the
   order stays as it is. */
static void _dtq_run_orderby(dt_command_d* cmd, const _dt_path_t* path)
{
    dt_value_d* result = cmd->current;
    if (!path || dt_value_type(result) != DT_ARRAY)
        return;
    size_t count = 0;
    dt_array_elem_count(DT_NO_TREE, &result->data.arr, &count);
    if (count < 2)
        return;
    /* A zero-filled value serves as the null key of all elements without a key, so nothing has to
       be created for them. */
    static dt_value_d kNull;
    dt_value_d** keys = (dt_value_d**)dt_malloc(sizeof *keys * count);
    dt_query_status_t* owned = (dt_query_status_t*)dt_malloc(sizeof *owned * count);
    for (size_t i = 0; i < count; ++i) {
        dt_value_d* key = NULL;
        dt_query_status_t st = _dtq_walk(&result->data.arr.elems[i], path, &key);
        /* Keys are copies: sorting moves the elements they were found in. An
         * element the path reaches nothing in sorts as null. */
        owned[i] = DTQ_NEW_VALUE;
        if (st == DTQ_NEW_VALUE && key) {
            keys[i] = key;
        } else if (st == DTQ_REFERENCE && key) {
            keys[i] = _dtq_copy(key);
        } else {
            keys[i] = &kNull;
            /* Any mark other than DTQ_NEW_VALUE makes _dtq_release pass over the key; the shared
               static must not be destroyed. */
            owned[i] = DTQ_OK;
        }
    }
    _dtq_quicksort(&result->data.arr, keys, owned, 0, (long)count - 1);
    for (size_t i = 0; i < count; ++i)
        _dtq_release(keys[i], owned[i]);
    _dtq_free(keys);
    _dtq_free(owned);
}

/* Runs the from together with its where, select and orderby, wherever they stand after it. For
   each element where comes first and select second; orderby runs once on the collected result. If
   a verb occurs twice, the later one is used. */
static void _dtq_run_from(dt_command_d* cmd)
{
    uint32_t here = *cmd->run_position;
    const _dt_statement_t* from = &cmd->statements[here];
    long where = -1, select = -1, orderby = -1;
    for (uint32_t i = here + 1; i < cmd->count; ++i) {
        xpl_func_t verb = cmd->statements[i].verb;
        if (verb == _dtq_where)
            where = i;
        else if (verb == _dtq_select)
            select = i;
        else if (verb == _dtq_orderby)
            orderby = i;
    }
    /* A second from after the first never runs: the statements after this
     * one run as part of it. */
    *cmd->run_position = cmd->count;

    /* Kept aside because current is pointed at one element after another below; it is restored
       before returning. */
    dt_value_d* input = cmd->current;
    dt_value_d* source = input;
    dt_query_status_t source_status = DTQ_REFERENCE;
    if (from->kind == OP_PATH && from->operand) {
        dt_value_d* reached = input;
        source_status = _dtq_walk(input, (const _dt_path_t*)from->operand, &reached);
        source = reached;
    } else if (from->kind == OP_NESTED) {
        dt_value_d* nested = NULL;
        /* The nested command runs on the same input value. Its status says whether the array it
           gives must be released once this from is done with it. */
        source_status = dt_query(input, (dt_command_d*)from->operand, &nested);
        source = source_status == DTQ_REFERENCE || source_status == DTQ_NEW_VALUE ? nested : NULL;
    }
    if (!source || dt_value_type(source) != DT_ARRAY) {
        _dtq_release(source, source_status);
        cmd->last = NULL;
        cmd->status = DTQ_ARRAY_EXPECTED;
        cmd->current = input;
        return;
    }

    /* The result is a new array with its own contents, so it outlives the source. If no element
       passes it is an empty array, still with status DTQ_NEW_VALUE. */
    dt_value_d* result = _dtq_new_value("[]");
    size_t count = 0;
    dt_array_elem_count(DT_NO_TREE, &source->data.arr, &count);
    uint32_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        dt_value_d* element = &source->data.arr.elems[i];
        if (where >= 0) {
            cmd->current = element;
            cmd->where_result = 1;
            _dtq_run_at(cmd, &position, (uint32_t)where);
            if (!cmd->where_result)
                continue;
        }
        dt_value_d* picked = NULL;
        dt_query_status_t st = DTQ_REFERENCE;
        if (select >= 0) {
            cmd->current = element;
            _dtq_run_at(cmd, &position, (uint32_t)select);
            /* Each way through a running select sets the status, so last is trusted only with
               DTQ_REFERENCE or DTQ_NEW_VALUE. With another status the element is left out of the
               result. */
            picked = cmd->last;
            st = cmd->status;
        } else {
            picked = element; /* without a select the passing elements are copied */
        }
        if (st == DTQ_NEW_VALUE) {
            dt_add_array_elem(DT_NO_TREE, &result->data.arr, picked, NULL);
            dt_destroy_value(DT_NO_TREE, picked);
        } else if (st == DTQ_REFERENCE && picked) {
            dt_value_d* copy = _dtq_copy(picked);
            dt_add_array_elem(DT_NO_TREE, &result->data.arr, copy, NULL);
            dt_destroy_value(DT_NO_TREE, copy);
        }
    }
    cmd->last = result;
    cmd->status = DTQ_NEW_VALUE;
    /* Runs on what select produced, not on the source elements: after "select n=.name" the order
       has to be given as "orderby .n". */
    if (orderby >= 0) {
        cmd->current = result;
        _dtq_run_orderby(cmd, (const _dt_path_t*)cmd->statements[orderby].operand);
    }
    cmd->current = input;
    /* Has to wait until here, since the elements handled in the loop lie inside source. */
    _dtq_release(source, source_status);
}

/* ---- the verbs ---- */

static xpl_status_t _dtq_from(xpl_context_t* ctx)
{
    dt_command_d* cmd = _dtq_command(ctx);
    if (cmd->running) {
        _dtq_run_from(cmd);
        return XPL_OK;
    }
    _dt_statement_t* s = _dtq_append(cmd, _dtq_from, OP_NONE);
    const xpl_func_info_t* verb = _dtq_verb_at(ctx);
    if (verb && verb->func == _dtq_from) {
        dt_command_d* nested = NULL;
        dt_create_command(&nested);
        nested->on_error = cmd->on_error;
        /* From here on the verbs that xpl_step calls compile into the nested command. The outer
           command takes over again below. */
        ctx->userdata = nested;
        while (*ctx->cursor) {
            int has_select = 0;
            /* The nested from runs up to and including its own select. In "from from .a select .b
               select .c" the first select belongs to the nested command and the second to the
               outer one. Without this test the nested command would take both. */
            for (uint32_t i = 0; i < nested->count; ++i)
                has_select |= nested->statements[i].verb == _dtq_select;
            if (has_select) {
                const xpl_func_info_t* next = _dtq_verb_at(ctx);
                if (next && (next->func == _dtq_select || next->func == _dtq_orderby))
                    break;
            }
            if (xpl_step(ctx) != XPL_OK)
                break;
        }
        nested->xpl.userdata = nested;
        /* dt_query runs the nested command later, and its verbs would append statements instead of
           executing them if this flag were not set. */
        nested->running = 1;
        ctx->userdata = cmd;
        /* The statement array may have moved while the nested command grew
         * the outer one: look the statement up again. */
        s = &cmd->statements[cmd->count - 1];
        s->kind = OP_NESTED;
        s->operand = nested;
    } else if (!verb && *ctx->cursor != ',') {
        s->kind = OP_PATH;
        s->operand = _dtq_path_operand(cmd, ctx);
    }
    return XPL_OK;
}

static xpl_status_t _dtq_where(xpl_context_t* ctx)
{
    dt_command_d* cmd = _dtq_command(ctx);
    if (cmd->running) {
        const _dt_statement_t* s = &cmd->statements[*cmd->run_position];
        /* Each running verb must move the position on, as the loop in dt_query ends only when it
           reaches the statement count. */
        ++*cmd->run_position;
        if (s->operand)
            cmd->where_result = _dtq_evaluate((const _dt_expr_node_t*)s->operand, cmd->current);
        return XPL_OK;
    }
    _dt_statement_t* s = _dtq_append(cmd, _dtq_where, OP_EXPR);
    s->operand = _dtq_compile_expr(cmd, ctx);
    if (!s->operand)
        cmd->status = DTQ_EXPR_EXPECTED;
    return XPL_OK;
}

static xpl_status_t _dtq_select(xpl_context_t* ctx)
{
    dt_command_d* cmd = _dtq_command(ctx);
    if (cmd->running) {
        const _dt_statement_t* s = &cmd->statements[*cmd->run_position];
        ++*cmd->run_position;
        if (s->kind == OP_PATH) {
            if (!s->operand) {
                cmd->status = DTQ_PATH_EXPECTED;
                return XPL_OK;
            }
            /* Paths start from current and not from the result of an earlier select. */
            cmd->status = _dtq_walk(cmd->current, (const _dt_path_t*)s->operand, &cmd->last);
        } else if (!s->operand) {
            cmd->status = DTQ_CTOR_EXPECTED;
        } else {
            _dtq_make_ctor(cmd, (const _dt_ctor_t*)s->operand);
        }
        return XPL_OK;
    }
    /* The first character decides the form: '.' or '<' starts a path whose value is taken as it
       is, and other text is read as a constructor that builds an object. */
    char c = *ctx->cursor;
    if (c == '.' || c == '<') {
        _dt_statement_t* s = _dtq_append(cmd, _dtq_select, OP_PATH);
        s->operand = _dtq_path_operand(cmd, ctx);
    } else {
        _dt_statement_t* s = _dtq_append(cmd, _dtq_select, OP_CTOR);
        s->operand = _dtq_compile_ctor(cmd, ctx);
    }
    return XPL_OK;
}

static xpl_status_t _dtq_orderby(xpl_context_t* ctx)
{
    dt_command_d* cmd = _dtq_command(ctx);
    if (cmd->running) {
        /* Outside a from there is nothing to order; move on. */
        ++*cmd->run_position;
        return XPL_OK;
    }
    _dt_statement_t* s = _dtq_append(cmd, _dtq_orderby, OP_PATH);
    s->operand = _dtq_path_operand(cmd, ctx);
    return XPL_OK;
}

/* Appends no statement, so it is not called during a run and need not advance the run position. */
static xpl_status_t _dtq_accepted(xpl_context_t* ctx)
{
    (void)ctx;
    return XPL_OK;
}

/* ---- interface ---- */

int dt_create_command(dt_command_d** command)
{
    assert(command);
    dt_command_d* cmd = (dt_command_d*)dt_malloc(sizeof *cmd);
    /* The zeroes matter: the statement array starts out null with a count of 0, which _dtq_append
       builds on, and running is 0, so the verbs compile. */
    memset(cmd, 0, sizeof *cmd);
    *command = cmd;
    return 0;
}

/* Expands the format and compiles the text, adding to the statements the command already holds.
   The return value counts the characters read in the expanded text, not in the format. */
int dt_parse_command(dt_command_d* command, dt_parse_error_fn on_error, const char* format, ...)
{
    assert(command && format);
    command->on_error = on_error;
    command->running = 0;
    char text[kCommandTextSize];
    va_list args;
    va_start(args, format);
    /* Longer text is cut off at the buffer size without a report, and the part that fits is
       compiled. */
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    xpl_open(&command->xpl, _dt_query_statements, _dt_is_separator_char);
    command->xpl.close_report = 0;
    command->xpl.userdata = command;
    xpl_load(&command->xpl, text);
    xpl_run(&command->xpl);
    /* Taken while the cursor still points into text, a local buffer that is gone after the return. */
    int consumed = (int)(command->xpl.cursor - text);
    xpl_unload(&command->xpl);
    command->xpl.userdata = command;
    command->running = 1;
    return consumed;
}

dt_query_status_t dt_query(dt_value_d* value, dt_command_d* command, dt_value_d** result)
{
    assert(command);
    uint32_t position = 0;
    uint32_t* saved = command->run_position;
    command->current = value;
    command->run_position = &position;
    command->xpl.userdata = command;
    /* from jumps to the statement count, while where, select and orderby move on by one. A new
       verb that appends statements must advance the position too, or this loop does not end. */
    while (position < command->count) {
        const _dt_statement_t* s = &command->statements[position];
        assert(s->verb);
        s->verb(&command->xpl);
    }
    command->run_position = saved;
    /* Leaves the command's current value at the result of this run; the next dt_query sets it to
       its own value first. */
    command->current = command->last;
    if (result)
        *result = command->last;
    return command->status;
}

dt_value_d* dt_last_queried(dt_command_d* command)
{
    assert(command);
    return command->last;
}

/* Frees the statements with their operands, but not last: a result with status DTQ_NEW_VALUE
   belongs to whoever ran the query and has to be destroyed separately. */
void dt_destroy_command(dt_command_d* command)
{
    if (!command)
        return;
    for (uint32_t i = 0; i < command->count; ++i)
        _dtq_destroy_operand(command->statements[i].kind, command->statements[i].operand);
    _dtq_free(command->statements);
    _dtq_free(command);
}

const char* dt_query_status_message(dt_query_status_t status)
{
    /* The status is used as an index below, so a value outside the table is traced and answered
       with null, which callers must be ready for. */
    if (status < 0 || status >= DTQ_STATUS_COUNT) {
        _dt_trace("dt_query_status_message: invalid status %d", (int)status);
        return NULL;
    }
    return _DTQ_STATUS_MSG[status];
}

unsigned int dt_qver(void) { return kQueryVersion; }
