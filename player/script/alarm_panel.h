// The alarm panel a day's end builds before it hands over to the alarm
// screen: the panel and its three buttons, from the picture in image slot 10.
#pragma once

#include <cstdint>

#include "player/scene/item_layer.h"

struct Scene;

constexpr int32_t kAlarmButtonCount = 3;

// Button i (0..2) on its layer, from image slot 10.
ScreenItemLayer AlarmButton(int32_t index);
// The panel and its three buttons from the picture already in image slot 10.
void ShowAlarmPanel(Scene& scene);
