/*
 * Keeps one banner strip on screen and swaps the ad inside it. LoadAd asks for an ad, and its
 * answer fills ad_, builds the surface if there is none and sets the picture. From then on the
 * surface's Update drives Tick, which places the strip and reports the impression, while the
 * strip's button drives ReportClicked. Events leave through Raise, which holds the view weakly, so
 * the view must be owned by a shared_ptr before any of this runs.
 */
#include "engine/ads/BannerView.h"

#include "engine/ads/AdCanvas.h"
#include "engine/ads/AdNetwork.h"
#include "engine/ads/BannerLanding.h"
#include "engine/ads/BannerSurface.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Screen.h"

namespace engine::ads {

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {}

// Covers a view released without Destroy, whose scene object would otherwise outlive it until the
// surface's next Update.
BannerView::~BannerView() {
    if (surface_) engine::Destroy(surface_.get());
}

void BannerView::LoadAd(const AdRequest& request) {
    if (destroyed_) return;
    int load = ++loads_;
    std::weak_ptr<BannerView> weak = weak_from_this();
    LoadedAd::Load(AdFormat::Banner, unitId_, request, [weak, load](LoadedAd::Outcome outcome) {
        auto self = weak.lock();
        // If load 2 starts before load 1 answers, load 1 finds loads_ at 2 and is dropped without
        // an event, so an older ad cannot replace a newer one.
        if (!self || self->destroyed_ || load != self->loads_) return;
        if (auto* error = std::get_if<AdError>(&outcome)) {
            AdError failure = *error;
            // A failed load leaves the previous ad, its picture and its impression state
            // untouched.
            return self->Raise([failure](BannerView& view) { view.OnBannerAdLoadFailed.Raise(failure); });
        }
        self->ad_ = std::get<LoadedAd>(std::move(outcome));
        // Each ad earns its own impression, so the flag starts over even when the strip is already
        // on screen.
        self->impressed_ = false;
        // Needs ad_ to be set, since Tick does nothing without an ad, and must come before the
        // texture line, since picture_ is created here.
        self->MakeSurface();
        self->picture_->texture = self->ad_->image;
        self->Raise([](BannerView& view) { view.OnBannerAdLoaded.Raise(); });
    });
}

void BannerView::MakeSurface() {
    if (surface_) return;
    GameObject* root = AdCanvas::CreateRoot("AdBanner", AdCanvas::SortingOrder - 1);
    root->AddComponent<BannerSurface>()->view = weak_from_this();
    GameObject* strip = GameObject::Create("AdBannerImage", root);
    auto* box = AdCanvas::Box(strip, {0, 1}, {0, 1});
    // Anchor and pivot are both the top left corner, which lets Tick use the pixel rectangle's
    // corner as the position directly.
    box->pivot = {0, 1};
    picture_ = strip->AddComponent<RawImage>();
    strip->AddComponent<Button>()->onClick.AddListener([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->ReportClicked();
    });
    surface_ = root;
    // Applies a Show or Hide that was called before there was a surface.
    root->SetActive(visible_);
    Tick();
}

void BannerView::Show() {
    visible_ = true;
    if (surface_) surface_->SetActive(true);
}

void BannerView::Hide() {
    visible_ = false;
    if (surface_) surface_->SetActive(false);
}

void BannerView::Destroy() {
    // Stops later LoadAd calls, answers still on their way and events already queued, as each of
    // them checks this flag.
    destroyed_ = true;
    ad_.reset();
    if (surface_) {
        surface_->SetActive(false);
        engine::Destroy(surface_.get());
    }
}

std::string BannerView::GetResponseInfo() const { return ad_ ? ad_->offer.responseInfo : "none"; }

Rect BannerView::PixelRect() const {
    Rect area = Screen::safeArea();
    // Falls back to the whole screen when no usable safe area is reported.
    if (area.width <= 0 || area.height <= 0) area = {0, 0, float(Screen::width()), float(Screen::height())};
    float scale = AdNetwork::DeviceScale();
    // With a scale of 3 and a safe area of 1080 by 1920 at the origin, a 320 by 50 banner is 960
    // by 150 pixels; center is 60, right is 120 and bottom is 1770.
    float width = size_.width * scale, height = size_.height * scale;
    float left = area.x, center = area.x + (area.width - width) / 2, right = area.XMax() - width;
    float top = area.y, middle = area.y + (area.height - height) / 2, bottom = area.YMax() - height;
    switch (position_) {
        case AdPosition::Top: return {center, top, width, height};
        case AdPosition::Bottom: return {center, bottom, width, height};
        case AdPosition::TopLeft: return {left, top, width, height};
        case AdPosition::TopRight: return {right, top, width, height};
        case AdPosition::BottomLeft: return {left, bottom, width, height};
        case AdPosition::BottomRight: return {right, bottom, width, height};
        case AdPosition::Center: return {center, middle, width, height};
    }
    return {center, top, width, height};
}

// The canvas is kept at one unit per pixel, so the strip sits exactly at its pixel rectangle.
void BannerView::Tick() {
    if (!surface_ || !ad_) return;
    // Set again on each tick, so a resized or rotated screen keeps the one-to-one scale.
    surface_->GetComponent<Canvas>()->referenceResolution = {float(Screen::width()), float(Screen::height())};
    Rect rect = PixelRect();
    auto* box = picture_->gameObject().GetComponent<RectTransform>();
    // The rectangle counts y downwards and the canvas upwards, hence the sign: a top edge at pixel
    // 1770 becomes -1770.
    box->anchoredPosition = {rect.x, -rect.y};
    box->sizeDelta = {rect.width, rect.height};
    // An ad loaded while the banner is hidden is not counted until a tick after Show.
    if (!visible_ || impressed_) return;
    impressed_ = true;
    ad_->source->ReportImpression(ad_->offer);
    // Copied now, because another load may have replaced ad_ by the time the event is delivered.
    AdValue value = ad_->offer.value;
    Raise([value](BannerView& view) {
        view.OnAdImpressionRecorded.Raise();
        view.OnAdPaid.Raise(value);
    });
}

void BannerView::ReportClicked() {
    // While the landing page is open, further taps neither count as clicks nor open a second page.
    if (!ad_ || !visible_ || landing_) return;
    ad_->source->ReportClick(ad_->offer);
    landing_ = BannerLanding::Open(ad_->image, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->Raise([](BannerView& view) { view.OnAdFullScreenContentClosed.Raise(); });
    });
    Raise([](BannerView& view) {
        view.OnAdClicked.Raise();
        view.OnAdFullScreenContentOpened.Raise();
    });
}

void BannerView::Raise(std::function<void(BannerView&)> event) {
    AdNetwork::Deliver([weak = weak_from_this(), event = std::move(event)] {
        auto self = weak.lock();
        if (self && !self->destroyed_) event(*self);
    });
}

}  // namespace engine::ads
