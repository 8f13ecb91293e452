#pragma once
#include "engine/ui/TextGraphic.h"

namespace engine {

// A right-to-left label that shapes by itself: Arabic letters take their joined forms,
// runs are ordered by the bidirectional algorithm, and wrapped lines read top to bottom.
// Rich text tags work as on RichTextLabel.
class RtlTextLabel : public TextGraphic {
public:
    RtlTextLabel() : TextGraphic(true, true) {}

    static void Reflect(TypeBuilder<RtlTextLabel>& t) { t.Inherit<TextGraphic>(); }
};

}  // namespace engine
