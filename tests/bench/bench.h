// What a benchmark defines and uses. Each prints one line for each figure: name, value, limit.
#pragma once

#include <functional>

// Runs on a fresh simulated firmware.
void RunBenchmark();

// The median of some runs, in seconds of the host's clock.
double MeasureSeconds(const std::function<void()>& work, int runs = 9);

void ReportFigure(const char* name, double value, double limit);
