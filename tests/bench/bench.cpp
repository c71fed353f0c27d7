#include "tests/bench/bench.h"

#include "tests/firmware/firmware.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

bool OverLimit;

} // namespace

double MeasureSeconds(const std::function<void()>& work, int runs)
{
    std::vector<double> times;
    while (std::ssize(times) < runs) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

void ReportFigure(const char* name, double value, double limit)
{
    std::printf("%s %.3g %g\n", name, value, limit);
    OverLimit = OverLimit || value > limit;
}

int main()
{
    sim::InstallFirmware();
    RunBenchmark();
    std::fflush(stdout);
    std::_Exit(OverLimit);
}
