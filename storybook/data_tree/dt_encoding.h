/* Escape encoding of the data tree's text form: the four hexadecimal digits
 * of a "\u" escape and the UTF-8 form of a code point. */
#ifndef DT_ENCODING_H
#define DT_ENCODING_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads exactly four hexadecimal digits at *text: stores their value, moves
 * *text on by 4 and returns 4; otherwise returns -1 and changes nothing. */
int dt_str_to_hex4(const char** text, unsigned int* out);
/* Writes the UTF-8 bytes (1 to 4) of a code point up to 0x10FFFF at *buf,
 * moves *buf past them and returns their number. */
int dt_utf8_encoding(char** buf, unsigned int codepoint);

#ifdef __cplusplus
}
#endif

#endif
