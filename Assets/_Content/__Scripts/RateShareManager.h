#pragma once
#include "Assets/_Content/__Scripts/Singleton.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::DoTweenExtra {
class Transition;
class DoTweenExtra;
}  // namespace Tessarin::DoTweenExtra

namespace com::Brackenlow::Snortlock {

// The prompt that asks the player, every so many clips, to rate the game or share it. It stays
// up whatever rate and share do; closing it moves on to the next clip.
class RateShareManager : public Singleton<RateShareManager> {
public:
    engine::Ref<Tessarin::DoTweenExtra::DoTweenExtra> tweenInMessage;
    engine::Ref<Tessarin::DoTweenExtra::DoTweenExtra> tweenOutMessage;
    engine::Ref<Tessarin::DoTweenExtra::Transition> transitionInOptions3Down;
    engine::Ref<Tessarin::DoTweenExtra::Transition> transitionOutOptions3Down;

    void Show();
    void Close();
    void Share();
    void Rate();

    static void Reflect(engine::TypeBuilder<RateShareManager>& t);

private:
    engine::Routine Showing();
    engine::Routine Hiding();

    // Up since Show and not yet closed: a second close would start a second clip.
    bool shown = false;
};

}  // namespace com::Brackenlow::Snortlock
