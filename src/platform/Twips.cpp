/*
 * Converts lengths to and from twips, rounding to the nearest whole unit.
 */
#include "platform/Twips.h"

#include <cmath>

namespace Twips {

int ToPixels(int twips) {
    // Dividing as double keeps the fraction for rounding: 22 twips give 1 pixel, 23 give 2.
    return static_cast<int>(std::lround(twips / static_cast<double>(PerPixel)));
}

int FromPixels(int pixels) {
    return pixels * PerPixel;
}

QRect ToPixelRect(int left, int top, int width, int height) {
    return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

int FromMillimetres(double millimetres) {
    return static_cast<int>(std::lround(millimetres * 56.7));
}

} // namespace Twips
