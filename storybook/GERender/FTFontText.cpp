// Text layout of the FTF_ functions: word wrapping with a line cache per
// font, block alignment and text boxes.
#include "GERender/FTFont.h"

#include <algorithm>
#include <string>

namespace FTF_Internal {

FTF_RENDER_MODE _RenderMode = FTF_RENDER_MODE_SELF;
// Only the address is held, nothing is copied, so the buffer must stay alive for as long as it is
// set here.
const FTFontColorBuffer* _FontColorBuffer = nullptr;

int _getLineWidth(FTFInfo* info, const std::wstring& line)
{
    int width = 0;
    for (wchar_t c : line)
        width += _getCharWidth(info, uint32_t(c));
    return width;
}

namespace {

// The widest line of a block, and the height of n lines.
int blockWidth(FTFInfo* info, const std::vector<std::wstring>& lines)
{
    int width = 0;
    for (const std::wstring& line : lines)
        width = std::max(width, _getLineWidth(info, line));
    return width;
}

// Gaps fall only between lines: 3 lines of height 20 with a lineSpace of 4 take 60 + 8 = 68. Zero
// lines would give -lineSpace, so both callers leave early on an empty block.
int blockHeight(FTFInfo* info, int n) { return info->height * n + info->lineSpace * (n - 1); }

}  // namespace

// Wraps greedily, word by word. The returned reference points into the font's cache, and a later
// call for the same font may clear that cache, so finish with the lines before laying out another
// text.
const std::vector<std::wstring>& _getFontWordVector(FTFInfo* info, const char* text, int width)
{
    // Keyed by the box width too: the same text wraps differently in
    // another box.
    std::string key(text);
    // A zero byte cannot occur inside a C string, so it keeps text and width apart. Without it
    // "a1" at width 20 and "a" at width 120 would share the key "a120".
    key.append(1, '\0').append(std::to_string(width));
    auto cached = info->lineCache.find(key);
    if (cached != info->lineCache.end())
        return cached->second;
    static std::wstring decoded;
    _UTF8ToUnicode(text, decoded);
    std::vector<std::wstring> lines;
    std::wstring line, token;
    int currentWidth = 0;
    auto placeToken = [&]() {
        if (token.empty())
            return;
        const int tokenWidth = _getLineWidth(info, token);
        // In a box of 100, a line of 80 still takes a word of 20 but breaks before one of 21. A
        // word wider than the box is not split: it gets a line of its own, and the test for an
        // empty line keeps a blank one from being pushed ahead of it.
        if (!line.empty() && currentWidth + tokenWidth > width) {
            lines.push_back(line);
            line.clear();
            currentWidth = 0;
        }
        line += token;
        currentWidth += tokenWidth;
        token.clear();
    };
    for (wchar_t c : decoded) {
        // A carriage return ends the word but not the line, so "\r\n" makes one break. A newline
        // pushes the line even when it is empty, which keeps blank lines.
        if (c == L'\n' || c == L'\r') {
            placeToken();
            if (c == L'\n') {
                lines.push_back(line);
                line.clear();
                currentWidth = 0;
            }
        } else if (c == L' ') {
            // The space is placed as a token of its own: it counts in the line's width, and one
            // that does not fit opens the next line.
            placeToken();
            token = L" ";
            placeToken();
        } else {
            token.push_back(c);
        }
    }
    placeToken();
    // "a\n" gives one line and an empty text gives none, so callers must expect an empty list.
    if (!line.empty())
        lines.push_back(line);
    if (info->lineCache.size() >= kMaxCachedLayouts)
        info->lineCache.clear();
    return info->lineCache[key] = lines;
}

// The whole block is shifted by its widest line; lines are not aligned one by one. If both flags
// of an axis are set, centring wins across and bottom wins down.
void _getFontStartPosition(FTFInfo* info, const std::vector<std::wstring>& lines, int width, int height,
                           FTDWORD flags, Fixed* x, Fixed* y)
{
    *x = *y = Fixed::fromRaw(0);
    if (lines.empty())
        return;
    const int blockW = blockWidth(info, lines), blockH = blockHeight(info, int(lines.size()));
    int sx = 0, sy = 0;
    if (flags & FTF_ALIGN_HCENTER)
        sx = (width - blockW) / 2;
    else if (flags & FTF_ALIGN_RIGHT)
        sx = width - blockW;
    // With a height of 100 and a block of 140, bottom alignment stops at 0 while centring starts
    // at -20, overflowing evenly at both ends.
    if (flags & FTF_ALIGN_BOTTOM)
        sy = blockH < height ? height - blockH : 0;
    else if (flags & FTF_ALIGN_VCENTER)
        sy = (height - blockH) / 2;
    *x = Fixed(sx);
    *y = Fixed(sy);
}

// Skips wrapping and the cache. The list has exactly one entry, even for an empty text, so
// lines[0] can be read unchecked.
std::vector<std::wstring> _singleLine(const char* text)
{
    std::wstring decoded;
    _UTF8ToUnicode(text, decoded);
    return {decoded};
}

}  // namespace FTF_Internal

