// The scene's seams of the engine real (layers and composition), every other
// answered with nothing: pages, effects and screens drawn without a menu, a
// movie or sound.
#pragma once

#include "tests/core/inert_hooks.h"
#include "player/scene/scene_hooks.h"

class SceneOnlyHooks : public NoMovieOrSound<NoMenu<SceneEngineHooks>> {};
