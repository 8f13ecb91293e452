#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/ads/AdNetwork.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "kit/Ad Management/Scripts/AdsAgent.h"
#include "tests/ads/ScriptedAdSource.h"

namespace ads_test {

// A virtual-clock runtime with a scripted ad source and a log capture.
class AdsFixture : public testing::Test {
protected:
    AdsFixture() {
        engine::ads::AdNetwork::Reset();
        engine::ads::AdNetwork::SetSource(source);
    }
    ~AdsFixture() override { engine::ads::AdNetwork::Reset(); }

    Tessarin::AdManagement::AdsAgent* Agent(Tessarin::AdManagement::AdsAgent::AdMobMode mode) {
        auto* agent = engine::GameObject::Create("AdsAgent")->AddComponent<Tessarin::AdManagement::AdsAgent>();
        agent->adMobMode = mode;
        return agent;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Step(1.0 / 60.0);
    }

    engine::LogCapture log;
    std::shared_ptr<ScriptedAdSource> source = std::make_shared<ScriptedAdSource>();
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
};

}  // namespace ads_test
