/*
 * Puts the spans a drawing asks for in order before the subclass reads them, and passes the row
 * memory on for reuse when the source is destroyed.
 */
#include "RowSource.h"

#include <algorithm>

namespace gdiplus {

namespace {

// The spans clamped to [0, size), sorted, with those that touch merged.
std::vector<Span> Normalised(std::vector<Span> ranges, int size)
{
    for (Span& range : ranges) {
        range.first = std::clamp(range.first, 0, size);
        // Clamping to the span's own start makes a reversed one empty: [7, 3) becomes [7, 7) and
        // is dropped below.
        range.end = std::clamp(range.end, range.first, size);
    }
    std::erase_if(ranges, [](const Span& range) { return range.first >= range.end; });
    std::sort(ranges.begin(), ranges.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> merged;
    for (const Span& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

} // namespace

RowSource::RowSource(std::unique_ptr<RowMemory> memory)
    : m_memory(std::move(memory))
{
}

RowSource::~RowSource()
{
    RowMemory::Keep(std::move(m_memory));
}

bool RowSource::Read(const std::vector<Span>& rows, const std::vector<Span>& columns)
{
    const std::vector<Span> wanted = Normalised(rows, Height());
    // Comes before the reading, so that pages left from earlier paints are given back before new
    // ones fill.
    m_memory->HoldOnly(wanted);
    return ReadRows(wanted, Normalised(columns, m_memory->Image().width()));
}

} // namespace gdiplus
