#include "engine/ads/FullScreenAd.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/MainThread.h"

namespace engine::ads {

FullScreenAd::FullScreenAd(AdFormat format, AdOffer offer, std::shared_ptr<AdSource> source)
    : format_(format), offer_(std::move(offer)), source_(std::move(source)) {}

bool FullScreenAd::CanShowAd() const { return state_ == State::Loaded; }

void FullScreenAd::Destroy() { state_ = State::Destroyed; }

void FullScreenAd::Present() {
    if (state_ != State::Loaded) {
        AdError error{AdError::NotShowable, state_ == State::Destroyed ? "The ad was destroyed" : "The ad was already shown"};
        return Raise([error](FullScreenAd& ad) { ad.OnAdFullScreenContentFailed.Raise(error); });
    }
    state_ = State::Showing;
    ReportOpened();
}

void FullScreenAd::ReportOpened() {
    if (state_ != State::Showing) return;
    if (source_) source_->ReportImpression(offer_);
    Raise([](FullScreenAd& ad) {
        ad.OnAdFullScreenContentOpened.Raise();
        ad.OnAdImpressionRecorded.Raise();
        ad.OnAdPaid.Raise(ad.offer_.value);
    });
}

void FullScreenAd::ReportFailedToShow(const AdError& error) {
    if (state_ != State::Showing) return;
    state_ = State::Spent;
    Raise([error](FullScreenAd& ad) { ad.OnAdFullScreenContentFailed.Raise(error); });
}

void FullScreenAd::ReportClicked() {
    if (state_ != State::Showing) return;
    if (source_) source_->ReportClick(offer_);
    Raise([](FullScreenAd& ad) { ad.OnAdClicked.Raise(); });
}

void FullScreenAd::ReportClosed() {
    if (state_ != State::Showing) return;
    state_ = State::Spent;
    Raise([](FullScreenAd& ad) { ad.OnAdFullScreenContentClosed.Raise(); });
}

// A destroyed ad raises nothing, also for events queued before it was destroyed.
void FullScreenAd::Raise(std::function<void(FullScreenAd&)> event) {
    AdNetwork::Deliver([self = shared_from_this(), event = std::move(event)] {
        if (self->state_ != State::Destroyed) event(*self);
    });
}

void FullScreenAd::FetchOffer(AdFormat format, const std::string& unitId, const AdRequest& request,
                              std::function<void(std::shared_ptr<AdSource>, AdSource::Answer)> done) {
    auto source = AdNetwork::Source();
    auto finish = [source, done](AdSource::Answer answer) {
        // Sources may answer on their own threads; loads always complete on the main thread.
        MainThread::Post([source, done, answer = std::move(answer)]() mutable { done(source, std::move(answer)); });
    };
    if (!source) return finish(AdError{AdError::Internal, "The ad network has no ad source"});
    if (unitId.empty()) return finish(AdError{AdError::InvalidRequest, "The ad unit is empty"});
    source->Fetch(AdNetwork::Slot(format, unitId, request), finish);
}

}  // namespace engine::ads
