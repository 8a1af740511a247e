#pragma once
// Records the running scene's UI model onto a UiPainter, back to front in UiDrawOrder: images
// as plain or rounded rects in their colour and fill, texts laid out in their rects, each scaled
// and turned with its RectTransform and faded by its CanvasGroups. A graphic on a button, toggle
// or input field looks pressed while held and dimmed while not interactable; the focused input
// field shows a blinking caret after its text. Only records (no GL): the caller wraps it in the
// painter's Begin and End. Main thread only.
#include "platform/math/color.h"

namespace ss {

class Graphic;
class Object;
class UiPainter;
class World;

class UiModelPainter {
 public:
    // Multiplies the colour of a held widget's own graphics.
    static constexpr float kPressedShade = 0.75f;
    // A widget that cannot be used: darker and half see-through.
    static constexpr float kDisabledShade = 0.8f;
    static constexpr float kDisabledAlpha = 0.5f;
    // Real seconds the caret is shown, then hidden, then shown again.
    static constexpr double kCaretBlinkSeconds = 0.5;

    // Paints every drawn graphic; returns how many.
    int Paint(const World& world, UiPainter& painter);

    // A graphic's colour as drawn: its own, shaded by its widget's state, faded by its groups.
    static Color DrawnColor(const Graphic& graphic);
};

}  // namespace ss
