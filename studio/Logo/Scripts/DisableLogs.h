#pragma once
#include "engine/scene/Component.h"

namespace com::Brackenlow::Logo {

// Switches the engine log off for the rest of the process, in every build, just before its
// first frame. Nothing turns it back on: leave it out of a scene whose log may serve a report.
class DisableLogs : public engine::Component {
protected:
    void Start() override;
};

}  // namespace com::Brackenlow::Logo
