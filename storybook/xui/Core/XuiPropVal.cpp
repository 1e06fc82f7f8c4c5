/*
 * Stores, copies, compares and prints tagged property values, and parses them from text. Setters
 * call Release under the old tag before they write the new tag and payload, so a value must be
 * constructed before its first set, copy or clear. Copying duplicates strings and custom data
 * blocks, while object pointers are shared. Text output goes through TextForm, which serves both
 * the length query and the string query, and FromString is its counterpart for reading. Both
 * directions hold a XuiCNumericLocale scope, so numbers do not depend on the locale of the
 * process.
 */
#include "xui/Core/XuiPropVal.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "GEBase/trace.h"
#include "xui/Core/XuiAlloc.h"

XuiCNumericLocale::XuiCNumericLocale()
{
    // Created once on first use and then shared by all threads, so entering a scope later costs
    // only the uselocale call.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // uselocale changes the calling thread only and returns what was active before. If the locale
    // could not be created, mPrevious is null and the thread stays as it was.
    mPrevious = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
}

XuiCNumericLocale::~XuiCNumericLocale()
{
    // Null means that nothing was switched. Nested scopes unwind correctly because each one
    // restores what it found.
    if (mPrevious)
        uselocale(mPrevious);
}

namespace {

// Frees what the current tag says is owned. The tag itself stays, so the caller must store a new
// one; nulling the pointers keeps a later Release from meeting a freed block.
void Release(XUIElementPropVal* value)
{
    if (value->type == XUI_EPT_STRING) {
        XuiFree(value->strVal);
        value->strVal = nullptr;
    } else if (value->type == XUI_EPT_CUSTOM) {
        XuiFree(value->customVal.data);
        XuiFree(value->customVal.aux);
        value->customVal.data = nullptr;
        value->customVal.aux = nullptr;
    }
}

// Releases nothing, so it suits raw memory; on a live string or custom value it would leak the
// blocks.
void ZeroPayload(XUIElementPropVal* value)
{
    value->type = XUI_EPT_EMPTY;
    // The size runs from the start of the union to the end of the record, which covers the payload
    // whichever member was in use.
    memset(&value->customVal, 0, sizeof(XUIElementPropVal) - offsetof(XUIElementPropVal, customVal));
}

uint32_t CustomByteCount(const void* block)
{
    // memcpy reads the count without assuming that the block is aligned or typed as a uint32_t.
    uint32_t n;
    memcpy(&n, block, sizeof(n));
    return n;
}

// A channel 0 to 1 as a byte: scaled by 255, truncated toward zero, low 8 bits.
uint32_t ChannelByte(float channel)
{
    // For example 0.5 gives 127.5 and so 127. Out-of-range channels wrap instead of clamping: 2.0
    // gives 510, whose low byte is 254.
    float scaled = channel * 255.0f;
    // Converting NaN, infinity or a value too large for the integer type is undefined in C++, so
    // these become 0 first.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0f)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFu;
}

// Layout is 0xAARRGGBB: opaque red packs to 0xffff0000.
uint32_t PackColor(const XUIColor& color)
{
    return (ChannelByte(color.a) << 24) | (ChannelByte(color.r) << 16) | (ChannelByte(color.g) << 8)
           | ChannelByte(color.b);
}

bool BitsEqual(const void* a, const void* b, size_t size)
{
    // Unlike ==, this keeps 0.0 and -0.0 apart and finds a NaN equal to one with the same bits.
    return memcmp(a, b, size) == 0;
}

// The formatted text at its full length ("%f" of a large float is long).
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    std::string text(static_cast<size_t>(vsnprintf(nullptr, 0, format, args)), '\0');
    va_end(args);
    // The size counts the terminating NUL, which lands on the terminator the string already has.
    vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The text form of a value, false for types that have none.
bool TextForm(const XUIElementPropVal* value, std::string* out)
{
    // With a decimal comma, "%f" would print commas inside the numbers, and these could not be
    // told from the commas between vector components.
    XuiCNumericLocale locale;
    switch (value->type) {
    case XUI_EPT_OBJECT:
    case XUI_EPT_CUSTOM:
        return false;
    case XUI_EPT_BOOL:
        *out = value->boolVal ? "true" : "false";
        break;
    // Both print as signed: the unsigned 4294967295 becomes "-1", which FromString turns back into
    // the same bits.
    case XUI_EPT_INTEGER:
    case XUI_EPT_UNSIGNED:
        *out = Printed("%d", value->intVal);
        break;
    case XUI_EPT_FLOAT:
        *out = Printed("%f", value->floatVal);
        break;
    case XUI_EPT_STRING:
        *out = value->strVal ? value->strVal : "";
        break;
    // Leading zeros are dropped, so blue with zero alpha prints as "0xff"; reading it as hex gives
    // the same number.
    case XUI_EPT_COLOR:
        *out = Printed("0x%x", PackColor(value->colorVal));
        break;
    case XUI_EPT_VECTOR:
        *out = Printed("%f,%f,%f", value->vecVal.x, value->vecVal.y, value->vecVal.z);
        break;
    case XUI_EPT_QUATERNION:
        *out = Printed("%f,%f,%f,%f", value->quatVal.x, value->quatVal.y, value->quatVal.z, value->quatVal.w);
        break;
    default:  // empty and unknown tags
        out->clear();
        break;
    }
    return true;
}

}  // namespace

