/*
 * Turns the stroke, fill and point blocks of a scene file into byte blocks, unpacks such blocks
 * into a figure and draws its outline. ParseInternalDataFromXML picks a parser by the element's
 * name, and the parsed fields go through BlockWriter into a custom value. The matching setter
 * reads them back through BlockReader in the same order, so both sides of a layout must change
 * together. The setters check a block before they touch the figure, so a refused value leaves the
 * old data in place. OnRender, bound in OnCreate, then takes the points in pairs and draws a line
 * strip for each pair from the vertices of XuiTessellateCubicBezier.
 */
#include "xui/Class/XuiFigureClass.h"

#include <GLES/gl.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GEBase/DataStream.h"
#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiNameTable.h"

using namespace Xui;

namespace {

// Bits of GetDiscardFlags that a figure sets.
constexpr uint32_t kFigureDiscardFlags = 0x1 | 0x8;
// A stop is a colour and a position.
constexpr uint32_t kStopBytes = 8;
// The "<Fill>" bytes besides the texture name's characters and the stops:
// four bytes, the string's flag, length and terminating zero, the stop count,
// translation, scale and rotation.
constexpr uint32_t kFillFixedBytes = 4 + 8 + 1 + 4 + 12 + 12 + 4;
// The squared turn of the direction after which a vertex is emitted.
constexpr float kTurnSquared = 0.0125f;

// The zeroed definition carries no setter; _GetPropDef adds one to its own copy.
XUIElementPropDef InternalDef(const char* name)
{
    XUIElementPropDef def = {};
    def.szPropName = name;
    def.dwPropType = XUI_EPT_CUSTOM;
    return def;
}

// Appends plain values in their in-memory (little-endian) form.
class BlockWriter {
public:
    // The width written is that of T, so callers cast sizes to uint32_t to keep the layout
    // independent of size_t.
    template <class T>
    void Put(const T& value)
    {
        mBytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    }
    // The core runtime's stream form of a string.
    void PutString(const std::string& text)
    {
        Put(uint32_t(STRING_FLAG));
        // The length counts the terminating zero: "a.png" is stored with length 6 and takes 14
        // bytes with flag and length.
        Put(uint32_t(text.size() + 1));
        mBytes.append(text.c_str(), text.size() + 1);
    }
    // The bytes as a custom value: their count, then the bytes.
    bool Store(XUIElementPropVal* value) const
    {
        const uint32_t n = uint32_t(mBytes.size());
        // The four extra bytes hold the count, which does not include itself; BlockReader::Open
        // relies on this.
        char* block = static_cast<char*>(XUI_ALLOC(size_t(n) + 4));
        if (!block)
            return false;
        memcpy(block, &n, 4);
        memcpy(block + 4, mBytes.data(), n);
        XUIElementPropVal_SetCustom(value, block, nullptr);
        return true;
    }

private:
    std::string mBytes;
};

// Reads plain values from a custom value, never past its byte count.
class BlockReader {
public:
    // False for a value that holds no data.
    bool Open(const XUIElementPropVal* value)
    {
        // A null value, another type and a null data pointer all end here, so the setters need no
        // null check of their own.
        if (!value || value->type != XUI_EPT_CUSTOM || !value->customVal.data)
            return false;
        memcpy(&mLeft, value->customVal.data, 4);
        mAt = static_cast<const char*>(value->customVal.data) + 4;
        return true;
    }
    template <class T>
    bool Get(T* value)
    {
        return Bytes(value, sizeof(T));
    }
    // On failure neither the output nor the read position changes. The copy goes through memcpy
    // because fields after a texture name can start at an unaligned address.
    bool Bytes(void* out, uint32_t size)
    {
        if (size > mLeft)
            return false;
        memcpy(out, mAt, size);
        mAt += size;
        mLeft -= size;
        return true;
    }
    uint32_t Left() const { return mLeft; }

private:
    const char* mAt = nullptr;
    uint32_t mLeft = 0;
};

// The text of a child element, or null without one.
const char* ChildText(const TiXmlElement* element)
{
    return element ? element->GetText() : nullptr;
}

bool Named(const TiXmlElement* element, const char* name)
{
    return strcmp(element->Value(), name) == 0;
}

// Text that is not a number leaves the output as it was, so the caller's default stands. The
// locale object must be alive during sscanf, whose decimal separator follows the numeric locale.
void ScanFloat(const char* text, float* out)
{
    XuiCNumericLocale locale;
    sscanf(text, "%f", out);
}

// Components missing at the end keep their defaults: "2,3" for a scale gives 2, 3 and the preset
// 1.
void ScanFloat3(const char* text, float out[3])
{
    XuiCNumericLocale locale;
    sscanf(text, "%f,%f,%f", &out[0], &out[1], &out[2]);
}

// Only the low eight bits of the number are kept; unreadable text leaves the default.
void ScanByte(const char* text, uint8_t* out)
{
    int number = 0;
    if (sscanf(text, "%d", &number) == 1)
        *out = uint8_t(number);
}

// The "0x" prefix is required: "FF112233" without it matches nothing and leaves the output
// unchanged.
void ScanHex(const char* text, uint32_t* out)
{
    unsigned number = 0;
    if (sscanf(text, "0x%x", &number) == 1)
        *out = number;
}

// 0xAARRGGBB as written to 0xAABBGGRR as drawn.
uint32_t SwapRedBlue(uint32_t colour)
{
    // Alpha and green stay while the outer two colour bytes change places: 0xFF112233 becomes
    // 0xFF332211.
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// The stops of a value with this texture name that fit into it.
uint32_t MaxStops(size_t nameLength)
{
    // With an empty name 45 bytes are used, which leaves (10240 - 45) / 8 = 1274 stops. The test
    // below keeps the unsigned subtraction from wrapping when the name takes up all the room.
    const size_t used = kFillFixedBytes + nameLength;
    return used >= kFigureValueMaxBytes ? 0 : uint32_t((kFigureValueMaxBytes - used) / kStopBytes);
}

// Width and colour keep the caller's defaults unless their elements are present with text.
void ParseStroke(const TiXmlElement* element, float* width, uint32_t* colour)
{
    const TiXmlElement* properties = element->FirstChildElement("Properties");
    for (const TiXmlElement* e = properties ? properties->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        const char* text = ChildText(e);
        if (!text)
            continue;
        if (Named(e, "StrokeWidth")) {
            ScanFloat(text, width);
        } else if (Named(e, "StrokeColor")) {
            // Starts as opaque white, so a StrokeColor that cannot be read yields white.
            uint32_t written = 0xFFFFFFFFu;
            ScanHex(text, &written);
            *colour = SwapRedBlue(written);
        }
    }
}

// NumStops has to come before the stops it counts, because it sizes the list that the indices are
// checked against. A later NumStops resets the stops read so far. Stop colours are kept in the
// written byte order, without the exchange that ParseStroke makes.
void ParseGradient(const TiXmlElement* gradient, XuiFigure::Fill* fill)
{
    const TiXmlElement* properties = gradient->FirstChildElement("Properties");
    for (const TiXmlElement* e = properties ? properties->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        const char* text = ChildText(e);
        if (!text)
            continue;
        if (Named(e, "NumStops")) {
            int count = 0;
            sscanf(text, "%d", &count);
            uint32_t stops = count > 0 ? uint32_t(count) : 0;
            // The texture name may not be known yet, so the limit assumes an empty one; StoreFill
            // cuts again once the name is final.
            if (stops > MaxStops(0)) {
                TRACE_ALWAYS("XuiFigure: %u gradient stops do not fit, %u kept", stops, MaxStops(0));
                stops = MaxStops(0);
            }
            fill->numStops = stops;
            fill->stops.assign(stops, XUIGradientStop{0, 0.0f});
            continue;
        }
        const bool colour = Named(e, "StopColor"), position = Named(e, "StopPos");
        int index = -1;
        // The sign is tested before the cast to size_t, which would turn a negative index into a
        // huge one.
        if ((!colour && !position) || e->QueryIntAttribute("index", &index) != TIXML_SUCCESS || index < 0
            || size_t(index) >= fill->stops.size())
            continue;
        if (colour)
            ScanHex(text, &fill->stops[size_t(index)].colour);
        else
            ScanFloat(text, &fill->stops[size_t(index)].position);
    }
}

void ParseFill(const TiXmlElement* element, XuiFigure::Fill* fill)
{
    const TiXmlElement* properties = element->FirstChildElement("Properties");
    for (const TiXmlElement* e = properties ? properties->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        // Handled before the text check, since a Gradient holds child elements rather than text
        // and would be skipped there.
        if (Named(e, "Gradient")) {
            ParseGradient(e, fill);
            continue;
        }
        const char* text = ChildText(e);
        if (!text)
            continue;
        if (Named(e, "FillType"))
            ScanByte(text, &fill->fillType);
        else if (Named(e, "TextureFileName"))
            fill->textureFileName = text;
        else if (Named(e, "Translation"))
            ScanFloat3(text, fill->translation);
        else if (Named(e, "Scale"))
            ScanFloat3(text, fill->scale);
        else if (Named(e, "Rotation"))
            ScanFloat(text, &fill->rotation);
        else if (Named(e, "WrapX"))
            ScanByte(text, &fill->wrapX);
        else if (Named(e, "WrapY"))
            ScanByte(text, &fill->wrapY);
        else if (Named(e, "TransformVersion"))
            ScanByte(text, &fill->transformVersion);
    }
}

// Takes the fill by value so that it can trim its own copy. The name has priority: it is cut
// first, and the stops share what is left. A name of 95 characters leaves room for (10240 - 140) /
// 8 = 1262 stops.
bool StoreFill(XuiFigure::Fill fill, XUIElementPropVal* value)
{
    // The name and the stops must fit into the value.
    const size_t maxName = kFigureValueMaxBytes - kFillFixedBytes;
    if (fill.textureFileName.size() > maxName) {
        TRACE_ALWAYS("XuiFigure: a fill texture name of %zu characters does not fit, cut to %zu",
                      fill.textureFileName.size(), maxName);
        fill.textureFileName.resize(maxName);
    }
    const uint32_t maxStops = MaxStops(fill.textureFileName.size());
    if (fill.stops.size() > maxStops) {
        TRACE_ALWAYS("XuiFigure: %zu gradient stops do not fit beside the texture name, %u kept", fill.stops.size(),
                     maxStops);
        fill.stops.resize(maxStops);
    }
    BlockWriter out;
    out.Put(fill.fillType);
    out.Put(fill.wrapX);
    out.Put(fill.wrapY);
    out.Put(fill.transformVersion);
    out.PutString(fill.textureFileName);
    // The count comes from the list itself, not from numStops, so it matches the stops written
    // below even after a cut.
    out.Put(uint32_t(fill.stops.size()));
    for (float v : fill.translation)
        out.Put(v);
    for (float v : fill.scale)
        out.Put(v);
    out.Put(fill.rotation);
    for (const XUIGradientStop& stop : fill.stops) {
        out.Put(stop.colour);
        out.Put(stop.position);
    }
    return out.Store(value);
}

// "P,x,y,c1x,c1y,c2x,c2y,flag,...": the count, then seven numbers a point.
bool StorePoints(const char* text, XUIElementPropVal* value)
{
    XuiCNumericLocale locale;
    std::vector<XUIFigurePoint> points;
    // Counts the numbers seen after the point count; its quotient and remainder by 7 give the
    // point and the field.
    size_t consumed = 0;
    for (const char* at = text ? text : ""; *at;) {
        const char* end = strchr(at, ',');
        const std::string token(at, end ? size_t(end - at) : strlen(at));
        // Steps past the comma, or to the terminating zero after the last token, which ends the
        // loop.
        at = end ? end + 1 : at + token.size();
        if (points.empty()) {
            // Until the list has points, each number is taken as the count.
            long count = strtol(token.c_str(), nullptr, 10);
            // The limit is (10240 - 4) / 28 = 365 points, so the stored block stays within its
            // maximum size.
            if (count > long(kFigureMaxPoints)) {
                TRACE_ALWAYS("XuiFigure: %ld points do not fit, %u kept", count, kFigureMaxPoints);
                count = long(kFigureMaxPoints);
            }
            // A zero, negative or unreadable count leaves the list empty, and the next token is
            // tried as the count. The points start zeroed, so numbers missing from the text read
            // as 0.
            if (count > 0)
                points.assign(size_t(count), XUIFigurePoint{});
            continue;
        }
        // For example, the ninth number has consumed = 8, which is point 1, field 1, its y. An
        // empty token still uses up a field, so the numbers after it stay aligned.
        const size_t point = consumed / 7, field = consumed % 7;
        ++consumed;
        // Numbers beyond the announced points are ignored.
        if (point >= points.size())
            continue;
        XUIFigurePoint& p = points[point];
        if (field < 6) {
            float* fields[6] = {&p.x, &p.y, &p.c1x, &p.c1y, &p.c2x, &p.c2y};
            sscanf(token.c_str(), "%f", fields[field]);
        } else {
            int flag = 0;
            sscanf(token.c_str(), "%d", &flag);
            p.flag = flag != 0 ? 1 : 0;
        }
    }
    BlockWriter out;
    out.Put(uint32_t(points.size()));
    for (const XUIFigurePoint& p : points)
        out.Put(p);
    return out.Store(value);
}

}  // namespace

// Parsed values are handed back with these definitions. They are built during static
// initialisation, and _GetPropDef copies them on its first call, so that call has to come later.
const XUIElementPropDef Xui::InternalData_Stroke_PropDef = InternalDef("<Stroke>");
const XUIElementPropDef Xui::InternalData_Fill_PropDef = InternalDef("<Fill>");
const XUIElementPropDef Xui::InternalData_Points_PropDef = InternalDef("<Points>");

// Builds the table once and returns the same array from then on. A further property needs the
// array size, the sort count and the returned count raised together.
const XUIElementPropDef* XuiFigure::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[4];
    static bool filled = false;
    if (!filled) {
        table[0] = InternalData_Fill_PropDef;
        table[0].pfnSetProp = &SetFillData;
        table[1] = InternalData_Points_PropDef;
        table[1].pfnSetProp = &SetPointsData;
        table[2] = InternalData_Stroke_PropDef;
        table[2].pfnSetProp = &SetStrokeData;
        table[3] = XuiPropDef<XuiFigure>(
            XuiSharedPropName("Closed"), XUI_EPT_BOOL, &XuiFigure::m_Closed, XuiDefault_True(), "checkbox bool");
        // The sort may move entries, so the indices used above hold only until here.
        XuiSortPropDefs(table, 4);
        filled = true;
    }
    *count = 4;
    return table;
}

