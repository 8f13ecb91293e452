/*
 * Makes ready-bound tweens for the properties of graphics, images and transforms. Each function
 * wraps one property in a getter and a setter, lets Tweens create and register the tween, and ties
 * it to the object through Targeted. The lambdas hold plain references, so that tie is essential:
 * Tween checks the target's life before it calls them.
 */
#include "engine/tween/UiTweens.h"

#include <unordered_map>

namespace engine {
namespace {

TweenPtr Targeted(TweenPtr tween, const Object& target) {
    tween->SetTarget(&target);
    return tween;
}

}  // namespace

// Writes all four channels, alpha included, so beside a running Fade on the same graphic the tween
// made later decides the alpha.
TweenPtr UiTweens::Color(Graphic& g, engine::Color to, float duration) {
    return Targeted(Tweens::To<engine::Color>([&g] { return g.color; }, [&g](const engine::Color& c) { g.color = c; },
                                              to, duration),
                    g);
}

TweenPtr UiTweens::Fade(Graphic& g, float alpha, float duration) {
    return Targeted(Tweens::To<float>([&g] { return g.color.a; }, [&g](const float& a) { g.color.a = a; }, alpha, duration),
                    g);
}

TweenPtr UiTweens::CrossFadeAlpha(Graphic& g, float alpha, float duration) {
    // One running cross-fade per graphic, as its display alpha has a single owner.
    static std::unordered_map<const Graphic*, std::weak_ptr<Tween>> running;
    // Entries are weak and do not keep tweens alive; dropping the finished ones on each call keeps
    // the map from growing.
    std::erase_if(running, [](const auto& entry) {
        auto tween = entry.second.lock();
        return !tween || !tween->IsActive();
    });
    // Killed without completing, the old fade leaves the alpha where it is and skips its callback.
    // The new one reads its start at its first update, so it carries on from there without a jump.
    if (auto it = running.find(&g); it != running.end())
        if (auto previous = it->second.lock()) previous->Kill();
    auto tween = Tweens::To<float>([&g] { return g.GetAlpha(); }, [&g](const float& a) { g.SetAlpha(a); }, alpha, duration);
    // Set explicitly, as an unset ease would take the manager's default.
    tween->SetEase(Ease::Linear);
    running[&g] = tween;
    return Targeted(tween, g);
}

TweenPtr UiTweens::FillAmount(Image& image, float to, float duration) {
    return Targeted(Tweens::To<float>([&image] { return image.fillAmount; },
                                      [&image](const float& f) { image.fillAmount = f; }, to, duration),
                    image);
}

// For the Add modes, `to` is the turn to make, not the angles to end on.
TweenPtr UiTweens::Rotate(Transform& t, Vector3 to, float duration, RotateMode mode) {
    return Targeted(Tweens::Rotate([&t] { return t.eulerAngles(); }, [&t](const Vector3& e) { t.SetEulerAngles(e); }, to,
                                   duration, mode),
                    t);
}

TweenPtr UiTweens::Scale(Transform& t, Vector3 to, float duration) {
    return Targeted(
        Tweens::To<Vector3>([&t] { return t.localScale; }, [&t](const Vector3& s) { t.localScale = s; }, to, duration), t);
}

// Works on the local position, so the end value is relative to the parent.
TweenPtr UiTweens::LocalMove(Transform& t, Vector3 to, float duration) {
    return Targeted(Tweens::To<Vector3>([&t] { return t.localPosition(); },
                                        [&t](const Vector3& p) { t.SetLocalPosition(p); }, to, duration),
                    t);
}

TweenPtr UiTweens::SizeDelta(RectTransform& rect, Vector2 to, float duration) {
    return Targeted(Tweens::To<Vector2>([&rect] { return rect.sizeDelta; },
                                        [&rect](const Vector2& s) { rect.sizeDelta = s; }, to, duration),
                    rect);
}

TweenPtr UiTweens::AnchorPos(RectTransform& rect, Vector2 to, float duration) {
    return Targeted(Tweens::To<Vector2>([&rect] { return rect.anchoredPosition; },
                                        [&rect](const Vector2& p) { rect.anchoredPosition = p; }, to, duration),
                    rect);
}

}  // namespace engine
