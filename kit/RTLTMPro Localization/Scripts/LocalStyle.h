#pragma once
#include <string>

#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/FieldCodec.h"
#include "engine/text/Font.h"
#include "engine/ui/TextGraphic.h"

namespace Tessarin::RTLTMProLocalization {

// How a right-to-left label looks in one locale. The font material is the label's font here:
// our labels draw a font file directly.
struct LocalStyle {
    std::string local;
    bool OverrideAlignment = false;
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    bool OverrideFontStyle = false;
    engine::FontStyle fontStyle = engine::FontStyle::Normal;
    bool OverrideFontMaterial = false;
    engine::FontPtr fontMaterial;
    engine::AuthoredEvent<> events;

    static void Reflect(engine::RecordBuilder<LocalStyle>& r);
};

}  // namespace Tessarin::RTLTMProLocalization
