#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::ScreenCapture {

// Screenshots for store pages: the next rendered frame goes to a PNG named by product,
// device, size and UTC time, in the screenshot folder.
class ScreenCapturer : public engine::Component {
public:
    // The device label put into file names.
    std::string device;

    // "{product}_{device}({size})_{time stamp}.png". The labels cannot move the file out of
    // the screenshot folder: separators in them are replaced.
    void Capture(std::string size);

    static void Reflect(engine::TypeBuilder<ScreenCapturer>& t);

protected:
    void Awake() override;

private:
    static engine::Ref<ScreenCapturer> Instance;
};

}  // namespace Tessarin::ScreenCapture
