#pragma once
#include "engine/ui/TextGraphic.h"

namespace engine {

// A label with rich text tags: <b>, <color=#RRGGBB[AA]> and <size=N> (N in canvas units).
class RichTextLabel : public TextGraphic {
public:
    RichTextLabel() : TextGraphic(true, false) {}

    static void Reflect(TypeBuilder<RichTextLabel>& t) { t.Inherit<TextGraphic>(); }
};

}  // namespace engine
