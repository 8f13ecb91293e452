/*
 * Numbers objects from 1 with an atomic counter and clears their life token on destruction.
 */
#include "engine/scene/Object.h"

namespace engine {
namespace {
std::atomic<int> g_nextId{1};
}

Object::Object() : id_(g_nextId.fetch_add(1)), life_(std::make_shared<LifeToken>()) {}
Object::~Object() { life_->alive.store(false); }

}  // namespace engine