using namespace FTF_Internal;

// The box is relative to the layout box's corner, as the two position arguments are ignored. A
// missing font or text leaves a zero box, and the result is 1 on every path.
int FTF_GetTextAABB(_FTFont* font, tMath::tAABB<int, 2>* box, const char* text, Fixed, Fixed, int width, int height,
                    FTDWORD flags)
{
    FTFInfo* info = _info(font);
    if (!box)
        return 1;
    box->min = tMath::tVector<int, 2>(0, 0);
    box->max = tMath::tVector<int, 2>(0, 0);
    if (!info || !text)
        return 1;
    Fixed sx, sy;
    if (flags & FTF_SINGLELINE) {
        const std::vector<std::wstring> lines = _singleLine(text);
        _getFontStartPosition(info, lines, width, height, flags, &sx, &sy);
        const int x0 = int(sx.raw() >> 12), y0 = int(sy.raw() >> 12);
        const int x1 = x0 + _getLineWidth(info, lines[0]), y1 = y0 + info->height;
        box->min = tMath::tVector<int, 2>(std::min(x0, x1), std::min(y0, y1));
        box->max = tMath::tVector<int, 2>(std::max(x0, x1), std::max(y0, y1));
        return 1;
    }
    const std::vector<std::wstring>& lines = _getFontWordVector(info, text, width);
    if (lines.empty())
        return 1;
    _getFontStartPosition(info, lines, width, height, flags, &sx, &sy);
    const int x0 = int(sx.raw() >> 12), y0 = int(sy.raw() >> 12);
    box->min = tMath::tVector<int, 2>(x0, y0);
    box->max = tMath::tVector<int, 2>(x0 + blockWidth(info, lines), y0 + blockHeight(info, int(lines.size())));
    return 1;
}

int FTF_SetColorBuffer(const FTFontColorBuffer* buffer)
{
    _FontColorBuffer = buffer;
    return 1;
}

int FTF_SetRenderMode(FTF_RENDER_MODE mode)
{
    _RenderMode = mode;
    return 1;
}

FTF_RENDER_MODE FTF_GetRenderMode() { return _RenderMode; }

namespace {

bool MeasuresFromTable(const FTFInfo& info, const char* text)
{
    // The table must start at character 0 and reach 0x7F, so that it covers each byte the loop
    // below lets through.
    if (!info.config.preload || info.config.firstChar > 0 || info.tableSize() < 0x80)
        return false;
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as below 0x80.
    for (const char* c = text; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

bool FTMeasureKey::Matches(_FTFont* font, const char* text, int width, int height, FTDWORD flags) const
{
    const FTFInfo* info = _info(font);
    // An equal address is not enough: the record's serial must match too. The null test on text
    // has to come before the string comparison.
    return valid && info && text && this->font == font && serial == info->serial && this->width == width &&
           this->height == height && this->flags == flags && this->text == text;
}

void FTMeasureKey::Keep(_FTFont* font, const char* text, int width, int height, FTDWORD flags)
{
    const FTFInfo* info = _info(font);
    // On refusal the old inputs stay in place, but valid is false, so Matches rejects them.
    valid = info && text && MeasuresFromTable(*info, text);
    if (!valid)
        return;
    this->font = font;
    serial = info->serial;
    this->width = width;
    this->height = height;
    this->flags = flags;
    this->text = text;
}
