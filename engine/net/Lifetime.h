#pragma once
#include <memory>
#include <utility>

namespace engine::net {

// Wraps callbacks so that they do nothing once their owner is gone: completions and timers
// posted to the main thread can outlive the object that asked for them.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    template <class F>
    auto Guard(F f) const {
        return [weak = std::weak_ptr<char>(token_), f = std::move(f)](auto&&... args) mutable {
            if (weak.lock()) f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<char> token_;
};

}  // namespace engine::net
