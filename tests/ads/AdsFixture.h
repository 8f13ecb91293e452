#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/ads/AdNetwork.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "kit/Ad Management/Scripts/AdsAgent.h"
#include "tests/ads/ScriptedAdSource.h"
#include "tests/support/StepUntil.h"

namespace ads_test {

// A virtual-clock runtime with a scripted ad source and a log capture.
class AdsFixture : public testing::Test {
protected:
    AdsFixture() {
        engine::ads::AdNetwork::Reset();
        engine::ads::AdNetwork::SetSource(source);
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    ~AdsFixture() override {
        // Nothing of this test may run in the next one.
        source->Drop();
        engine::MainThread::Drain();
        engine::ads::AdNetwork::Reset();
        engine::Screen::SetSafeArea(std::nullopt);
    }

    Tessarin::AdManagement::AdsAgent* Agent(Tessarin::AdManagement::AdsAgent::AdMobMode mode) {
        auto* agent = engine::GameObject::Create("AdsAgent")->AddComponent<Tessarin::AdManagement::AdsAgent>();
        agent->adMobMode = mode;
        return agent;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Step(1.0 / 60.0);
    }
    // Frames until done holds, for ten seconds of real time at most.
    bool RunUntil(const std::function<bool()>& done) { return snortlock::testsupport::StepUntil(runtime, done); }
    // Taps the named button as a player would; false when it is not there or covered.
    bool Press(const char* name) {
        engine::GameObject* target = engine::GameObject::Find(name);
        return target && target->activeInHierarchy() && events->Click(*target);
    }

    engine::LogCapture log;
    engine::EventSystem* events = nullptr;
    std::shared_ptr<ScriptedAdSource> source = std::make_shared<ScriptedAdSource>();
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
};

}  // namespace ads_test