// For uninitialised memory: the old contents are never read, and the result is an empty value that
// the setters can work on.
XUIElementPropVal* XUIElementPropVal_Construct(XUIElementPropVal* value)
{
    ZeroPayload(value);
    return value;
}

void XUIElementPropVal_ConstructFromInt(XUIElementPropVal* value, int32_t number)
{
    value->type = XUI_EPT_INTEGER;
    value->intVal = number;
}

void XUIElementPropVal_ConstructFromUint(XUIElementPropVal* value, uint32_t number)
{
    value->type = XUI_EPT_UNSIGNED;
    value->uintVal = number;
}

void XUIElementPropVal_ConstructFromFloat(XUIElementPropVal* value, float number)
{
    value->type = XUI_EPT_FLOAT;
    value->floatVal = number;
}

void XUIElementPropVal_ConstructFromVector(XUIElementPropVal* value, float x, float y, float z)
{
    value->type = XUI_EPT_VECTOR;
    value->vecVal = {x, y, z};
}

void XUIElementPropVal_ConstructFromQuaternion(XUIElementPropVal* value, float x, float y, float z, float w)
{
    value->type = XUI_EPT_QUATERNION;
    value->quatVal = {x, y, z, w};
}

void XUIElementPropVal_Reset(XUIElementPropVal* value)
{
    Release(value);
    value->type = XUI_EPT_EMPTY;
}

void XUIElementPropVal_Clear(XUIElementPropVal* value)
{
    Release(value);
    ZeroPayload(value);
}

// Leaves a valid empty value, so destructing it again finds nothing to free.
void XUIElementPropVal_Destruct(XUIElementPropVal* value)
{
    XUIElementPropVal_Clear(value);
}

void XUIElementPropVal_SetBool(XUIElementPropVal* value, int32_t flag)
{
    Release(value);
    value->type = XUI_EPT_BOOL;
    // The flag is kept as given, not reduced to 0 or 1. IsEqual compares the stored word, so 1 and
    // 2 are both true yet unequal.
    value->boolVal = flag;
}

void XUIElementPropVal_SetInt(XUIElementPropVal* value, int32_t number)
{
    Release(value);
    value->type = XUI_EPT_INTEGER;
    value->intVal = number;
}

void XUIElementPropVal_SetUint(XUIElementPropVal* value, uint32_t number)
{
    Release(value);
    value->type = XUI_EPT_UNSIGNED;
    value->uintVal = number;
}

void XUIElementPropVal_SetFloat(XUIElementPropVal* value, float number)
{
    Release(value);
    value->type = XUI_EPT_FLOAT;
    value->floatVal = number;
}

