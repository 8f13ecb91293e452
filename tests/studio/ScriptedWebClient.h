#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/MainThread.h"
#include "studio/Shared/Scripts/WebClient.h"

namespace studio_test {

// A web client that answers from a script: per address, queued answers first, then a standing
// answer; unscripted addresses fail. Answers arrive on the main thread at the next frame, or
// when released if the address is held.
class ScriptedWebClient final : public Tarn::Shared::WebClient {
public:
    static Tarn::Shared::WebResult Ok(std::string body) { return {true, {}, std::move(body)}; }
    static Tarn::Shared::WebResult Fail(std::string error) { return {false, std::move(error), {}}; }

    void Queue(const std::string& url, Tarn::Shared::WebResult result) { queued_[url].push_back(std::move(result)); }
    void Always(const std::string& url, Tarn::Shared::WebResult result) { standing_[url] = std::move(result); }
    void Hold(const std::string& url) { held_[url]; }
    // Lets the held requests of url complete (at the next frame) and stops holding it.
    void Release(const std::string& url) {
        auto waiting = std::move(held_[url]);
        held_.erase(url);
        for (auto& done : waiting) Answer(url, std::move(done));
    }

    void Get(const std::string& url, Completion done) override {
        requests.push_back(url);
        if (auto it = held_.find(url); it != held_.end()) {
            it->second.push_back(std::move(done));
            return;
        }
        Answer(url, std::move(done));
    }

    int Count(const std::string& url) const {
        int n = 0;
        for (const auto& r : requests) n += r == url;
        return n;
    }

    std::vector<std::string> requests;

private:
    void Answer(const std::string& url, Completion done) {
        Tarn::Shared::WebResult result = Fail("no scripted answer for " + url);
        if (auto q = queued_.find(url); q != queued_.end() && !q->second.empty()) {
            result = std::move(q->second.front());
            q->second.pop_front();
        } else if (auto s = standing_.find(url); s != standing_.end()) {
            result = s->second;
        }
        engine::MainThread::Post([done = std::move(done), result = std::move(result)] { done(result); });
    }

    std::map<std::string, std::deque<Tarn::Shared::WebResult>> queued_;
    std::map<std::string, Tarn::Shared::WebResult> standing_;
    std::map<std::string, std::vector<Completion>> held_;
};

}  // namespace studio_test