// Setters: a value of another type is refused as every setter refuses it; a
// custom value without data, or one that ends inside its fields, fails.

namespace {
bool IsOtherType(const XUIElementPropVal* value)
{
    // A null value is not counted as another type; it fails later in BlockReader::Open with
    // XUI_E_FAIL.
    return value && value->type != XUI_EPT_CUSTOM;
}
}  // namespace

XUIRESULT XuiFigure::SetStrokeData(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (IsOtherType(value))
        return XUI_E_PROPERTY_TYPE;
    BlockReader in;
    float width = 0.0f;
    uint32_t colour = 0;
    // Both fields are read into locals first, so a block that ends after the width leaves the
    // figure's stroke unchanged.
    if (!in.Open(value) || !in.Get(&width) || !in.Get(&colour))
        return XUI_E_FAIL;
    XuiFigure* figure = static_cast<XuiFigure*>(instance);
    figure->m_StrokeWidth = width;
    figure->m_StrokeColor = colour;
    return XUI_S_OK;
}

XUIRESULT XuiFigure::SetFillData(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (IsOtherType(value))
        return XUI_E_PROPERTY_TYPE;
    XuiFigure* figure = static_cast<XuiFigure*>(instance);
    BlockReader in;
    // Works on a copy of the current fill: an early return leaves the figure as it was, and a
    // block without a name keeps the present one.
    Fill fill = figure->m_Fill;
    uint32_t word = 0;
    if (!in.Open(value) || !in.Get(&fill.fillType) || !in.Get(&fill.wrapX) || !in.Get(&fill.wrapY)
        || !in.Get(&fill.transformVersion) || !in.Get(&word))
        return XUI_E_FAIL;
    // Without the string's flag the name stays and the word is the count.
    if (word == STRING_FLAG) {
        // The length includes the terminating zero, so 0 is invalid. Checking it against the
        // remaining bytes comes before the allocation and lets the result of Bytes be ignored.
        uint32_t length = 0;
        if (!in.Get(&length) || length == 0 || length > in.Left())
            return XUI_E_FAIL;
        std::string name(length, '\0');
        in.Bytes(&name[0], length);
        // Assigning from c_str() ends the name at its first zero, which drops the stored
        // terminator.
        fill.textureFileName.assign(name.c_str());
        if (!in.Get(&word))
            return XUI_E_FAIL;
    }
    const uint32_t stops = word;
    for (float& v : fill.translation) {
        if (!in.Get(&v))
            return XUI_E_FAIL;
    }
    for (float& v : fill.scale) {
        if (!in.Get(&v))
            return XUI_E_FAIL;
    }
    // Rotation has to be read first so that only stop data remain. Dividing the remainder avoids
    // overflow in stops * 8 and bounds the resize: 20 bytes left allow 2 stops. It also means the
    // reads in the loop below cannot run short.
    if (!in.Get(&fill.rotation) || stops > in.Left() / kStopBytes)
        return XUI_E_FAIL;
    fill.stops.resize(stops);
    for (XUIGradientStop& stop : fill.stops) {
        in.Get(&stop.colour);
        in.Get(&stop.position);
    }
    fill.numStops = stops;
    figure->m_Fill = std::move(fill);
    return XUI_S_OK;
}

