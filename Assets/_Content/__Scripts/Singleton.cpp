/*
 * Gives a type a short readable name for log lines, preferring the scene registry's name over the
 * demangled C++ one.
 */
#include "Assets/_Content/__Scripts/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

std::string SingletonTypeName(const std::type_info& type) {
    if (const auto* registered = engine::TypeRegistry::Get().Find(type)) return registered->name;
    int status = 0;
    // The demangler returns a malloc buffer, so it has to be released with free.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keeps what follows the last "::", so a::b::Foo becomes Foo.
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

}  // namespace com::Brackenlow::Snortlock
