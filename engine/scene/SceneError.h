#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A scene file that cannot be loaded; the message names the file, object, component and field.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