XUIRESULT XuiFigure::SetPointsData(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (IsOtherType(value))
        return XUI_E_PROPERTY_TYPE;
    BlockReader in;
    uint32_t count = 0;
    // Comparing by division rejects an oversized count before the resize and keeps the byte size
    // computed below from overflowing.
    if (!in.Open(value) || !in.Get(&count) || count > in.Left() / sizeof(XUIFigurePoint))
        return XUI_E_FAIL;
    XuiFigure* figure = static_cast<XuiFigure*>(instance);
    figure->m_Points.resize(count);
    // A count of zero is valid and leaves the figure without points, which OnRender then skips.
    if (count)
        in.Bytes(figure->m_Points.data(), count * uint32_t(sizeof(XUIFigurePoint)));
    return XUI_S_OK;
}

bool XuiFigure::ParseInternalDataFromXML(XUIElementPropVal* value, const XUIElementPropDef** def,
                                         const TiXmlElement* element)
{
    // On failure the definition pointer is left alone; it is set only after the value has been
    // stored.
    if (!value || !def || !element || !element->Value())
        return false;
    if (Named(element, "Stroke")) {
        float width = 0.0f;
        // A Stroke without properties still yields a value: width 0 and opaque white.
        uint32_t colour = 0xFFFFFFFFu;
        ParseStroke(element, &width, &colour);
        BlockWriter out;
        out.Put(width);
        out.Put(colour);
        if (!out.Store(value))
            return false;
        *def = &InternalData_Stroke_PropDef;
        return true;
    }
    if (Named(element, "Fill")) {
        Fill fill;
        ParseFill(element, &fill);
        if (!StoreFill(std::move(fill), value))
            return false;
        *def = &InternalData_Fill_PropDef;
        return true;
    }
    if (Named(element, "Points")) {
        // An element without text gives null here, which StorePoints turns into a value with zero
        // points.
        if (!StorePoints(element->GetText(), value))
            return false;
        *def = &InternalData_Points_PropDef;
        return true;
    }
    return false;
}

