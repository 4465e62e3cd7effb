#pragma once

#include <QRect>

// The window designs give places and sizes in twips; Qt works in logical pixels.
namespace Twips {

constexpr int PerPixel = 15;
constexpr int PerInch = 1440;

int ToPixels(int twips);
int FromPixels(int pixels);
QRect ToPixelRect(int left, int top, int width, int height);
// Millimetres as the designs count them: 56.7 twips per millimetre.
int FromMillimetres(double millimetres);

} // namespace Twips
