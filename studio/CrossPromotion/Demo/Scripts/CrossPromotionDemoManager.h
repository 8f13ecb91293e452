#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/TextGraphic.h"

namespace Tarn::CrossPromotion {

// Demo of the promotion tile, as a stats screen uses it: shows a game with one of its videos
// and opens its store page on a tap.
class CrossPromotionDemoManager : public engine::Component {
public:
    engine::Ref<engine::TextGraphic> textPromo;

    void Show();
    void Hide();
    void OnPromoClick();

    static void Reflect(engine::TypeBuilder<CrossPromotionDemoManager>& t);

private:
    std::string promoKey;
};

}  // namespace Tarn::CrossPromotion