// Drawing

int Xui::XuiTessellateCubicBezier(const XUIFigurePoint& p, const XUIFigurePoint& q, float xy[2 * kBezierMaxVertices])
{
    // Of q only the position is used; both inner control points belong to p, where the segment
    // starts.
    const float c0x = p.x, c0y = p.y, c1x = p.c1x, c1y = p.c1y, c2x = p.c2x, c2y = p.c2y, c3x = q.x, c3y = q.y;
    int n = 0;
    auto emit = [&](float x, float y) {
        xy[2 * n] = x;
        xy[2 * n + 1] = y;
        ++n;
    };
    // A direction of unit length, unless it is nothing.
    auto normalise = [](float& x, float& y) {
        if (FloatHack::NearlyZero(x) && FloatHack::NearlyZero(y))
            return false;
        const float scale = FloatHack::InvSqrt(x * x + y * y);
        x *= scale;
        y *= scale;
        return true;
    };

    emit(c0x, c0y);
    // The curve's direction at t = 0 is three times the step to the first control point. If that
    // point lies on the start there is no direction yet, and the first sampled one becomes the
    // reference without emitting a vertex.
    float refX = 3.0f * (c1x - c0x), refY = 3.0f * (c1y - c0y);
    bool hasRef = normalise(refX, refY);
    float t = 0.0f;
    // At most one vertex per step, plus the two ends, gives the 102 of kBezierMaxVertices; more
    // steps need a larger constant.
    for (int step = 0; step < 100; ++step) {
        t += 0.01f;
        const float tt = t * t;
        // The derivative of the cubic in its four points: a is -3(1 - t)^2 and d is 3t^2.
        const float a = -3.0f * tt + 6.0f * t - 3.0f, b = 9.0f * tt - 12.0f * t + 3.0f, c = 6.0f * t - 9.0f * tt,
                    d = 3.0f * tt;
        float dx = a * c0x + b * c1x + c * c2x + d * c3x, dy = a * c0y + b * c1y + c * c2y + d * c3y;
        normalise(dx, dy);
        if (!hasRef) {
            refX = dx;
            refY = dy;
            hasRef = true;
            continue;
        }
        // For unit vectors the squared distance is 2 - 2cos(angle), so 0.0125 is a turn of about
        // 6.4 degrees. The reference moves only when a vertex is emitted, so small turns add up
        // until they pass the limit. A straight segment traversed in one direction yields just its
        // two ends.
        if ((dx - refX) * (dx - refX) + (dy - refY) * (dy - refY) <= kTurnSquared)
            continue;
        refX = dx;
        refY = dy;
        const float u = 1.0f - t;
        // Bernstein weights, which sum to 1; the position is computed only for steps that emit a
        // vertex.
        const float w0 = u * u * u, w1 = 3.0f * t * u * u, w2 = 3.0f * tt * u, w3 = tt * t;
        emit(w0 * c0x + w1 * c1x + w2 * c2x + w3 * c3x, w0 * c0y + w1 * c1y + w2 * c2y + w3 * c3y);
    }
    // The end is emitted exactly rather than from the accumulated t, so the next segment starts on
    // the same point.
    emit(c3x, c3y);
    return n;
}

