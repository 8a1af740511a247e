/*
 * Turns a world's UI graphics into painter calls, one graphic at a time in the order UiDrawOrder
 * gives. For each item the paint loop works out the drawn colour, skips what would be invisible or
 * has no area, then sets a transform from the graphic's own rect to the painter's canvas. Text
 * goes through a TextStyle and other graphics are drawn as rects, images with a shape taken from
 * their sprite and fill settings. The bounds returned for a text place the caret when that text
 * belongs to the focused field. The painter must already be between Begin and End, because its
 * mapping is read here for canvas conversion and caret width.
 */
#include "platform/render/ui/ui_model_painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/ui/canvas_mapping.h"
#include "platform/render/ui/ui_painter.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw_order.h"

namespace ss {

namespace {

// Rounded corners for the sprites that name them; any other sprite is drawn as its rect.
float CornerRadiusFor(const std::string& sprite, const Rect& rect) {
    if (sprite.empty()) return 0.0f;
    // Matching works on a lower-case copy, so "Knob" and "knob" count alike. The lambda takes
    // unsigned char because tolower is undefined for negative char values.
    std::string name = sprite;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const float shorter = std::min(rect.width, rect.height);
    // Tested before "round", so a name holding both words gets the full half-side radius: a 100 by
    // 60 rect gets 30 here, against 12 below.
    if (name.find("circle") != std::string::npos || name.find("knob") != std::string::npos)
        return shorter * 0.5f;
    if (name.find("round") != std::string::npos) return shorter * 0.2f;
    return 0.0f;
}

// Translates the image's fill settings into the painter's terms. The start angle and direction are
// set only for radial fills, the from-end flag only for straight ones.
UiShape ShapeOf(const Image& image, const Rect& rect) {
    UiShape shape;
    shape.cornerRadius = CornerRadiusFor(image.sprite, rect);
    shape.fillAmount = image.FillAmount();
    switch (image.fillMethod) {
        case Image::FillMethod::None:
            shape.fillMethod = FillMethod::None;
            break;
        case Image::FillMethod::Horizontal:
            shape.fillMethod = FillMethod::Horizontal;
            shape.fillFromEnd = image.fillOrigin == 1;
            break;
        case Image::FillMethod::Vertical:
            shape.fillMethod = FillMethod::Vertical;
            // Origin 0 fills from the bottom and 1 from the top, since the painter anchors a
            // vertical fill at the bottom unless fillFromEnd is set.
            shape.fillFromEnd = image.fillOrigin == 1;
            break;
        case Image::FillMethod::Radial360: {
            // Origins 0..3 are bottom, right, top, left; the painter counts turns from the top.
            static constexpr float kStart[4] = {0.5f, 0.25f, 0.0f, 0.75f};
            shape.fillMethod = FillMethod::Radial360;
            // The clamp keeps an out-of-range origin inside the table. Origin 1, right, gives
            // 0.25, a quarter turn clockwise from the top.
            shape.radialStart = kStart[std::clamp(image.fillOrigin, 0, 3)];
            shape.clockwise = image.fillClockwise;
            break;
        }
    }
    return shape;
}

TextStyle StyleOf(const Text& text, Color color) {
    TextStyle style;
    style.size = static_cast<float>(text.fontSize);
    style.color = color;
    style.wrap = text.wrap;
    style.bold = text.bold;
    // The alignment's number is read as a three by three grid, row by row: the remainder picks the
    // column and the quotient the row. For example 5 gives 5 % 3 = 2, Right, and 5 / 3 = 1,
    // Middle. Reordering the enum would break this.
    const int a = static_cast<int>(text.alignment);
    style.alignX = a % 3 == 0 ? TextAlignX::Left : (a % 3 == 1 ? TextAlignX::Centre : TextAlignX::Right);
    style.alignY = a / 3 == 0 ? TextAlignY::Top : (a / 3 == 1 ? TextAlignY::Middle : TextAlignY::Bottom);
    return style;
}

// From a canvas of another reference size onto the painter's canvas, through the window.
Affine2 CanvasToPainter(const Canvas& canvas, const UiPainter& painter) {
    const CanvasMapping& target = painter.Mapping();
    if (canvas.referenceResolution == target.CanvasSize()) return Affine2::Identity();
    const CanvasMapping own(canvas.referenceResolution, target.WindowSize());
    // A point p lands in the window at p * own scale + own offset; undoing the target's mapping
    // gives the scale and shift here. With scales 2 and 1 and offsets 0 and 100, x = 10 lands at
    // window 20 and so at -80 on the painter's canvas, the same as 2 * 10 - 100.
    const float s = own.Scale() / target.Scale();
    const Vec2 t = (own.Offset() - target.Offset()) / target.Scale();
    return {s, 0, 0, s, t.x, t.y};
}

void PaintCaret(UiPainter& painter, float x, float top, float height, Color color) {
    // One blink cycle is twice the constant, with the caret shown in the first half: at 2.3 s the
    // remainder is 0.3 and it shows, at 2.7 s it is hidden.
    if (std::fmod(Time::RealTime(), 2.0 * UiModelPainter::kCaretBlinkSeconds) >=
        UiModelPainter::kCaretBlinkSeconds)
        return;
    // At least two window pixels wide, so it shows on the smallest window too.
    const float width = std::max(2.0f / painter.Mapping().Scale(), height * 0.07f);
    // Shifted right by half its own width, so it doesn't touch the last letter.
    painter.DrawRect({x + width * 0.5f, top, width, height}, color);
}

}  // namespace

Color UiModelPainter::DrawnColor(const Graphic& graphic) {
    const Object& o = graphic.GetObject();
    Color c = graphic.color;
    if (const Selectable* s = o.GetComponent<Selectable>()) {
        float shade = 1.0f;
        // The disabled state is tested first, so it wins over a press, and it is the only one that
        // also lowers alpha.
        if (!s->IsInteractable()) {
            shade = kDisabledShade;
            c.a *= kDisabledAlpha;
        } else if (s->IsPressed()) {
            shade = kPressedShade;
        }
        c.r *= shade;
        c.g *= shade;
        c.b *= shade;
    }
    // The alpha factors multiply: an opaque disabled graphic in groups of effective alpha 0.5 ends
    // at 0.25.
    c.a *= CanvasGroup::EffectiveAlpha(o);
    return c;
}

int UiModelPainter::Paint(const World& world, UiPainter& painter) {
    const EventSystem* events = world.FindSystem<EventSystem>();
    // Without an event system nothing is focused, so no caret is drawn.
    const InputField* focused = events ? events->Focused() : nullptr;
    const Canvas* lastCanvas = nullptr;
    Affine2 toPainter;
    int painted = 0;
    for (const UiDrawOrder::Item& item : UiDrawOrder::Build(world)) {
        // The conversion is recomputed only when the canvas changes between neighbouring items.
        if (item.canvas != lastCanvas) {
            toPainter = CanvasToPainter(*item.canvas, painter);
            lastCanvas = item.canvas;
        }
        const Graphic& g = *item.graphic;
        const Object& o = g.GetObject();
        const Color color = DrawnColor(g);
        // Fully faded graphics are neither counted nor drawn, and a focused one shows no caret.
        if (color.a <= 0.0f) continue;
        const RectTransform::Placement placement = RectTransform::PlacementOf(o);
        const Rect& local = placement.local;
        // Written as a negated test so that a NaN size is skipped as well as a zero or negative
        // one.
        if (!(local.width > 0.0f && local.height > 0.0f)) continue;
        // The painter works y down from the rect's top-left corner; layout space runs y up.
        const Affine2 flip{1, 0, 0, -1, local.x, local.y + local.height};
        // The rightmost transform applies first: flip, then the widget's placement, then the
        // change of canvas. For a local rect at (-50, -20) sized 100 by 40, the flip takes the
        // painter's (0, 0) to (-50, 20), the top-left corner in y-up space.
        painter.SetTransform(toPainter * placement.toCanvas * flip);
        const UiRect rect{0, 0, local.width, local.height};
        ++painted;

        if (const auto* text = dynamic_cast<const Text*>(&g)) {
            const TextStyle style = StyleOf(*text, color);
            const TextLayout::Result r = painter.DrawText(text->text, rect, style);
            if (focused && focused->textComponent == text) {
                // The caret is as tall as the text size and stands on the bottom of the line
                // boxes: with a bottom of 200 and size 48 its top is 152.
                float x = r.bounds.Right(), top = r.bounds.Bottom() - style.size;
                if (r.lines == 0) {
                    // No text yet: the caret waits where the first letter will go.
                    x = style.alignX == TextAlignX::Left
                            ? 0.0f
                            : (style.alignX == TextAlignX::Centre ? rect.width * 0.5f : rect.width);
                    // In a rect 100 high with size 48, Middle puts the caret's top at 26 and
                    // Bottom at 52.
                    top = style.alignY == TextAlignY::Top
                              ? 0.0f
                              : (style.alignY == TextAlignY::Middle ? (rect.height - style.size) * 0.5f
                                                                    : rect.height - style.size);
                }
                PaintCaret(painter, x, top, style.size, color);
            }
            continue;
        }
        if (const auto* image = dynamic_cast<const Image*>(&g)) {
            painter.DrawRect(rect, color, ShapeOf(*image, local));
        } else {
            painter.DrawRect(rect, color);
        }
        // A field without a text of its own shows its caret at its left edge.
        if (focused && focused->textComponent == nullptr && &focused->GetObject() == &o) {
            // Sized from the field's height: a field 50 high gets a caret 30 high, 10 in from the
            // left and 10 down.
            const float h = rect.height * 0.6f;
            PaintCaret(painter, rect.height * 0.2f, (rect.height - h) * 0.5f, h, Color::Black());
        }
    }
    // Later calls in the same Begin and End pair would otherwise be drawn in the last widget's
    // space.
    painter.SetTransform(Affine2::Identity());
    return painted;
}

}  // namespace ss
