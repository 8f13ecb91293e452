#include "engine/ads/FullScreenAdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/AdCanvas.h"
#include "engine/core/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ads {

FullScreenAdOverlay* FullScreenAdOverlay::Present(std::shared_ptr<FullScreenAd> ad) {
    GameObject* root = AdCanvas::CreateRoot("AdOverlay", AdCanvas::SortingOrder);
    auto* overlay = root->AddComponent<FullScreenAdOverlay>();
    overlay->ad_ = std::move(ad);
    overlay->Build();
    current = overlay;
    return overlay;
}

void FullScreenAdOverlay::Build() {
    GameObject* root = &gameObject();
    AdCanvas::Backdrop(root);

    GameObject* creative = GameObject::Create("AdCreative", root);
    AdCanvas::Box(creative, {0, 0}, {1, 1}, {-60, -260});
    auto* picture = creative->AddComponent<RawImage>();
    picture->preserveAspect = true;
    const AdOffer& offer = ad_->Offer();
    if (ad_->Image()) {
        picture->texture = ad_->Image();
    } else {
        frames_ = Texture::Create(std::max(offer.width, 16), std::max(offer.height, 16), "ad-video");
        picture->texture = frames_;
        player_ = std::make_unique<MpvPlayer>();
        player_->SetFrameSize(frames_->Width(), frames_->Height());
        player_->SetListener([this](MediaEvent event, MediaError error) {
            if (event == MediaEvent::Started && !opened_) {
                opened_ = true;
                ad_->ReportOpened();
            } else if (event == MediaEvent::Error) {
                Fail({AdError::Internal, Format("The creative could not be played: {0}", ad_->Offer().creativeUrl)});
            }
        });
        player_->Open(offer.creativeUrl, true);
    }
    auto* tap = creative->AddComponent<Button>();
    tap->onClick.AddListener([this] { ad_->ReportClicked(); });

    GameObject* tag = AdCanvas::Label(root, "AdTag", "Ad", 40);
    auto* tagBox = tag->GetComponent<RectTransform>();
    tagBox->anchorMin = tagBox->anchorMax = tagBox->pivot = {0, 1};
    tagBox->anchoredPosition = {40, -40};
    tagBox->sizeDelta = {100, 70};

    // In the creative's own top-right corner, so it covers none of the screen beside the ad.
    GameObject* corner = AdCanvas::Corner(creative);
    corner_ = corner->GetComponent<RectTransform>();
    creativeBox_ = creative->GetComponent<RectTransform>();
    picture_ = picture;
    PlaceCorner();
    countdown_ = AdCanvas::Label(corner, "AdCountdown", "", 56)->GetComponent<Text>();
    GameObject* close = AdCanvas::CloseButton(corner, [this] { Close(); });
    close->SetActive(false);
    closeButton_ = close;
}

// The picture keeps its shape inside the creative's box; the corner goes inside the picture.
void FullScreenAdOverlay::PlaceCorner() {
    const TexturePtr& texture = picture_->texture;
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return;
    Rect box = creativeBox_->rect();
    float aspect = float(texture->Width()) / float(texture->Height());
    float width = std::min(box.width, box.height * aspect), height = std::min(box.height, box.width / aspect);
    constexpr float kInset = 20;
    corner_->anchoredPosition = {-(box.width - width) / 2 - kInset, -(box.height - height) / 2 - kInset};
}

void FullScreenAdOverlay::Update() {
    if (!ad_->IsShowing()) return Dismiss();  // destroyed by its owner
    PlaceCorner();
    if (player_) {
        player_->Poll();
        if (!ad_->IsShowing()) return;
        player_->TakeFrame(*frames_);
    } else if (!opened_) {
        opened_ = true;
        ad_->ReportOpened();
    }
    if (!opened_ || closable_) return;
    shownFor_ += Time::unscaledDeltaTime();
    double left = ad_->Offer().closeDelay - shownFor_;
    if (left > 0) {
        countdown_->text = Format("{0}", static_cast<int>(std::ceil(left)));
        return;
    }
    closable_ = true;
    countdown_->text.clear();
    closeButton_->SetActive(true);
    ad_->ReportWatched();
}

void FullScreenAdOverlay::Close() {
    // Close is public, so the delay is enforced here as well as by the hidden button.
    if (!closable_) return;
    ad_->ReportClosed();
    Dismiss();
}

void FullScreenAdOverlay::Fail(const AdError& error) {
    ad_->ReportFailedToShow(error);
    Dismiss();
}

// Hidden at once; the object goes at the end of the frame.
void FullScreenAdOverlay::Dismiss() {
    // Clears the record only if it is still this overlay, which frees the screen for the next ad.
    if (current.get() == this) current = nullptr;
    // Stopped but not freed, because Fail can bring control here from inside the player's own
    // listener. OnDestroy frees it.
    if (player_) player_->Stop();
    gameObject().SetActive(false);
    Destroy(&gameObject());
}

void FullScreenAdOverlay::OnDestroy() { player_.reset(); }

}  // namespace engine::ads
