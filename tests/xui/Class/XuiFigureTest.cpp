// The figure: its outline blocks read from scene text into custom values
// (also through the ".xub" cache), unpacked by its setters without reading
// past a damaged value, tessellated and drawn on the shared GL context.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

#include "XuiClassGLTestSupport.h"
#include "xui/Class/XuiFigureClass.h"
#include "xui/Core/XuiAlloc.h"

namespace {

using gltest::kBlack;
using gltest::pixel;
using gltest::Rgba;
using Xui::XuiFigure;

XuiFigure* FigureOf(_XUIOBJ* hObj)
{
    return xuitest::PartOf<XuiFigure>(hObj);
}

// A parsed block: the definition's name and the value's bytes after the count.
struct Parsed {
    bool ok = false;
    std::string name;
    std::vector<uint8_t> bytes;
};

// Runs the figure's XML parser on the first element of the text and copies the result out, so that
// it outlives the property value. The value's data begins with a four-byte count, followed by that
// many bytes. Only those bytes are kept, so the offsets used in the tests start behind the count.
// Text without an element, or a block the parser declines, gives ok = false and leaves name and
// bytes empty.
Parsed Parse(const std::string& xml)
{
    Parsed out;
    TiXmlDocument document;
    document.Parse(xml.c_str());
    const TiXmlElement* element = document.FirstChildElement();
    if (!element)
        return out;
    XUIElementPropVal value;
    XUIElementPropVal_Construct(&value);
    const XUIElementPropDef* def = nullptr;
    out.ok = XuiFigure::ParseInternalDataFromXML(&value, &def, element);
    if (out.ok) {
        out.name = def->szPropName;
        uint32_t n = 0;
        memcpy(&n, value.customVal.data, 4);
        const uint8_t* data = static_cast<const uint8_t*>(value.customVal.data) + 4;
        out.bytes.assign(data, data + n);
    }
    // Comes after the copy, because the data pointer leads into the value's own block.
    XUIElementPropVal_Destruct(&value);
    return out;
}

// A custom value of exactly these bytes.
struct Custom {
    explicit Custom(const std::vector<uint8_t>& bytes)
    {
        XUIElementPropVal_Construct(&v);
        const uint32_t n = uint32_t(bytes.size());
        // The block comes from the library's allocator and is handed to the value. Nothing else
        // here frees it; the destructor only destructs the value.
        char* block = static_cast<char*>(XuiAllocFunc(n + 4));
        memcpy(block, &n, 4);
        // The data pointer of an empty vector may be null, which memcpy must not be given even for
        // zero bytes.
        if (n)
            memcpy(block + 4, bytes.data(), n);
        XUIElementPropVal_SetCustom(&v, block, nullptr);
    }
    // A Custom must not be copied, since both copies would then destruct the same value.
    ~Custom() { XUIElementPropVal_Destruct(&v); }
    XUIElementPropVal v;
};

// Copies the bytes instead of casting the pointer, since fields can lie at odd offsets, such as
// the stop count at 13 in a fill block. The caller has to make sure that offset plus size stays
// within the bytes; the tests assert the block's size or success first.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The two control points belong to the segment that leaves this point; the segment's end is the
// position of the next point. The flag is always 0 here.
XUIFigurePoint Point(float x, float y, float c1x, float c1y, float c2x, float c2y)
{
    return XUIFigurePoint{x, y, c1x, c1y, c2x, c2y, 0};
}

class XuiFigureTest : public xuitest::XuiClassGLTest {
protected:
    void TearDown() override
    {
        // The figures are destroyed before the base class takes down what they were created in.
        DestroyObjects();
        XuiClassGLTest::TearDown();
    }

    // A figure at the origin with straight segments through the points.
    _XUIOBJ* MakeFigure(const std::vector<std::pair<float, float>>& corners, uint32_t colour, int32_t closed)
    {
        _XUIOBJ* figure = Create("XuiFigure", "fig");
        XuiFigure* self = FigureOf(figure);
        // Both control points sit on the corner itself, which the tessellator treats as a straight
        // segment to the next corner.
        for (const auto& c : corners)
            self->m_Points.push_back(Point(c.first, c.second, c.first, c.second, c.first, c.second));
        self->m_StrokeColor = colour;
        self->m_Closed = closed;
        return figure;
    }

