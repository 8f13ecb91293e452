#include "studio/Shared/Scripts/DatabaseHost.h"

namespace Tarn::Shared {
namespace {
std::string& address() {
    static std::string value = "http://127.0.0.1:8790";
    return value;
}
}  // namespace

const std::string& DatabaseHost::Address() { return address(); }

void DatabaseHost::SetAddress(std::string value) {
    // The tables' paths are appended with their own leading slash.
    while (!value.empty() && value.back() == '/') value.pop_back();
    address() = std::move(value);
}

}  // namespace Tarn::Shared
