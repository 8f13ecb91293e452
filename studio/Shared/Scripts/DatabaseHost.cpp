/*
 * Resolves the base address that table paths are appended to, preferring an explicitly set one
 * over the backend client's settings.
 */
#include "studio/Shared/Scripts/DatabaseHost.h"

#include "engine/net/realtime/App.h"

namespace Tarn::Shared {
namespace {
std::string& address() {
    static std::string value;
    return value;
}

// The tables' paths are appended with their own leading slash.
std::string WithoutTrailingSlash(std::string value) {
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value;
}
}  // namespace

std::string DatabaseHost::Address() {
    // Nothing is cached from the settings, so they are consulted on each call until an address is
    // set.
    if (!address().empty()) return address();
    const std::string& configured = engine::realtime::App::DefaultInstance().Options().databaseUrl;
    return configured.empty() ? "http://127.0.0.1:8790" : WithoutTrailingSlash(configured);
}

// An empty value, or one of slashes only, clears the override.
void DatabaseHost::SetAddress(std::string value) { address() = WithoutTrailingSlash(std::move(value)); }

}  // namespace Tarn::Shared
