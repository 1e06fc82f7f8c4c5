/*
 * Picks the action a moving item takes when it runs into a box. Entries are tried in list order,
 * and the one that wins needs both a passing random draw and a box that the item was clear of
 * before its move and overlaps after it. The list belongs to the object, so it is set or added to
 * before the first check.
 */
#include "MiniGames/CatchObject/Item/AutoActionChange.h"

#include <algorithm>

#include "GEBase/Math/tRandom.h"

namespace {

struct Box {
    float minX, minY, maxX, maxY;
};

Box Span(float x0, float y0, float x1, float y1)
{
    return Box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Touching edges count as overlapping.
bool Overlap(const Box& p, const Box& q)
{
    return p.minX <= q.maxX && q.minX <= p.maxX && p.minY <= q.maxY && q.minY <= p.maxY;
}

}  // namespace

void AutoActionChange::SetActionChange(const std::vector<AutoActionData>& list) { mList = list; }

void AutoActionChange::AddActionChange(const tMath::tVector<float, 3>& a, const tMath::tVector<float, 3>& b,
                                       char* action, float rate)
{
    AutoActionData data;
    data.a = a;
    data.b = b;
    data.rate = rate;
    data.action = action ? action : "";
    mList.push_back(data);
}

bool AutoActionChange::CheckInBox(const tMath::tVector<float, 3>& p, const AutoActionData& data)
{
    return data.a.x < p.x && p.x < data.b.x && data.a.y < p.y && p.y < data.b.y;
}

const char* AutoActionChange::ChangeCheck(const tMath::tVector<float, 3>& from, const tMath::tVector<float, 3>& move,
                                          float width, float height)
{
    // Only x and y: every box of the file lies in z 0.
    const Box start = Span(from.x, from.y, from.x + width, from.y + height);
    const Box end = Span(from.x + move.x, from.y + move.y, from.x + move.x + width, from.y + move.y + height);
    for (const AutoActionData& data : mList) {
        // One draw per entry, whether or not its box is reached.
        const float r = float(tMath::iRandom()) / 32767.0f;
        if (!(data.rate > r))
            continue;
        const Box box = Span(data.a.x, data.a.y, data.b.x, data.b.y);
        // With x 10, width 20 and move 5, the item spans 10 to 30, then 15 to 35. If y overlaps, a
        // box from 33 fires; one from 30 already touched at the start and does not.
        if (!Overlap(start, box) && Overlap(end, box))
            return data.action.c_str();
    }
    return nullptr;
}
