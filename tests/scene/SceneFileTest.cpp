/*
 * Checks loading scenes from JSON: what a good file builds, what error a bad one gives, and when a
 * scene loaded by name replaces the current one. Settings and Target are test components whose
 * Reflect functions tie the names used in the JSON to members. The fixture writes each text to a
 * temporary folder and loads it from there, so the tests go through the file system as well as the
 * parser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeRegistry.h"
#include "tests/support/PerTestPath.h"

using namespace engine;

namespace {

enum class Mode { Fast = 0, Slow = 1 };

struct Entry {
    std::string key;
    int count = 0;
    // Templated on the builder, so a plain struct can be read as a list element without being a
    // component.
    template <class B>
    static void Reflect(B& b) {
        b.Field("key", &Entry::key).Field("count", &Entry::count);
    }
};

// Journals the calls it gets, so a test can check which authored events arrived, in what order and
// with what argument.
class Target : public Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(std::string text) { calls.push_back("Say " + text); }
    // Logs tenths as a whole number, so 0.5 reads "Scale 5" instead of a long decimal.
    void Scale(float f) { calls.push_back("Scale " + std::to_string(static_cast<int>(f * 10))); }
    static void Reflect(TypeBuilder<Target>& t) {
        t.Method("Ping", &Target::Ping).Method("Say", &Target::Say).Method("Scale", &Target::Scale);
    }
};
ENGINE_COMPONENT(Target);

// Holds fields of many kinds, from plain numbers to references and events. The defaults of the
// simple ones differ from the values in kGood, so a field that was not read shows up in the test.
class Settings : public Component {
public:
    int count = 3;
    float speed = 1;
    bool loop = false;
    std::string label = "default";
    Mode mode = Mode::Fast;
    Vector2 size;
    Color tint;
    std::vector<int> sequence;
    std::map<std::string, std::string> names;
    std::vector<Entry> entries;
    Ref<GameObject> other;
    Ref<Target> target;
    AuthoredEvent<> onClick;
    AuthoredEvent<float> onValue;
    // Not listed in Reflect, so a scene file cannot set it; only Awake does.
    bool awokeWithFields = false;

    // A name missing from this list is an error when a file uses it, as the "speedy" case below
    // shows.
    static void Reflect(TypeBuilder<Settings>& t) {
        t.Field("count", &Settings::count)
            .Field("speed", &Settings::speed)
            .Field("loop", &Settings::loop)
            .Field("label", &Settings::label)
            .Field("mode", &Settings::mode)
            .Field("size", &Settings::size)
            .Field("tint", &Settings::tint)
            .Field("sequence", &Settings::sequence)
            .Field("names", &Settings::names)
            .Field("entries", &Settings::entries)
            .Field("other", &Settings::other)
            .Field("target", &Settings::target)
            .Field("onClick", &Settings::onClick)
            .Field("onValue", &Settings::onValue);
    }

protected:
    // True only if the file's label was in place before Awake ran, which fixes the order: fields
    // first, then Awake.
    void Awake() override { awokeWithFields = label != "default"; }
};
ENGINE_COMPONENT(Settings);

}  // namespace

// Gives the spellings a file may use for Mode: "Slow" becomes Mode::Slow, while "Medium" is not
// listed and fails the load. It stands between two unnamed namespaces because a specialization of
// an engine template cannot be declared inside one.
template <>
struct engine::EnumNames<Mode> {
    static std::vector<std::pair<const char*, Mode>> Get() { return {{"Fast", Mode::Fast}, {"Slow", Mode::Slow}}; }
};

namespace {

class SceneFile : public ::testing::Test {
protected:
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    std::filesystem::path dir = snortlock::testsupport::PerTestPath("scene-test");
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& text) {
        auto path = (dir / "test.scene.json").string();
        // The stream is a temporary, closed and flushed at the end of this statement, so the text
        // is on disk before the path is loaded. Each call overwrites the same file.
        std::ofstream(path) << text;
        return path;
    }
    // Loads a text that must fail and returns its error. It also checks that the failure was
    // logged exactly once and that no Settings component is left over.
    std::string LoadError(const std::string& text) {
        LogCapture capture;
        std::string error;
        EXPECT_FALSE(SceneManager::LoadSceneFile(Write(text), &error));
        EXPECT_EQ(capture.Count("SceneManager ->"), 1);
        // Objects are destroyed at the end of a frame, so one has to pass before the search for
        // leftovers.
        runtime.Step(0.1);
        EXPECT_TRUE(runtime.FindObjectsOfType<Settings>().empty());
        return error;
    }
};

// An object without an id is found by its name, as "Hidden" is here, while a component is found by
// an id of its own. An event entry without "component" calls the object itself, and the onValue
// entry gives no argument, so it receives the value the event is invoked with.
const char* kGood = R"({"objects": [
  {"id": "root", "name": "Root"},
  {"id": "t", "name": "Targets", "parent": "root", "components": [{"type": "Target", "id": "theTarget"}]},
  {"name": "Hidden", "active": false},
  {"name": "Holder", "components": [{"type": "Settings", "fields": {
     "count": 7, "speed": 2.5, "loop": true, "label": "hello", "mode": "Slow",
     "size": [10, 20], "tint": "#FF000080", "sequence": [7, 2, 3], "names": {"a": "b"},
     "entries": [{"key": "k", "count": 2}],
     "other": "Hidden", "target": {"component": "theTarget"},
     "onClick": [{"target": "t", "component": "Target", "method": "Ping"},
                 {"target": "t", "component": "Target", "method": "Say", "argument": "hi"},
                 {"target": "Hidden", "method": "SetActive", "argument": true}],
     "onValue": [{"target": "t", "component": "Target", "method": "Scale"}]
  }}]}
]})";

TEST_F(SceneFile, LoadsObjectsFieldsReferencesAndEvents) {
    ASSERT_TRUE(SceneManager::LoadSceneFile(Write(kGood)));
    auto all = runtime.FindObjectsOfType<Settings>();
    ASSERT_EQ(all.size(), 1u);
    Settings& s = *all[0];
    EXPECT_TRUE(s.awokeWithFields);
    EXPECT_EQ(s.count, 7);
    EXPECT_FLOAT_EQ(s.speed, 2.5f);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.mode, Mode::Slow);
    EXPECT_EQ(s.size, (Vector2{10, 20}));
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(s.tint.a, 128.0f / 255.0f);
    EXPECT_EQ(s.sequence, (std::vector<int>{7, 2, 3}));
    EXPECT_EQ(s.names.at("a"), "b");
    ASSERT_EQ(s.entries.size(), 1u);
    EXPECT_EQ(s.entries[0].count, 2);
    ASSERT_TRUE(s.other);
    EXPECT_FALSE(s.other->activeSelf());
    ASSERT_TRUE(s.target);
    // Climbs from the component to its object "Targets" and on to the parent, which the file names
    // by the id "root".
    EXPECT_EQ(s.target->gameObject().parent()->name(), "Root");

    // The three entries run in the order written. The last one activates Hidden, which was
    // inactive until now.
    s.onClick.Invoke();
    s.onValue.Invoke(0.5f);
    EXPECT_EQ(s.target->calls, (std::vector<std::string>{"Ping", "Say hi", "Scale 5"}));
    EXPECT_TRUE(s.other->activeSelf());
}

TEST_F(SceneFile, BadContentFailsWithOneErrorNamingWhere) {
    struct Case {
        const char* scene;
        const char* expected;
    };
    // Each scene holds one fault, and the expected text is only a fragment of the message. Faults
    // inside a list are named by position from 0, so the "x" in [1, "x"] is 'sequence[1]'. Two
    // objects named A clash because the name serves as the id when none is given.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "object 'A', component 'Nope': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"count": "seven"}}]}]})",
         "object 'A', component 'Settings', field 'count': expected an integer"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"other": "Missing"}}]}]})",
         "field 'other': no object with id 'Missing'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"target": "A"}}]}]})",
         "field 'target': object 'A' has no component of the field's type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"sequence": [1, "x"]}}]}]})",
         "field 'sequence[1]': expected an integer"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"mode": "Medium"}}]}]})",
         "unknown enum value 'Medium'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"speedy": 1}}]}]})",
         "field 'speedy': no such field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"onClick": [{"target": "A", "component": "Target", "method": "Ping"}]}}]}]})",
         "object 'A' has no Target to call"},
        {R"({"objects": [{"name": "A"}, {"name": "A"}]})", "duplicate object id 'A'"},
        {R"({"objects": [{"name": "A", "parent": "B"}]})", "no object with id 'B'"},
        {R"({"objects": [{"name": "A", )", "not valid JSON"},
        {R"([1, 2])", "expected {\"objects\": [...]}"},
    };
    for (const auto& c : cases) {
        std::string error = LoadError(c.scene);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The message has to name the file as well as the place inside it.
        EXPECT_NE(error.find("test.scene.json"), std::string::npos) << error;
    }
}

TEST_F(SceneFile, MissingFileFailsCleanly) {
    LogCapture capture;
    // No error string is passed, so the cause has to show in the log.
    EXPECT_FALSE(SceneManager::LoadSceneFile((dir / "none.scene.json").string()));
    EXPECT_TRUE(capture.Contains("cannot read the file"));
}

TEST_F(SceneFile, LoadSceneByNameReplacesTheSceneAtTheEndOfTheFrame) {
    SceneManager::SetSceneFolder(dir.string());
    // The name given to LoadScene is looked up in the scene folder with ".scene.json" added.
    std::ofstream((dir / "Second.scene.json").string()) << R"({"objects": [{"name": "Fresh"}]})";
    auto* old = GameObject::Create("Old");
    auto* kept = GameObject::Create("Kept");
    DontDestroyOnLoad(kept);
    // A Ref turns false once its object is destroyed, whereas the raw pointer would be left
    // dangling.
    Ref<GameObject> oldRef(old);
    SceneManager::LoadScene("Second");
    // LoadScene only asks for the change; the old object lives until the frame below has run.
    EXPECT_TRUE(oldRef);
    runtime.Step(0.1);
    EXPECT_FALSE(oldRef);
    EXPECT_NE(GameObject::Find("Fresh"), nullptr);
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Second");
}

}  // namespace
