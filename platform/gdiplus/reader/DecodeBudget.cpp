#include "DecodeBudget.h"

#include <ctime>

namespace gdiplus {

namespace {

// A 100-megapixel PNG of the slowest kind decodes in about 1.5 s of one processor, in an optimised
// build; the sanitizers' and debugging builds take many times as long for the same work.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr double kSlowerBuild = 20;
#else
constexpr double kSlowerBuild = 1;
#endif
double baseNanoseconds = 300e6 * kSlowerBuild;
double nanosecondsPerPixel = 30 * kSlowerBuild;

std::int64_t deadline = 0; // 0: none
bool spent = false;

std::int64_t ProcessorTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t { now.tv_sec } * 1000000000 + now.tv_nsec;
}

} // namespace

void DecodeBudget::Start(std::uint64_t pixels)
{
    deadline = ProcessorTime() + static_cast<std::int64_t>(baseNanoseconds + nanosecondsPerPixel * static_cast<double>(pixels));
    spent = false;
}

void DecodeBudget::Stop() { deadline = 0; }

bool DecodeBudget::Spent()
{
    spent = spent || (deadline != 0 && ProcessorTime() > deadline);
    return spent;
}

bool DecodeBudget::WasSpent() { return spent; }

void DecodeBudget::SetForTests(double base, double perPixel)
{
    baseNanoseconds = base * kSlowerBuild;
    nanosecondsPerPixel = perPixel * kSlowerBuild;
}

} // namespace gdiplus
