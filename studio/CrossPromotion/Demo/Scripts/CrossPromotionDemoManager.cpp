/*
 * Passes a game picked by the promotion manager on to the title label and the video manager. Show
 * keeps the game's key, so a later click opens the page of the game on display; it therefore has
 * to run before OnPromoClick. Both managers must exist by the time these methods are called.
 */
#include "studio/CrossPromotion/Demo/Scripts/CrossPromotionDemoManager.h"

#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"
#include "studio/CrossPromotion/Scripts/PromoVideoManager.h"

namespace Tarn::CrossPromotion {

ENGINE_COMPONENT(CrossPromotionDemoManager);

void CrossPromotionDemoManager::Reflect(engine::TypeBuilder<CrossPromotionDemoManager>& t) {
    t.Field("textPromo", &CrossPromotionDemoManager::textPromo)
        .Method("Show", &CrossPromotionDemoManager::Show)
        .Method("Hide", &CrossPromotionDemoManager::Hide)
        .Method("OnPromoClick", &CrossPromotionDemoManager::OnPromoClick);
}

void CrossPromotionDemoManager::Show() {
    std::optional<std::string> promo;
    std::string title;
    promoKey = CrossPromotionManager::Instance()->GetGame(promo, title);
    if (textPromo) textPromo->text = title;
    // When no game has a video on the device, promo is empty and the label shows the default
    // title.
    PromoVideoManager::Instance()->Show(promo);
}

void CrossPromotionDemoManager::Hide() { PromoVideoManager::Instance()->Hide(); }

void CrossPromotionDemoManager::OnPromoClick() { CrossPromotionManager::Instance()->Promote(promoKey); }

}  // namespace Tarn::CrossPromotion
