/*
 * Holds the component macro for Text; layout and drawing come from TextGraphic.
 */
#include "engine/ui/Text.h"

#include "engine/scene/FieldCodec.h"

namespace engine {

ENGINE_COMPONENT(Text);

}  // namespace engine
