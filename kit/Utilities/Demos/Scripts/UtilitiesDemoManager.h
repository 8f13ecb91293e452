#pragma once
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/Screen Capture/Scripts/ScreenCapturer.h"

namespace Tessarin::Utilities {

// Demo: shows images through the image cache (downloaded the first time, from the device after
// a restart), a few of the utilities' texts, and then takes a screenshot of the result.
class UtilitiesDemoManager : public engine::Component {
public:
    // Where the images are; empty for the backend client's database address.
    std::string baseUrl;
    std::vector<std::string> imagePaths;
    std::vector<engine::Ref<engine::Image>> images;
    // One per image: where it came from.
    std::vector<engine::Ref<engine::Text>> sourceLabels;
    engine::Ref<engine::Text> utilitiesLabel;
    engine::Ref<Tessarin::ScreenCapture::ScreenCapturer> capturer;
    std::string captureSize = "1080x1920";

    static void Reflect(engine::TypeBuilder<UtilitiesDemoManager>& t);

protected:
    void Start() override;

private:
    engine::Routine Showing();
    // Shows image i from the cache, or downloads, shows and caches it; counts it done either way.
    void ShowImage(std::size_t i, const std::string& url);
    void SetSource(std::size_t i, const std::string& text);
    std::string ResolveBaseUrl() const;

    std::size_t shown_ = 0;
};

}  // namespace Tessarin::Utilities
