/*
 * Checks how the two singleton bases find, hold, create and release one component per type.
 * Instance searches the scene when nothing is held and keeps what it finds; a destroyed component
 * clears the held pointer once runtime.Step ends the frame. The static flags change this:
 * selfInstantiate creates a missing instance, doNotDestroy marks the created object to survive
 * scene loads, and verbose logs the steps. These statics outlive a test, so the fixture resets
 * them before and after each one.
 */
#include <gtest/gtest.h>

#include "Assets/_Content/__Scripts/Singleton.h"
#include "Assets/_Content/__Scripts/SingletonSerialized.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

using namespace com::Brackenlow::Snortlock;
using engine::GameObject;

namespace {

// One type per base, so both Singleton and SingletonSerialized are exercised.
class Manager : public Singleton<Manager> {};
class Controller : public SingletonSerialized<Controller> {};

constexpr const char* kDuplicates =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the scene "
    "might fix it.";

template <class T>
void ResetStatics() {
    T::instance = nullptr;
    T::doNotDestroy = false;
    T::selfInstantiate = false;
    T::verbose = false;
    // Left true by the kept-instance test, this would make later lookups of the same type return
    // null.
    T::applicationIsQuitting = false;
}

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatics<Manager>();
        ResetStatics<Controller>();
    }
    // Runs before the runtime member is destroyed, so no static still points at a component when
    // the scene goes away.
    void TearDown() override {
        ResetStatics<Manager>();
        ResetStatics<Controller>();
    }

    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    engine::LogCapture log;
};

TEST_F(SingletonTest, InstanceIsTheComponentInTheSceneOrNone) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_FALSE(Manager::IsInstantiated());
    auto* manager = GameObject::Create("Managers")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), manager);
    EXPECT_TRUE(Manager::IsInstantiated());
    EXPECT_EQ(Controller::Instance(), nullptr) << "each type has its own instance";
    EXPECT_TRUE(log.Lines().empty()) << "not verbose: no lookup lines";
}

TEST_F(SingletonTest, InactiveObjectsAreNotSearched) {
    auto* object = GameObject::Create("Hidden");
    object->AddComponent<Controller>();
    object->SetActive(false);
    EXPECT_EQ(Controller::Instance(), nullptr);
    // The earlier null result was not remembered: the next call searches again and now finds the
    // component.
    object->SetActive(true);
    EXPECT_NE(Controller::Instance(), nullptr);
}

TEST_F(SingletonTest, DuplicatesAreReportedAndTheFirstCreatedWins) {
    auto* first = GameObject::Create("First")->AddComponent<Controller>();
    GameObject::Create("Second")->AddComponent<Controller>();
    // This first lookup sees both components, logs the error once and holds the one created first.
    EXPECT_EQ(Controller::Instance(), first);
    EXPECT_EQ(log.Count(kDuplicates), 1);
    EXPECT_EQ(Controller::Instance(), first);
    EXPECT_EQ(log.Count(kDuplicates), 1) << "a held instance needs no new search";
}

TEST_F(SingletonTest, DestroyingAComponentOfTheTypeClearsTheInstance) {
    auto* first = GameObject::Create("First")->AddComponent<Manager>();
    auto* second = GameObject::Create("Second")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    engine::Destroy(&first->gameObject());
    EXPECT_EQ(Manager::Instance(), first) << "destruction waits for the end of the frame";
    runtime.Step(0.1);
    EXPECT_FALSE(Manager::IsInstantiated());
    // With nothing held, the lookup searches again and finds the only component left.
    EXPECT_EQ(Manager::Instance(), second);

    // The hook runs for any component of the type, not only the instance.
    auto* third = GameObject::Create("Third")->AddComponent<Manager>();
    engine::Destroy(third);
    runtime.Step(0.1);
    // Second was held and is still alive, yet destroying Third cleared the pointer. The next call
    // finds Second by a new search.
    EXPECT_FALSE(Manager::IsInstantiated());
    EXPECT_EQ(Manager::Instance(), second);

    engine::Destroy(second);
    runtime.Step(0.1);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SingletonTest, VerboseLookupLogsItsSteps) {
    Manager::verbose = true;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("[Singleton] set to not self instantiate and does not exist yet"));
    auto* manager = GameObject::Create("Audio Root")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), manager);
    EXPECT_TRUE(log.Contains("[Singleton] Using instance already created: Audio Root"));
    engine::Destroy(manager);
    runtime.Step(0.1);
    EXPECT_TRUE(log.Contains("[Singleton] destroying singleton: Audio Root"));
}

TEST_F(SingletonTest, SelfInstantiationCreatesANamedObject) {
    Manager::selfInstantiate = true;
    Manager::verbose = true;
    Manager* made = Manager::Instance();
    ASSERT_NE(made, nullptr);
    // The object is named after the type plus " Singleton". doNotDestroy is still false from the
    // reset, hence the False in the message below.
    EXPECT_EQ(made->gameObject().name(), "Manager Singleton");
    EXPECT_FALSE(made->gameObject().dontDestroyOnLoad());
    EXPECT_TRUE(log.Contains("[Singleton] An instance of Manager is needed in the scene, so 'Manager Singleton' was "
                             "created with DontDestroyOnLoad set to False"));
    EXPECT_EQ(Manager::Instance(), made);
}

// With doNotDestroy set, losing the instance is taken as the application quitting, and that state
// blocks any new instance.
TEST_F(SingletonTest, KeptInstanceDestroyedMeansTheAppIsQuitting) {
    Controller::selfInstantiate = true;
    Controller::doNotDestroy = true;
    Controller::verbose = true;
    Controller* made = Controller::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->gameObject().dontDestroyOnLoad());
    EXPECT_TRUE(log.Contains("was created with DontDestroyOnLoad set to True"));
    engine::Destroy(made);
    runtime.Step(0.1);
    // selfInstantiate is still true, so without the quitting state this call would create a second
    // object.
    EXPECT_EQ(Controller::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(
        "[Singleton] Instance 'Controller' already destroyed on application quit. Won't create again - returning null."));
    // The refusal is the last line logged, and it is a warning rather than an error.
    EXPECT_EQ(log.Lines().back().level, engine::LogLevel::Warning);
}

}  // namespace
