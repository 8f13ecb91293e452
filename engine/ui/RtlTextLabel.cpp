/*
 * Holds the component macro for RtlTextLabel; layout and drawing come from TextGraphic.
 */
#include "engine/ui/RtlTextLabel.h"

#include "engine/scene/FieldCodec.h"

namespace engine {

ENGINE_COMPONENT(RtlTextLabel);

}  // namespace engine
