/*
 * Builds a screenshot's file name and asks the current FrameRenderer to capture it. Capture can be
 * called from authored events, with the size label as its argument.
 */
#include "kit/Screen Capture/Scripts/ScreenCapturer.h"

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/window/FrameRenderer.h"
#include "kit/Utilities/Scripts/Utils.h"

namespace Tessarin::ScreenCapture {

engine::Ref<ScreenCapturer> ScreenCapturer::Instance;

ENGINE_COMPONENT(ScreenCapturer);

void ScreenCapturer::Reflect(engine::TypeBuilder<ScreenCapturer>& t) {
    t.Field("device", &ScreenCapturer::device).Method("Capture", &ScreenCapturer::Capture);
}

void ScreenCapturer::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.get() != this)
        engine::Destroy(&gameObject());
    engine::DontDestroyOnLoad(&gameObject());
}

void ScreenCapturer::Capture(std::string size) {
    // Product "Game", device "Phone" and size "1080x1920" give "Game_Phone(1080x1920)_", then the
    // time stamp and ".png". The size is just a label here and does not resize the picture.
    const std::string name = engine::Format("{0}_{1}({2})_{3}.png", engine::Application::productName(), device, size,
                                            Tessarin::Utilities::Utils::GetTimeStampAsString());
    engine::FrameRenderer* renderer = engine::FrameRenderer::Current();
    if (!renderer) {
        engine::Log::Warning("ScreenCapturer -> No frames are rendered; no screenshot for " + name);
        return;
    }
    // This only queues the request, so do not expect the file to exist when Capture returns.
    renderer->Capture().Request(name);
    engine::Log::Info("ScreenCapturer -> Screenshot requested: " + name);
}

}  // namespace Tessarin::ScreenCapture
