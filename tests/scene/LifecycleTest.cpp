/*
 * Pins down which hooks a component receives, and in what order, as objects are created,
 * activated, stepped and destroyed. Each test gets its own Runtime on a virtual clock, and
 * Recorder components write their hook calls, prefixed with a tag, to a shared journal. Take()
 * returns the lines gathered since the last call, so a test has to take or discard the lines of
 * one phase before checking the next.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    Journal journal;
    void SetUp() override { Recorder::journal = &journal; }
    // The pointer is static and outlives the fixture. It is cleared here because the journal,
    // declared last, is destroyed before the runtime.
    void TearDown() override { Recorder::journal = nullptr; }
    std::vector<std::string> Take() { return std::exchange(journal.lines, {}); }
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, CallsHooksInOrderOverAFrame) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent when the object is active; Start waits for the
    // next step.
    EXPECT_EQ(Take(), (Lines{"r.Awake", "r.OnEnable"}));
    runtime.Step(0.1);
    EXPECT_EQ(Take(), (Lines{"r.Start", "r.Update", "r.LateUpdate"}));
    runtime.Step(0.1);
    EXPECT_EQ(Take(), (Lines{"r.Update", "r.LateUpdate"}));
    runtime.SetFocus(false);
    EXPECT_EQ(Take(), (Lines{"r.Unfocus"}));
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    auto* parent = GameObject::Create("P");
    // The child itself is never deactivated. An inactive parent is enough to hold back its hooks,
    // even across a step.
    parent->SetActive(false);
    auto* child = GameObject::Create("C", parent);
    child->AddComponent<Recorder>()->tag = "c";
    runtime.Step(0.1);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"c.OnDisable"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwakeButNotUpdated) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    // Discards the hooks from creation and disabling, so that only what follows is checked.
    Take();
    runtime.Step(0.1);
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    runtime.Step(0.1);
    // Start was still pending, because the component had not been enabled during any step so far.
    EXPECT_EQ(Take(), (Lines{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<GameObject> objectRef(go);
    runtime.Step(0.1);
    Take();
    // Only marks the object. The Ref handles turn empty once it is torn down, whereas the raw
    // pointers go and r would dangle after the next step.
    Destroy(go);
    EXPECT_TRUE(ref);  // still alive until the frame ends
    runtime.Step(0.1);
    // Marked objects are skipped by the frame and torn down at its end.
    EXPECT_EQ(Take(), (Lines{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildren) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent);
    Ref<Recorder> r(child->AddComponent<Recorder>());
    Destroy(parent);
    runtime.Step(0.1);
    EXPECT_FALSE(r);
}

TEST_F(Lifecycle, FindObjectsOfTypeReturnsActiveInCreationOrder) {
    auto* a = GameObject::Create("a")->AddComponent<Recorder>();
    auto* hidden = GameObject::Create("h");
    hidden->AddComponent<Recorder>();
    hidden->SetActive(false);
    auto* b = GameObject::Create("b")->AddComponent<Recorder>();
    // Disabling a component does not hide it from the search, while deactivating its object does.
    b->SetEnabled(false);
    EXPECT_EQ(runtime.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{a, b}));
    // A marked object drops out of the search at once, without waiting for a step.
    Destroy(&a->gameObject());
    EXPECT_EQ(runtime.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{b}));
}

TEST_F(Lifecycle, SceneUnloadKeepsObjectsMarkedToSurvive) {
    auto* kept = GameObject::Create("kept");
    DontDestroyOnLoad(kept);
    GameObject::Create("gone");
    // Unloading removes the objects immediately: no step is needed before Find stops returning
    // them.
    runtime.UnloadSceneObjects();
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_EQ(GameObject::Find("gone"), nullptr);
}

}  // namespace

namespace {
// The child is due for destruction both by its own mark and through its parent, and its component
// is marked as well. The teardown has to cope with meeting the same object more than once.
TEST_F(Lifecycle, DestroyingChildAndParentInOneFrameIsSafe) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent);
    auto* comp = child->AddComponent<Recorder>();
    Destroy(comp);
    Destroy(parent);
    Destroy(child);
    runtime.Step(0.1);
    EXPECT_EQ(GameObject::Find("P"), nullptr);
    EXPECT_EQ(GameObject::Find("C"), nullptr);
}
}  // namespace