void Xui::_Draw_Tessellated_CubicBezier(const XUIFigurePoint& p, const XUIFigurePoint& q, uint32_t colour)
{
    GLDynamicRender& render = GLDynamicRender::instance();
    // When Begin refuses, nothing is transmitted and End is not called.
    if (!render.Begin(GL_LINE_STRIP, GLDynamicRender::kFormatPosition2D | GLDynamicRender::kFormatColorByte))
        return;
    float xy[2 * kBezierMaxVertices];
    const int count = XuiTessellateCubicBezier(p, q, xy);
    uint8_t rgba[4];
    // Copies the colour in memory order; on a little-endian machine the low byte, red, comes
    // first.
    memcpy(rgba, &colour, sizeof rgba);
    for (int i = 0; i < count; ++i) {
        // The vertices are passed as fixed-point numbers. The slots filled below, position and
        // colour, correspond to the format given to Begin.
        const int32_t position[2] = {GLPort::tglFloatToFixed(xy[2 * i]), GLPort::tglFloatToFixed(xy[2 * i + 1])};
        const GLDynamicRender::VertexRef vertex{position, nullptr, nullptr, nullptr, nullptr, rgba};
        render.Transmit(&vertex);
    }
    render.End();
}

// Messages

XUIRESULT XuiFigure::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiFigure, &XuiFigure::OnRender>(this);
    m_Closed = 1;
    return XUI_S_OK;
}

