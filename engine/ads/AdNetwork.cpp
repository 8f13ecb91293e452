/*
 * Holds the ad client's process-wide settings and turns them into ad slots and event delivery. One
 * mutex guards a single shared state, and accessors copy values in or out under it, so callers
 * never hold references into it. The delivery flag is a separate atomic. Slot combines a request
 * with the test-device list and the current consent text, while Deliver either queues an event or
 * runs it on the spot.
 */
#include "engine/ads/AdNetwork.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "engine/ads/MediationConsent.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine::ads {

namespace {

struct State {
    std::mutex mutex;
    bool initialized = false;
    RequestConfiguration configuration;
    std::shared_ptr<AdSource> source;
    float deviceScale = 1.0f;
};
// Created on first use, which C++ makes thread-safe, so callers need no set-up order.
State& Shared() {
    static State state;
    return state;
}
// Kept outside the mutex so Deliver can read it without locking, and an event run directly may
// call back into this class.
std::atomic<bool> raiseOnMainThread{false};

// A stable, non-reversible name for this machine, as ad networks print for test-device lists.
std::string MakeDeviceId() {
    std::string machine;
    // Reads the first word; a missing file leaves the string empty, so all such machines share the
    // fallback's id.
    std::ifstream("/etc/machine-id") >> machine;
    if (machine.empty()) machine = "unknown-machine";
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a, stable across builds
    for (unsigned char c : machine) hash = (hash ^ c) * 1099511628211ull;
    // Room for 16 hex digits and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

void AdNetwork::Initialize(std::function<void()> done) {
    {
        // The lock ends with this block, before logging and posting.
        std::lock_guard lock(Shared().mutex);
        Shared().initialized = true;
    }
    Log::Info(Format("AdNetwork -> Initialized; this device's test id is {0}", DeviceId()));
    if (done) MainThread::Post(std::move(done));
}

bool AdNetwork::IsInitialized() {
    std::lock_guard lock(Shared().mutex);
    return Shared().initialized;
}

void AdNetwork::SetRequestConfiguration(RequestConfiguration configuration) {
    std::lock_guard lock(Shared().mutex);
    Shared().configuration = std::move(configuration);
}

RequestConfiguration AdNetwork::GetRequestConfiguration() {
    std::lock_guard lock(Shared().mutex);
    return Shared().configuration;
}

void AdNetwork::SetRaiseAdEventsOnMainThread(bool raise) { raiseOnMainThread = raise; }
bool AdNetwork::RaiseAdEventsOnMainThread() { return raiseOnMainThread; }

const std::string& AdNetwork::DeviceId() {
    static const std::string id = MakeDeviceId();
    return id;
}

float AdNetwork::DeviceScale() {
    std::lock_guard lock(Shared().mutex);
    return Shared().deviceScale;
}

void AdNetwork::SetDeviceScale(float scale) {
    std::lock_guard lock(Shared().mutex);
    // Zero, negative and NaN scales all become 1.
    Shared().deviceScale = scale > 0 ? scale : 1.0f;
}

void AdNetwork::SetSource(std::shared_ptr<AdSource> source) {
    std::lock_guard lock(Shared().mutex);
    Shared().source = std::move(source);
}

std::shared_ptr<AdSource> AdNetwork::Source() {
    std::lock_guard lock(Shared().mutex);
    // The copied pointer keeps the source alive for the caller even if it is replaced meanwhile.
    return Shared().source;
}

AdSlot AdNetwork::Slot(AdFormat format, const std::string& unitId, const AdRequest& request) {
    AdSlot slot{format, unitId, request};
    {
        std::lock_guard lock(Shared().mutex);
        const auto& devices = Shared().configuration.testDeviceIds;
        // DeviceId is called with the mutex held, so it must never lock it itself.
        slot.testDevice = std::find(devices.begin(), devices.end(), DeviceId()) != devices.end();
    }
    slot.consent = MediationConsent::MetaData(MediationConsent::ConsentKey);
    return slot;
}

void AdNetwork::Deliver(std::function<void()> event) {
    // Without the flag the event runs on the calling thread and finishes before Deliver returns.
    if (raiseOnMainThread)
        MainThread::Post(std::move(event));
    else
        event();
}

// The device id is not cleared; it is computed once per process.
void AdNetwork::Reset() {
    {
        std::lock_guard lock(Shared().mutex);
        Shared().initialized = false;
        Shared().configuration = {};
        Shared().source = nullptr;
        Shared().deviceScale = 1.0f;
    }
    raiseOnMainThread = false;
    MediationConsent::Reset();
}

}  // namespace engine::ads