    // Whether some pixel within two of (x, y) has the colour (channels within
    // the tolerance).
    static bool Near(int x, int y, const Rgba& colour, int tolerance = 1)
    {
        // Searches a 5 x 5 block, so a line may land a pixel or two beside the computed place.
        // Alpha is not compared. A false result means that none of the 25 pixels has the colour.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const Rgba p = pixel(x + dx, y + dy);
                if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance
                    && std::abs(p.b - colour.b) <= tolerance)
                    return true;
            }
        }
        return false;
    }
};

// The file gives 0xFF102030 and the value holds 0xFF302010: alpha and green stay, red and blue
// change places. The block is eight bytes, a float width at 0 and the colour at 4.
TEST_F(XuiFigureTest, StrokeColoursHaveRedAndBlueExchanged)
{
    Parsed stroke = Parse("<Stroke><Properties><StrokeWidth>2.5</StrokeWidth>"
                          "<StrokeColor>0xFF102030</StrokeColor></Properties></Stroke>");
    ASSERT_TRUE(stroke.ok);
    EXPECT_EQ("<Stroke>", stroke.name);
    ASSERT_EQ(8u, stroke.bytes.size());
    EXPECT_EQ(2.5f, At<float>(stroke.bytes, 0));
    EXPECT_EQ(0xFF302010u, At<uint32_t>(stroke.bytes, 4));

    // Missing or empty entries keep the defaults; other blocks are no outline.
    Parsed bare = Parse("<Stroke><Properties><StrokeColor/></Properties></Stroke>");
    ASSERT_TRUE(bare.ok);
    // The defaults are a width of 0 and opaque white.
    EXPECT_EQ(0.0f, At<float>(bare.bytes, 0));
    EXPECT_EQ(0xFFFFFFFFu, At<uint32_t>(bare.bytes, 4));
    EXPECT_FALSE(Parse("<Outline><Properties/></Outline>").ok);
}

// The block is a count word followed by 28 bytes for each point, six floats and a flag word, so
// two points take 4 + 56 = 60 bytes. The count in the text decides the size, not how many numbers
// follow it.
TEST_F(XuiFigureTest, PointsTextGivesCountThenSevenNumbersAPoint)
{
    struct Case {
        const char* text;
        std::vector<XUIFigurePoint> points;
    } cases[] = {
        {"2,0,0,0,0,10,0,1,10,0,10,0,10,0,0", {{0, 0, 0, 0, 10, 0, 1}, {10, 0, 10, 0, 10, 0, 0}}},
        // A leading 0 makes the next number the count; a flag is 0 or 1.
        {"0,1,1.5,-2,3,4,5,6,7", {{1.5f, -2, 3, 4, 5, 6, 1}}},
        // Points not given stay zero; groups beyond the count are ignored.
        {"2,1,2,3,4,5,6,0", {{1, 2, 3, 4, 5, 6, 0}, {0, 0, 0, 0, 0, 0, 0}}},
        {"1,1,2,3,4,5,6,0,9,9,9,9,9,9,9", {{1, 2, 3, 4, 5, 6, 0}}},
        {"", {}},
        {"-3", {}},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(std::string("<Points>") + c.text + "</Points>");
        ASSERT_TRUE(parsed.ok) << c.text;
        EXPECT_EQ("<Points>", parsed.name);
        ASSERT_EQ(4 + 28 * c.points.size(), parsed.bytes.size()) << c.text;
        EXPECT_EQ(c.points.size(), At<uint32_t>(parsed.bytes, 0)) << c.text;
        for (size_t i = 0; i < c.points.size(); ++i) {
            const XUIFigurePoint p = At<XUIFigurePoint>(parsed.bytes, 4 + 28 * i);
            // The raw bytes are compared, which also covers the flag. The seven four-byte fields
            // fill the 28 bytes without padding.
            EXPECT_EQ(0, memcmp(&c.points[i], &p, sizeof p)) << c.text << " point " << i;
        }
    }
}

