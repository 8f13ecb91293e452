#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace Tarn::GameUpdate {

// Demo: shows its update panel when a check finds the build too old.
class GameUpdateDemoManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> uI;

    void Hide();

    static void Reflect(engine::TypeBuilder<GameUpdateDemoManager>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void GameUpdateManager_OnGameUpdateAvailable();
};

}  // namespace Tarn::GameUpdate
