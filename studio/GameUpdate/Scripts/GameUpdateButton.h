#pragma once
#include "engine/scene/Component.h"

namespace Tarn::GameUpdate {

// Makes the button on its own object open the game's store page for the update.
class GameUpdateButton : public engine::Component {
protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Tarn::GameUpdate