TEST_F(XuiFigureTest, CountsThatDoNotFitAreClampedWithATrace)
{
    // Google Test allows one stdout capture at a time, so each capture is fetched before the next
    // one starts.
    testing::internal::CaptureStdout();
    Parsed points = Parse("<Points>1000,1,2,3,4,5,6,1</Points>");
    std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(points.ok);
    // 365 points take 4 + 365 * 28 = 10224 bytes. One more would make 10252, beyond the 10240 used
    // in the stop calculation below.
    EXPECT_EQ(365u, At<uint32_t>(points.bytes, 0));
    EXPECT_EQ(4u + 365 * 28, points.bytes.size());
    EXPECT_LE(points.bytes.size(), Xui::kFigureValueMaxBytes);
    EXPECT_NE(std::string::npos, said.find("1000 points do not fit, 365 kept")) << said;

    // Stops and a long texture name share the value's room.
    testing::internal::CaptureStdout();
    // The name and the stops compete for the same bytes. Without the 5000 letters (10240 - 45) / 8
    // = 1274 stops would fit, with 1273 as the last index. With them 5195 / 8 = 649 are left, so
    // the StopColor at index 1273 lies beyond the final count. Both reductions are reported, each
    // with its own text.
    const std::string name(5000, 'n');
    Parsed fill = Parse("<Fill><Properties><TextureFileName>" + name +
                        "</TextureFileName><Gradient><Properties><NumStops>100000</NumStops>"
                        "<StopColor index=\"1273\">0x7</StopColor></Properties></Gradient></Properties></Fill>");
    said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fill.ok);
    EXPECT_LE(fill.bytes.size(), Xui::kFigureValueMaxBytes);
    // The stop count comes after four single bytes, two words, the name and its terminating zero,
    // here at offset 5013.
    const uint32_t stops = At<uint32_t>(fill.bytes, 4 + 8 + name.size() + 1);
    EXPECT_EQ((10240u - 45 - 5000) / 8, stops);
    EXPECT_NE(std::string::npos, said.find("100000 gradient stops do not fit")) << said;
    EXPECT_NE(std::string::npos, said.find("gradient stops do not fit beside the texture name")) << said;

    // The clamped values unpack whole.
    _XUIOBJ* figure = Create("XuiFigure", "fig");
    // Feeds the parser's output to the setters, which shows that both sides agree on the layout
    // even at the size limit.
    Custom p(points.bytes), f(fill.bytes);
    EXPECT_EQ(XUI_S_OK, XuiFigure::SetPointsData(0, FigureOf(figure), &p.v));
    EXPECT_EQ(365u, FigureOf(figure)->m_Points.size());
    EXPECT_EQ(XUI_S_OK, XuiFigure::SetFillData(0, FigureOf(figure), &f.v));
    EXPECT_EQ(name, FigureOf(figure)->m_Fill.textureFileName);
    EXPECT_EQ(stops, FigureOf(figure)->m_Fill.stops.size());
}

