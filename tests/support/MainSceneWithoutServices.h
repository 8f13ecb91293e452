#pragma once
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace snortlock_support {

// Writes the game's main scene into `folder` as `name`.scene.json without the components that
// reach the network, play clips or run the game (and without the taps that call them), so
// its screens can be loaded and drawn on their own.
inline void WriteMainSceneWithoutServices(const std::filesystem::path& assets, const std::filesystem::path& folder,
                                          const std::string& name) {
    static const std::set<std::string> left = {"GameController", "LoadingManager", "SaveManager", "StatsManager",
                                                "FirebaseManager", "PushNotificationManager", "CrossPromotionManager",
                                                "PromoVideoManager", "VideoPlayer", "ClipPlayer", "PrankVideoPlayer",
                                                "ActivateClipPlayerStuff"};
    std::ifstream in(assets / "scenes" / "Main.scene.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& object : scene["objects"]) {
        auto& components = object["components"];
        for (std::size_t i = components.size(); i-- > 0;)
            if (left.contains(components[i]["type"].get<std::string>())) components.erase(i);
        for (auto& component : components)
            if (component.contains("fields") && component["fields"].contains("onClick")) {
                auto& calls = component["fields"]["onClick"];
                for (std::size_t i = calls.size(); i-- > 0;)
                    if (left.contains(calls[i].value("component", ""))) calls.erase(i);
            }
    }
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (name + ".scene.json")) << scene.dump();
}

}  // namespace snortlock_support
