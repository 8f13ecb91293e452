/*
 * Holds the component macro for RichTextLabel; layout and drawing come from TextGraphic.
 */
#include "engine/ui/RichTextLabel.h"

#include "engine/scene/FieldCodec.h"

namespace engine {

ENGINE_COMPONENT(RichTextLabel);

}  // namespace engine
