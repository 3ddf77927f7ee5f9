// Angles and distances on the virtual screen.
#pragma once

#include <cstdint>

// x = trunc(r cos a), y = trunc(r sin a), the angle in degrees.
void PolarToXY(int32_t angleDegrees, int32_t radius, int32_t* x, int32_t* y);
// The same with the angle in hundredths of a degree.
void PolarToXY100(int32_t angleHundredths, int32_t radius, int32_t* x, int32_t* y);
// Angle in hundredths of a degree (0 to 35999) and distance from (x1, y1) to
// (x2, y2).
void AngleAndDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* angle,
                      int32_t* distance);