XUIRESULT XuiFigure::OnRender(XUIMessageRender* render, int32_t& handled)
{
    // Set before the early returns, so a figure that draws nothing still reports the message as
    // handled.
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    // The empty check also protects the closing segment below, which indexes count - 1.
    if (!element || m_Points.empty() || !element->m_Show || !element->m_bShowState || FloatHack::NearlyZero(element->m_Opacity))
        return XUI_S_OK;
    // Brings the transform up to date before the visibility test and before m_FullXForm is loaded
    // as the world matrix.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!XuiIsElementVisible(render, m_hObj))
        return XUI_S_OK;

    // The strips carry no texture coordinates, so texturing is off while they are drawn and is
    // turned back on only if it was on before.
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    if (textured)
        glDisable(GL_TEXTURE_2D);
    RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
    // Must precede tglGetAlpha, so that the element's opacity is part of the alpha read, and is
    // balanced by the pop after the last segment.
    GLPort::tglPushAlpha(element->m_Opacity);
    const int alpha = FloatHack::FloatToInt(GLPort::tglGetAlpha() * float(m_StrokeColor >> 24));
    // Replaces only the top byte: with a current alpha of 0.5, 0x80332211 becomes 0x40332211.
    const uint32_t colour = (m_StrokeColor & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24);
    const size_t count = m_Points.size();
    // Three points give the segments 0-1 and 1-2, and a closed figure adds 2-0. The last point's
    // control points therefore matter only when the figure is closed. Writing i + 1 < count avoids
    // subtracting from an unsigned count.
    for (size_t i = 0; i + 1 < count; ++i)
        _Draw_Tessellated_CubicBezier(m_Points[i], m_Points[i + 1], colour);
    if (m_Closed)
        _Draw_Tessellated_CubicBezier(m_Points[count - 1], m_Points[0], colour);
    GLPort::tglPopAlpha();
    if (textured)
        glEnable(GL_TEXTURE_2D);
    return XUI_S_OK;
}

XUIRESULT XuiFigure::OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled)
{
    handled = 1;
    XuiQueryDiscardFlags(m_hObj, discard);
    return XUI_S_OK;
}

XUIRESULT XuiFigure::OnGetDiscardFlags(XUIMessageDiscardResources* flags, int32_t& handled)
{
    handled = 1;
    // The bits are added with OR, so flags already set in the message survive.
    if (flags)
        flags->dwFlags |= kFigureDiscardFlags;
    return XUI_S_OK;
}
