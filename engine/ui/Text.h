#pragma once
#include "engine/ui/TextGraphic.h"

namespace engine {

// A plain UI text: chars are shown in the order given, without tags and without shaping
// (text that arrives already shaped, such as presentation-form Arabic, shows as it is).
class Text : public TextGraphic {
public:
    Text() : TextGraphic(false, false) {}

    static void Reflect(TypeBuilder<Text>& t) { t.Inherit<TextGraphic>(); }
};

}  // namespace engine
