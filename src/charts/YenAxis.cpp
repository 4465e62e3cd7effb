/*
 * Works out the ends, step and ticks of a yen axis from the lowest and highest figures, and writes
 * the tick labels. Zero is on the axis whatever the figures are.
 */
#include "charts/YenAxis.h"

#include "reports/ReportFormats.h"

#include <algorithm>
#include <cmath>

namespace YenAxis {

Scale For(double lowest, double highest) {
    const double low = std::min(lowest, 0.0);
    const double high = std::max(highest, 0.0);
    const double span = high - low;
    Scale scale;
    if (span <= 0) {
        scale.Low = 0;
        scale.High = 1;
        scale.Step = 1;
        scale.Ticks = {0, 1};
        return scale;
    }
    // For 0 to 1,234,000 the rough step is 246,800 and the magnitude 100,000; 200,000 is too
    // small, so the step is 500,000 and the top 1,500,000.
    const double rough = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough)
            break;
    }
    // Whole yen: no step below one.
    step = std::max(step, 1.0);
    scale.Step = step;
    scale.Low = std::floor(low / step) * step;
    scale.High = std::ceil(high / step) * step;
    // The extra half step keeps the top tick when repeated addition overshoots High slightly.
    for (double tick = scale.Low; tick <= scale.High + step / 2; tick += step)
        scale.Ticks.append(tick);
    return scale;
}

QString Label(double yen) {
    return ReportFormats::Money(static_cast<std::int64_t>(std::llround(yen)));
}

} // namespace YenAxis