TEST_F(XuiFigureTest, FillBlocksWithAndWithoutProperties)
{
    // Without "Properties": every default.
    Parsed bare = Parse("<Fill/>");
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ("<Fill>", bare.name);
    // Four single bytes, the string's flag, its length, one terminating zero, the stop count and
    // seven floats: 4 + 4 + 4 + 1 + 4 + 28 = 45. The length counts the terminating zero, so it is
    // 1 here.
    ASSERT_EQ(45u, bare.bytes.size());
    EXPECT_EQ(0, bare.bytes[0]);
    EXPECT_EQ(1, bare.bytes[3]);
    EXPECT_EQ(0x53545230u, At<uint32_t>(bare.bytes, 4));
    EXPECT_EQ(1u, At<uint32_t>(bare.bytes, 8));
    EXPECT_EQ(0u, At<uint32_t>(bare.bytes, 13));
    // Three floats of 0 from offset 17 are followed by three of 1 from offset 29, so a fill
    // without properties is neither moved nor scaled.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0.0f, At<float>(bare.bytes, 17 + 4 * i));
        EXPECT_EQ(1.0f, At<float>(bare.bytes, 29 + 4 * i));
    }

    Parsed full = Parse("<Fill><Properties><FillType>2</FillType><TextureFileName>tex.png</TextureFileName>"
                        "<Translation>1,2,3</Translation><Scale>4,5,6</Scale><Rotation>7.5</Rotation>"
                        "<WrapX>1</WrapX><WrapY>2</WrapY><TransformVersion>3</TransformVersion><Gradient>"
                        "<Properties><NumStops>2</NumStops><StopColor index=\"0\">0xff0000ff</StopColor>"
                        "<StopPos index=\"0\">0.25</StopPos><StopColor index=\"1\">0x80ff0000</StopColor>"
                        "<StopPos index=\"1\">1</StopPos><StopColor index=\"2\">0x1</StopColor>"
                        "<StopPos>0.5</StopPos></Properties></Gradient></Properties></Fill>");
    ASSERT_TRUE(full.ok);
    _XUIOBJ* figure = Create("XuiFigure", "fig");
    Custom value(full.bytes);
    ASSERT_EQ(XUI_S_OK, XuiFigure::SetFillData(0, FigureOf(figure), &value.v));
    const XuiFigure::Fill& fill = FigureOf(figure)->m_Fill;
    EXPECT_EQ(2, fill.fillType);
    EXPECT_EQ(1, fill.wrapX);
    EXPECT_EQ(2, fill.wrapY);
    EXPECT_EQ(3, fill.transformVersion);
    EXPECT_EQ("tex.png", fill.textureFileName);
    EXPECT_EQ(3.0f, fill.translation[2]);
    EXPECT_EQ(4.0f, fill.scale[0]);
    EXPECT_EQ(7.5f, fill.rotation);
    // NumStops alone sets how many stops there are; the entry with index 2 does not add a third.
    ASSERT_EQ(2u, fill.stops.size());
    EXPECT_EQ(2u, fill.numStops);
    // Stop colours keep their byte order; index 2 and a stop without index
    // are ignored.
    EXPECT_EQ(0xff0000ffu, fill.stops[0].colour);
    EXPECT_EQ(0.25f, fill.stops[0].position);
    EXPECT_EQ(0x80ff0000u, fill.stops[1].colour);
    EXPECT_EQ(1.0f, fill.stops[1].position);

    // A value without the string's flag keeps the name and reads the word
    // as the stop count.
    std::vector<uint8_t> unnamed = {5, 0, 0, 1, 1, 0, 0, 0};
    // Makes room for the seven floats and for one stop of eight bytes, colour first.
    unnamed.resize(unnamed.size() + 28 + 8, 0);
    // Sets the lowest byte of the stop's colour, which therefore reads 0x42 on a little-endian
    // machine.
    unnamed[unnamed.size() - 8] = 0x42;
    Custom noName(unnamed);
    ASSERT_EQ(XUI_S_OK, XuiFigure::SetFillData(0, FigureOf(figure), &noName.v));
    EXPECT_EQ(5, fill.fillType);
    EXPECT_EQ("tex.png", fill.textureFileName);
    ASSERT_EQ(1u, fill.stops.size());
    EXPECT_EQ(0x42u, fill.stops[0].colour);
}

