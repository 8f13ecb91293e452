#pragma once
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Sound Management/Scripts/SoundPrefs.h"

namespace Tessarin::SoundManagment {

// The logic of the music and effect switches, which differ only in their names: Self gives
// its state, its off indicator, its key and its event.
template <class Self>
class SoundSwitch : public engine::Component {
public:
    void SwitchState() { Change(!self().State()); }
    // Setting the state it already has still saves and fires.
    void SetState(bool isOn) { Change(isOn); }

protected:
    void Awake() override {
        self().State() = SoundPrefs::ReadState(Self::PlayerPrefsKey);
        UpdateGUI();
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    void UpdateGUI() { SoundPrefs::ShowOff(self().Off(), !self().State()); }
    void SaveState() { SoundPrefs::StoreState(Self::PlayerPrefsKey, self().State()); }
    void Change(bool state) {
        self().State() = state;
        UpdateGUI();
        SaveState();
        Self::Event().Raise(state);
    }
};

}  // namespace Tessarin::SoundManagment
