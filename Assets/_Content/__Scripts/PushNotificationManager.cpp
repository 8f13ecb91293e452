#include "Assets/_Content/__Scripts/PushNotificationManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(PushNotificationManager);

using engine::realtime::Messaging;

void PushNotificationManager::SubscribeToEvents() {
    Messaging::TokenReceived.Subscribe(this, &PushNotificationManager::OnTokenReceived);
    Messaging::MessageReceived.Subscribe(this, &PushNotificationManager::OnMessageReceived);
}

void PushNotificationManager::UnsubscribeToEvents() {
    Messaging::TokenReceived.Unsubscribe(this, &PushNotificationManager::OnTokenReceived);
    Messaging::MessageReceived.Unsubscribe(this, &PushNotificationManager::OnMessageReceived);
}

void PushNotificationManager::OnDestroy() {
    // Whoever attached the handlers may not find this instance to take them off again (at quit,
    // or when destroyed first), and a message arriving after must not reach a freed component.
    Messaging::TokenReceived.UnsubscribeAll(this);
    Messaging::MessageReceived.UnsubscribeAll(this);
    Singleton::OnDestroy();
}

void PushNotificationManager::OnTokenReceived(const engine::realtime::TokenReceivedEventArgs& token) {
    engine::Log::Info("Received Registration Token: " + token.Token);
}

void PushNotificationManager::OnMessageReceived(const engine::realtime::MessageReceivedEventArgs& e) {
    const auto& message = e.Message;
    float time = engine::Time::realtimeSinceStartup();
    engine::Log::Info(engine::Format("PushNotificationManager -> Time: {0}", time));
    if (message.Notification)
        engine::Log::Info(engine::Format("PushNotificationManager -> Title: {0} | Message: {1}",
                                         message.Notification->Title, message.Notification->Body));
    if (!message.From.empty()) engine::Log::Info(engine::Format("PushNotificationManager -> From: {0}", message.From));
    if (message.Data)
        for (const auto& [key, value] : *message.Data)
            engine::Log::Info(engine::Format("PushNotificationManager -> Data: {0} -> {1}", key, value));
    // A message in the first 15 s is taken as the one that opened the app.
    if (time <= 15.0f) engine::realtime::Analytics::DefaultInstance().LogEvent("custom_open", "type", "notification");
}

}  // namespace com::Brackenlow::Snortlock