// Null text is stored as an empty string, so strVal is not null after success.
XUIRESULT XUIElementPropVal_SetString(XUIElementPropVal* value, const char* text)
{
    if (!text)
        text = "";
    return XUIElementPropVal_SetStringN(value, text, strlen(text));
}

XUIRESULT XUIElementPropVal_SetStringN(XUIElementPropVal* value, const char* text, size_t length)
{
    size_t size = length + 1;
    // Copied before the release, so that a value can be set from its own text.
    char* copy = static_cast<char*>(XUI_ALLOC(size));
    if (!copy) {
        trace(__FILE__, __LINE__, false, false, false, "XUIElementPropVal_SetString: no memory for %u bytes",
              static_cast<unsigned>(size));
        // On failure the old contents are dropped too, and the value ends up empty.
        XUIElementPropVal_Clear(value);
        return XUI_E_OUTOFMEMORY;
    }
    // With length 0 the text is not read, so it may then be null.
    if (length)
        memcpy(copy, text, length);
    copy[length] = '\0';
    Release(value);
    value->type = XUI_EPT_STRING;
    value->strVal = copy;
    return XUI_S_OK;
}

void XUIElementPropVal_SetColorFromARGB(XUIElementPropVal* value, uint8_t alpha, uint8_t red, uint8_t green,
                                        uint8_t blue)
{
    Release(value);
    value->type = XUI_EPT_COLOR;
    // Bytes map to 0 to 1: 255 gives 1.0 and 128 gives about 0.502.
    value->colorVal = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
}

