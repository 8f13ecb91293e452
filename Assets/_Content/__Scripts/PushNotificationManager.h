#pragma once
#include "Assets/_Content/__Scripts/Singleton.h"
#include "engine/net/realtime/Messaging.h"

namespace com::Brackenlow::Snortlock {

// Receives the backend's push messages: logs the registration token and every message, and
// counts an app opened by a notification.
class PushNotificationManager : public Singleton<PushNotificationManager> {
public:
    void SubscribeToEvents();
    void UnsubscribeToEvents();
    void OnDestroy() override;

private:
    void OnTokenReceived(const engine::realtime::TokenReceivedEventArgs& token);
    void OnMessageReceived(const engine::realtime::MessageReceivedEventArgs& e);
};

}  // namespace com::Brackenlow::Snortlock
