#pragma once
// The alpha that fades and animation clips drive on an object: its CanvasGroup's alpha when
// it has one (the whole subtree fades), otherwise the colour alpha of its own graphics.
namespace ss {

class Object;

class UiAlpha {
 public:
    // 1 when the object has neither a group nor a graphic.
    static float Get(const Object& object);
    // Clamped to [0, 1]. An object with neither is left as it is.
    static void Set(Object& object, float alpha);
};

}  // namespace ss