void XUIElementPropVal_SetColorFromUint(XUIElementPropVal* value, uint32_t argb)
{
    XUIElementPropVal_SetColorFromARGB(value, static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                       static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
}

void XUIElementPropVal_SetVector(XUIElementPropVal* value, const XUIVector& vector)
{
    Release(value);
    value->type = XUI_EPT_VECTOR;
    value->vecVal = vector;
}

void XUIElementPropVal_SetXUIVector(XUIElementPropVal* value, const XUIVector* vector)
{
    XUIElementPropVal_SetVector(value, *vector);
}

void XUIElementPropVal_SetQuaternion(XUIElementPropVal* value, const XUIQuaternion& quaternion)
{
    Release(value);
    value->type = XUI_EPT_QUATERNION;
    value->quatVal = quaternion;
}

void XUIElementPropVal_SetXUIQuaternion(XUIElementPropVal* value, const XUIQuaternion* quaternion)
{
    XUIElementPropVal_SetQuaternion(value, *quaternion);
}

void XUIElementPropVal_SetIXUIPropObj(XUIElementPropVal* value, IXUIPropObj* object)
{
    Release(value);
    value->type = XUI_EPT_OBJECT;
    value->objVal = object;
}

// The blocks must not be ones this value already owns, since Release frees those before the new
// pointers are stored.
void XUIElementPropVal_SetCustom(XUIElementPropVal* value, void* data, void* aux)
{
    Release(value);
    value->type = XUI_EPT_CUSTOM;
    value->customVal.data = data;
    value->customVal.aux = aux;
}

// The destination must already be a constructed value, because its old contents are released by
// tag; raw memory goes through CopyConstruct.
XUIRESULT XUIElementPropVal_Copy(XUIElementPropVal* dest, const XUIElementPropVal* src)
{
    // Without this test, a custom value copied onto itself would lose its auxiliary buffer.
    if (dest == src)
        return XUI_S_OK;
    switch (src->type) {
    case XUI_EPT_STRING:
        return XUIElementPropVal_SetString(dest, src->strVal);
    case XUI_EPT_CUSTOM: {
        void* block = nullptr;
        if (src->customVal.data) {
            // The count excludes its own 4 bytes: n = 12 needs a 16-byte block.
            size_t size = static_cast<size_t>(CustomByteCount(src->customVal.data)) + 4;
            block = XUI_ALLOC(size);
            if (!block) {
                trace(__FILE__, __LINE__, false, false, false, "XUIElementPropVal_Copy: no memory for %u bytes",
                      static_cast<unsigned>(size));
                // The destination has not been touched yet and keeps its old value, unlike a
                // failed string copy, which empties it.
                return XUI_E_OUTOFMEMORY;
            }
            memcpy(block, src->customVal.data, size);
        }
        // The auxiliary buffer has no known size and cannot be duplicated;
        // sharing it would free it twice, so the copy goes without one.
        XUIElementPropVal_SetCustom(dest, block, nullptr);
        return XUI_S_OK;
    }
    default:
        break;
    }
    // Strings and custom values have returned above, so the remaining payloads can be copied
    // without allocating.
    Release(dest);
    dest->type = src->type;
    switch (src->type) {
    case XUI_EPT_BOOL:
    case XUI_EPT_INTEGER:
    case XUI_EPT_UNSIGNED:
    case XUI_EPT_FLOAT:
        // All four types fit in one 32-bit word; copying it as an integer keeps the exact bits of
        // a float.
        dest->words[0] = src->words[0];
        break;
    case XUI_EPT_OBJECT:
        dest->objVal = src->objVal;
        break;
    case XUI_EPT_VECTOR:
        dest->vecVal = src->vecVal;
        break;
    case XUI_EPT_COLOR:
    case XUI_EPT_QUATERNION:
        memcpy(dest->words, src->words, sizeof(dest->words));
        break;
    // Empty and unknown tags carry over the tag alone.
    default:
        break;
    }
    return XUI_S_OK;
}

XUIRESULT XUIElementPropVal_CopyConstruct(XUIElementPropVal* dest, const XUIElementPropVal* src)
{
    // Copy releases the destination by its tag, so garbage there must be cleared first. It also
    // means that a failed copy leaves an empty value.
    ZeroPayload(dest);
    XUIRESULT hr = XUIElementPropVal_Copy(dest, src);
    if (XUI_FAILED(hr))
        TRACE_ALWAYS("XUIElementPropVal_CopyConstruct failed!");
    return hr;
}

int XUIElementPropVal_IsEqual(const XUIElementPropVal* a, const XUIElementPropVal* b)
{
    // There is no conversion between types: integer 1 and unsigned 1 are unequal.
    if (a->type != b->type)
        return 0;
    switch (a->type) {
    case XUI_EPT_BOOL:
    case XUI_EPT_INTEGER:
    case XUI_EPT_UNSIGNED:
    case XUI_EPT_FLOAT:
        return a->words[0] == b->words[0];
    case XUI_EPT_OBJECT:
        return a->objVal == b->objVal;
    case XUI_EPT_STRING:
        if (a->strVal == b->strVal)
            return 1;
        // A null string equals an empty one.
        return strcmp(a->strVal ? a->strVal : "", b->strVal ? b->strVal : "") == 0;
    case XUI_EPT_COLOR:
        return BitsEqual(&a->colorVal, &b->colorVal, sizeof(XUIColor));
    case XUI_EPT_VECTOR:
        return BitsEqual(&a->vecVal, &b->vecVal, sizeof(XUIVector));
    case XUI_EPT_QUATERNION:
        return BitsEqual(&a->quatVal, &b->quatVal, sizeof(XUIQuaternion));
    case XUI_EPT_CUSTOM: {
        const void* da = a->customVal.data;
        const void* db = b->customVal.data;
        // Covers a shared block and two null blocks. The auxiliary buffers are not compared, so a
        // copy made without one still equals its source.
        if (da == db)
            return 1;
        if (!da || !db)
            return 0;
        uint32_t n = CustomByteCount(da);
        if (n != CustomByteCount(db))
            return 0;
        // Skips the count words, which have just been found equal.
        return memcmp(static_cast<const char*>(da) + 4, static_cast<const char*>(db) + 4, n) == 0;
    }
    default:  // empty and unknown tags
        return 1;
    }
}

// Builds the whole text to measure it. The length leaves out the terminating NUL, and on failure
// the output is not written.
XUIRESULT XUIElementPropVal_GetStringLen(const XUIElementPropVal* value, uint32_t* length)
{
    std::string text;
    if (!TextForm(value, &text))
        return XUI_E_FAIL;
    *length = static_cast<uint32_t>(text.size());
    return XUI_S_OK;
}

XUIRESULT XUIElementPropVal_ToString(const XUIElementPropVal* value, char** text)
{
    std::string form;
    if (!TextForm(value, &form))
        return XUI_E_FAIL;
    char* block = static_cast<char*>(XUI_ALLOC(form.size() + 1));
    if (!block)
        return XUI_E_OUTOFMEMORY;
    // The extra byte carries over the terminator of c_str().
    memcpy(block, form.c_str(), form.size() + 1);
    *text = block;
    return XUI_S_OK;
}

XUIRESULT XUIElementPropVal_FromString(XUIElementPropVal* value, uint32_t type, const char* text)
{
    if (!text)
        text = "";
    // Under a locale with a decimal comma, "1.5" would be read as 1.
    XuiCNumericLocale locale;
    switch (type) {
    case XUI_EPT_EMPTY:
        XUIElementPropVal_Clear(value);
        return XUI_S_OK;
    case XUI_EPT_BOOL:
        // Only the first letter counts: "True" and "t" are true, while "1" and empty text are
        // false.
        XUIElementPropVal_SetBool(value, (text[0] == 't' || text[0] == 'T') ? 1 : 0);
        return XUI_S_OK;
    case XUI_EPT_INTEGER:
        // Parsing stops at the first character that is not part of the number: "12px" gives 12,
        // and text without a number gives 0.
        XUIElementPropVal_SetInt(value, atoi(text));
        return XUI_S_OK;
    case XUI_EPT_UNSIGNED:
        XUIElementPropVal_SetUint(value, static_cast<uint32_t>(atoi(text)));
        return XUI_S_OK;
    case XUI_EPT_FLOAT:
        XUIElementPropVal_SetFloat(value, static_cast<float>(atof(text)));
        return XUI_S_OK;
    case XUI_EPT_STRING:
        return XUIElementPropVal_SetString(value, text);
    case XUI_EPT_COLOR: {
        unsigned argb = 0;
        // "%x" accepts the number with or without "0x". If nothing matches, argb stays 0, which is
        // black with zero alpha.
        sscanf(text, "%x", &argb);
        XUIElementPropVal_SetColorFromUint(value, argb);
        return XUI_S_OK;
    }
    case XUI_EPT_VECTOR: {
        // Components the text does not give stay 0.
        XUIVector v = {0.0f, 0.0f, 0.0f};
        // Scanning stops at the first mismatch, so "1,2" gives 1, 2, 0.
        sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
        XUIElementPropVal_SetVector(value, v);
        return XUI_S_OK;
    }
    case XUI_EPT_QUATERNION: {
        // Missing components stay 0, w included: "0,0,1" gives 0, 0, 1, 0.
        XUIQuaternion q = {0.0f, 0.0f, 0.0f, 0.0f};
        sscanf(text, "%f,%f,%f,%f", &q.x, &q.y, &q.z, &q.w);
        XUIElementPropVal_SetQuaternion(value, q);
        return XUI_S_OK;
    }
    case XUI_EPT_OBJECT:
    case XUI_EPT_CUSTOM:
        trace(__FILE__, __LINE__, false, false, false, "XUIElementPropVal_FromString: type %u has no text form",
              type);
        return XUI_E_FAIL;
    // An unknown type leaves the value unchanged and still returns success.
    default:
        return XUI_S_OK;
    }
}

// Fails for every type and writes neither the buffer nor the size.
XUIRESULT XUIElementPropVal_ToBinary(const XUIElementPropVal*, void*, uint32_t*)
{
    return XUI_E_FAIL;
}