// Each setter must check the whole value before it stores anything. The figure is filled by the
// three intact values, and the checks at the end show that the refused ones after them left no
// trace.
TEST_F(XuiFigureTest, DamagedValuesAreRefusedAndChangeNothing)
{
    _XUIOBJ* figure = Create("XuiFigure", "fig");
    XuiFigure* self = FigureOf(figure);
    const Parsed stroke = Parse("<Stroke><Properties><StrokeColor>0xFF102030</StrokeColor></Properties></Stroke>");
    const Parsed points = Parse("<Points>2,0,0,0,0,10,0,1,10,0,10,0,10,0,0</Points>");
    const Parsed fill = Parse("<Fill><Properties><TextureFileName>tex.png</TextureFileName><Gradient><Properties>"
                              "<NumStops>2</NumStops></Properties></Gradient></Properties></Fill>");
    struct Case {
        // Only refers to the parsed blocks, so these have to stay alive as long as the table.
        const Parsed& parsed;
        XUIRESULT (*set)(uint32_t, void*, const XUIElementPropVal*);
    } cases[] = {{stroke, &XuiFigure::SetStrokeData}, {points, &XuiFigure::SetPointsData},
                 {fill, &XuiFigure::SetFillData}};
    for (const Case& c : cases) {
        // Tries each shorter length, from no bytes at all to one byte less than the whole, so a
        // cut inside a count, a string or a float is covered too.
        for (size_t length = 0; length < c.parsed.bytes.size(); ++length) {
            Custom cut(std::vector<uint8_t>(c.parsed.bytes.begin(), c.parsed.bytes.begin() + long(length)));
            EXPECT_EQ(XUI_E_FAIL, c.set(0, self, &cut.v)) << c.parsed.name << " cut to " << length;
        }
        Custom whole(c.parsed.bytes);
        EXPECT_EQ(XUI_S_OK, c.set(0, self, &whole.v)) << c.parsed.name;
    }
    EXPECT_EQ(2u, self->m_Points.size());
    EXPECT_EQ("tex.png", self->m_Fill.textureFileName);

    // Counts far beyond the data; a value without data.
    Custom manyPoints({0xff, 0xff, 0xff, 0xff});
    EXPECT_EQ(XUI_E_FAIL, XuiFigure::SetPointsData(0, self, &manyPoints.v));
    std::vector<uint8_t> manyStops(fill.bytes);
    // The name "tex.png" takes eight bytes with its zero, so the stop count begins at 4 + 8 + 8 =
    // 20. Its low byte changes from 2 to 255 while the data still holds two stops.
    manyStops[4 + 8 + 8] = 0xff;
    Custom tooManyStops(manyStops);
    EXPECT_EQ(XUI_E_FAIL, XuiFigure::SetFillData(0, self, &tooManyStops.v));
    XUIElementPropVal empty;
    XUIElementPropVal_Construct(&empty);
    XUIElementPropVal_SetCustom(&empty, nullptr, nullptr);
    EXPECT_EQ(XUI_E_FAIL, XuiFigure::SetStrokeData(0, self, &empty));
    XUIElementPropVal_Destruct(&empty);

    EXPECT_EQ(2u, self->m_Points.size());
    // These are the contents of the intact values set in the loop above.
    EXPECT_EQ(1u, self->m_Points[0].flag);
    EXPECT_EQ(0xFF302010u, self->m_StrokeColor);
    EXPECT_EQ(2u, self->m_Fill.stops.size());
}

TEST_F(XuiFigureTest, SceneFilesCarryTheBlocksThroughTheCache)
{
    const std::string scene = "<XuiFigure><Properties><Id>fig</Id><Closed>false</Closed>"
                              "<Stroke><Properties><StrokeColor>0xFFFF0000</StrokeColor></Properties></Stroke>"
                              "<Fill><Properties><FillType>1</FillType></Properties></Fill>"
                              "<Points>3,1,2,1,2,1,2,0,3,4,3,4,3,4,1,5,6,5,6,5,6,0</Points>"
                              "</Properties></XuiFigure>";
    // Builds the same scene twice, so that the second pass can take the cached form. Both passes
    // must end with the same figure.
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStdout();
        _XUIOBJ* figure = BuildScene(scene);
        std::string said = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, figure) << said;
        // Blocks that the scene reader did not recognise would be reported with this text, so the
        // search has to keep its spelling.
        EXPECT_EQ(std::string::npos, said.find("Unknown Propertie :")) << said;
        XuiFigure* self = FigureOf(figure);
        EXPECT_EQ(0, self->m_Closed) << run;
        EXPECT_EQ(0xFF0000FFu, self->m_StrokeColor) << run;
        EXPECT_EQ(1, self->m_Fill.fillType) << run;
        ASSERT_EQ(3u, self->m_Points.size()) << run;
        // Each point takes seven numbers after the leading count of 3, so the second point starts
        // at the eighth of them with 3,4.
        EXPECT_EQ(3.0f, self->m_Points[1].x) << run;
        EXPECT_EQ(1u, self->m_Points[1].flag) << run;
        EXPECT_EQ(6.0f, self->m_Points[2].c2y) << run;
        XUIMessageDiscardResources flags = {0};
        XuiSendMessageData(figure, XM_GET_DISCARD_FLAGS, &flags, sizeof(flags));
        EXPECT_EQ(9u, flags.dwFlags);
    }
}

