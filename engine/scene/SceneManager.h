#pragma once
#include <string>

namespace engine {

// Scenes by name: "<folder>/<name>.scene.json". A scene file lists objects and their
// components:
//   {"objects": [{"id": "logo", "name": "Logo", "active": true, "parent": "canvas",
//                 "components": [{"type": "Image", "id": "logoImage", "enabled": true,
//                                 "fields": {"color": "#FFFFFF"}}]}]}
// "id" defaults to "name"; ids are unique within the file. Fields are read through the
// component type's registered fields; references name object or component ids.
class SceneManager {
public:
    static void SetSceneFolder(std::string folder);
    static const std::string& SceneFolder();
    static std::string ScenePath(const std::string& name);

    // Replaces the current scene at the end of this frame (objects kept across loads stay).
    static void LoadScene(const std::string& name);
    // Loads at once. On a bad file, logs one error naming the file, object and field, keeps
    // nothing of the new scene and returns false.
    static bool LoadSceneNow(const std::string& name);
    // Adds the objects of a scene file to the running scene at once (no unload).
    static bool LoadSceneFile(const std::string& path, std::string* error = nullptr);
    static const std::string& GetActiveSceneName();
};

}  // namespace engine
