/*
 * Shows a screen item's layer from its image slot, either with the highlighted source offset (hiX,
 * hiY) or the normal one. Width, height, place and priority stay the same either way, and
 * HighlightItemLayer changes only the source of a layer that already exists.
 */
#include "player/scene/item_layer.h"

#include "player/scene/layer.h"
#include "player/scene/scene.h"

void ShowItemLayer(Scene& scene, const ScreenItemLayer& item, bool highlighted) {
  CreateImageLayer(scene, item.layer, item.image, highlighted ? item.hiX : item.srcX,
                   highlighted ? item.hiY : item.srcY, item.width, item.height, item.x, item.y, 0,
                   0, item.priority);
}

void HighlightItemLayer(Scene& scene, const ScreenItemLayer& item, bool highlighted) {
  Layer* layer = scene.GetLayer(item.layer);
  if (layer == nullptr) return;
  SetLayerSource(*layer, item.image, highlighted ? item.hiX : item.srcX,
                 highlighted ? item.hiY : item.srcY, item.width, item.height);
}