TEST_F(XuiFigureTest, SegmentsEmitVerticesWhereTheyTurn)
{
    // Each vertex takes two floats, x and y, and the function returns the number of vertices, not
    // of floats.
    float xy[2 * Xui::kBezierMaxVertices];
    // Straight: control points on the line, or at the start.
    ASSERT_EQ(2, Xui::XuiTessellateCubicBezier(Point(0, 0, 3, 1, 7, 3), Point(30, 10, 0, 0, 0, 0), xy));
    EXPECT_EQ(0.0f, xy[0]);
    EXPECT_EQ(30.0f, xy[2]);
    EXPECT_EQ(10.0f, xy[3]);
    EXPECT_EQ(2, Xui::XuiTessellateCubicBezier(Point(5, 5, 5, 5, 5, 5), Point(50, 5, 0, 0, 0, 0), xy));

    // A half circle turns all the way: vertices between the ends, on the curve's side.
    const int n = Xui::XuiTessellateCubicBezier(Point(0, 0, 0, 50, 100, 50), Point(100, 0, 0, 0, 0, 0), xy);
    EXPECT_GT(n, 8);
    EXPECT_LE(n, Xui::kBezierMaxVertices);
    EXPECT_EQ(100.0f, xy[2 * n - 2]);
    for (int i = 1; i + 1 < n; ++i) {
        EXPECT_GT(xy[2 * i + 1], 0.0f) << i;
        EXPECT_GT(xy[2 * i], xy[2 * i - 2]) << i;
    }
}

TEST_F(XuiFigureTest, OutlinesDrawInTheStrokeColourAtTheElementsOpacity)
{
    // A closed red triangle; then opened, its closing side goes.
    _XUIOBJ* triangle = MakeFigure({{100.5f, 100.5f}, {300.5f, 100.5f}, {200.5f, 200.5f}}, 0xFF0000FFu, 1);
    Render(triangle);
    const Rgba red{255, 0, 0, 255};
    // The three points lie on the three sides: the top, the right slope through (250, 150), and
    // the closing side through (150, 150) from the last corner back to the first.
    EXPECT_TRUE(Near(200, 100, red));
    EXPECT_TRUE(Near(250, 150, red));
    EXPECT_TRUE(Near(150, 150, red));
    // A point inside the triangle stays black, because only the outline is drawn.
    EXPECT_EQ(kBlack, pixel(200, 140));
    FigureOf(triangle)->m_Closed = 0;
    Render(triangle);
    EXPECT_TRUE(Near(250, 150, red));
    EXPECT_FALSE(Near(150, 150, red));

    // One point, open: nothing; hidden or transparent: nothing.
    _XUIOBJ* dot = MakeFigure({{50.5f, 50.5f}}, 0xFF0000FFu, 0);
    Render(dot);
    EXPECT_FALSE(Near(50, 50, red));
    Xui::XuiElementFromHandle(triangle)->m_Opacity = 0.0f;
    // Closed again so that the opacity of 0 is the only reason why nothing shows.
    FigureOf(triangle)->m_Closed = 1;
    Render(triangle);
    EXPECT_FALSE(Near(200, 100, red));

    // Opacity 0.5 draws alpha 128 (127.5 rounded to even), blended onto black.
    Xui::XuiElementFromHandle(triangle)->m_Opacity = 0.5f;
    // Blending is switched on for this one render only, since the GL state would otherwise carry
    // over to later drawing.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Render(triangle);
    glDisable(GL_BLEND);
    // With blending onto black, red comes out as 255 * 128 / 255 = 128. The tolerance of 0 is
    // needed to tell this from 127, which rounding down would give.
    EXPECT_TRUE(Near(200, 100, Rgba{128, 0, 0, 255}, 0));
    EXPECT_FALSE(Near(200, 100, Rgba{127, 0, 0, 255}, 0));
    EXPECT_FALSE(Near(200, 100, red));
}

}  // namespace
