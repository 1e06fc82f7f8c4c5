/* Escape encoding of the data tree's text form. */
#include "data_tree/dt_encoding.h"

#include <assert.h>
#include <stddef.h>

/* Turns the hex digits of an escape into a number and a code point into UTF-8 bytes; both public
   functions advance the caller's pointer past what they read or wrote, so calls can follow one
   another along a buffer. */
static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int dt_str_to_hex4(const char** text, unsigned int* out)
{
    assert(text && *text && out);
    unsigned int v = 0;
    for (int i = 0; i < 4; ++i) {
        int d = hex_digit((*text)[i]); /* the terminator stops the loop */
        if (d < 0)
            return -1;
        /* Earlier digits move up four bits: "00e9" goes 0, 0, 0xe, 0xe9. */
        v = (v << 4) | (unsigned int)d;
    }
    *out = v;
    *text += 4;
    return 4;
}

int dt_utf8_encoding(char** buf, unsigned int codepoint)
{
    assert(buf && *buf && "buf && *buf");
    assert(codepoint <= 0x10ffff && "codepoint <= 0x10ffff");
    unsigned char* p = (unsigned char*)*buf;
    int n;
    if (codepoint <= 0x7F) {
        p[0] = (unsigned char)codepoint;
        n = 1;
    } else if (codepoint <= 0x7FF) {
        /* The lead byte's high bits give the sequence length, and the byte after it carries the
           low six bits: 0xE9 becomes C3 A9. */
        p[0] = (unsigned char)(0xC0 | (codepoint >> 6));
        p[1] = (unsigned char)(0x80 | (codepoint & 0x3F));
        n = 2;
    } else if (codepoint <= 0xFFFF) {
        p[0] = (unsigned char)(0xE0 | (codepoint >> 12));
        p[1] = (unsigned char)(0x80 | ((codepoint >> 6) & 0x3F));
        p[2] = (unsigned char)(0x80 | (codepoint & 0x3F));
        n = 3;
    } else {
        p[0] = (unsigned char)(0xF0 | (codepoint >> 18));
        p[1] = (unsigned char)(0x80 | ((codepoint >> 12) & 0x3F));
        p[2] = (unsigned char)(0x80 | ((codepoint >> 6) & 0x3F));
        p[3] = (unsigned char)(0x80 | (codepoint & 0x3F));
        n = 4;
    }
    *buf += n;
    /* No terminator is written, and the caller provides the room, up to four bytes. */
    return n;
}
