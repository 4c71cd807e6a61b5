/*
 * Steps an engine frame by frame and checks the order of component hooks, destruction at once and
 * at the end of a frame, copying, scene changes, sibling order and fixed steps. Small components
 * write tagged lines to one shared journal or count their calls, and the tests compare those with
 * exact sequences. The journal outlives a test, so the fixture empties it first and tests clear it
 * again between phases. Adding, activating and reparenting run their hooks inside the call, while
 * Start, Update, queued destruction and scene loads wait for a Step, so where each Step stands
 * among the checks matters.
 */
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// One list for all components, so the order between different objects can be checked as well as
// the order within one.
std::vector<std::string> journal;

class Recorder : public Component {
    TUMBRA_COMPONENT(Recorder)
public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    void Awake() override { journal.push_back(tag_ + ".Awake"); }
    void OnEnable() override { journal.push_back(tag_ + ".OnEnable"); }
    void Start() override { journal.push_back(tag_ + ".Start"); }
    // Counted rather than journalled, so stepping frames leaves only lifecycle hooks in the
    // journal and journal.back() still names the latest of them.
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDisable() override { journal.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag_ + ".OnDestroy"); }
    int updates = 0;
    int fixedUpdates = 0;
    Ref<Recorder> buddy;
    GameObject* buddyObject = nullptr;
    // Hands both kinds of reference, the Ref and the raw pointer, to the map of a copy. One that
    // points inside the copied hierarchy is redirected to its counterpart; one that points
    // elsewhere keeps its target.
    void RemapReferences(const CloneMap& m) override {
        m.Apply(buddy);
        m.Apply(buddyObject);
    }

private:
    std::string tag_;
};

// Waits until its component's object is destroyed, then reads another object's name.
Task<void> NameAfterDestruction(Component& owner, Transform* other, std::string& seen) {
    // Ten seconds is far longer than the two frames the test steps, so the wait ends through the
    // owner's token. The exception is swallowed here so that the read below still runs, in the
    // middle of the destruction.
    try {
        co_await WaitSeconds(10, owner.GetCancellationTokenOnDestroy());
    } catch (const OperationCanceled&) {
    }
    // Both other and seen are used after the owner has begun to go: the object behind the pointer
    // must still stand, and the string must outlive the routine.
    seen = other->gameObject().name();
}

} // namespace

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared after the base set-up, so no line written up to this point can reach a test's
        // exact comparison.
        journal.clear();
    }
};

TEST_F(SceneTest, HooksRunInOrderAndStartPrecedesFirstUpdate) {
    auto& go = GameObject::Create("a");
    auto& r = go.AddComponent<Recorder>("a");
    // Both hooks have run before AddComponent returns, with no frame stepped; Start has not.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    EXPECT_EQ(r.updates, 0);
    eng().Step();
    EXPECT_EQ(journal.back(), "a.Start");
    // Start and the first Update fall in the same frame, so a component does not lose a frame to
    // starting.
    EXPECT_EQ(r.updates, 1);
    eng().Step();
    EXPECT_EQ(r.updates, 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.Start"), 1);
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivationAndChildrenFollowParent) {
    auto& parent = GameObject::Create("p");
    // Switched off before the child exists: the child's own flag is on, yet the recorder is added
    // to an object that is inactive through its parent.
    parent.SetActive(false);
    auto& child = GameObject::Create("c", &parent.transform());
    auto& r = child.AddComponent<Recorder>("c");
    EXPECT_TRUE(journal.empty()) << "no hook may run on an object that is inactive in the hierarchy";
    eng().Step();
    EXPECT_EQ(r.updates, 0);

    parent.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(journal.back(), "c.OnDisable");
    // The child's own flag is untouched by its parent; the hierarchy answer combines the two. That
    // kept flag is what lets children come back with their parent.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    // A disabled component still wakes on activation but is not enabled.
    journal.clear();
    auto& other = GameObject::Create("o");
    other.SetActive(false);
    auto& r2 = other.AddComponent<Recorder>("o");
    // Disabled before the object first wakes, so activation has to tell waking, which depends on
    // the object, from enabling, which also depends on the component.
    r2.SetEnabled(false);
    other.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.Awake"}));
}

TEST_F(SceneTest, ReparentingUnderInactiveParentDisables) {
    auto& off = GameObject::Create("off");
    off.SetActive(false);
    auto& go = GameObject::Create("go");
    go.AddComponent<Recorder>("go");
    journal.clear();
    // The object's own active flag stays on throughout. Only its place in the hierarchy changes,
    // so the hook runs inside SetParent, and leaving the inactive parent enables the component
    // again without another SetActive.
    go.transform().SetParent(&off.transform());
    EXPECT_EQ(journal, (std::vector<std::string>{"go.OnDisable"}));
    go.transform().SetParent(nullptr);
    EXPECT_EQ(journal.back(), "go.OnEnable");
}

TEST_F(SceneTest, DestructionIsDeferredToEndOfFrameAndRefsReadEmpty) {
    auto& go = GameObject::Create("doomed");
    auto& child = GameObject::Create("kid", &go.transform());
    auto& r = go.AddComponent<Recorder>("d");
    Ref<Recorder> ref(&r);
    Ref<GameObject> childRef(&child);
    // Only queues the object: its memory and its refs hold until the Step below reaches the end of
    // the frame.
    Destroy(&go);
    EXPECT_TRUE(ref) << "still alive until the end of the frame";
    eng().Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(journal.back(), "d.OnDestroy");
    EXPECT_EQ(SceneManager::Instance().ObjectCount(), 0u);
}

// A routine whose wait ends with its object's destruction goes on running at once; its object's
// children must still stand then.
TEST_F(SceneTest, ARoutineEndedByItsObjectsDestructionStillFindsItsChildren) {
    auto& go = GameObject::Create("parent");
    auto& child = GameObject::Create("kid", &go.transform());
    auto& r = go.AddComponent<Recorder>("p");
    Transform* kid = &child.transform();
    std::string seen;
    // The routine gets as far as its wait in the next Step. The destruction in the Step after that
    // cancels the token, and the routine then reads the child's name through a raw pointer; were
    // the children freed first, that pointer would dangle.
    r.StartRoutine([&r, kid, &seen] { return NameAfterDestruction(r, kid, seen); });
    eng().Step();
    Destroy(&go);
    eng().Step();
    EXPECT_EQ(seen, "kid");
}

TEST_F(SceneTest, InstantiateCopiesHierarchyAndRemapsInnerReferences) {
    auto& outside = GameObject::Create("outside");
    auto& root = GameObject::Create("root");
    root.SetTag("Player");
    root.transform().SetLocalPosition({1, 2, 0});
    auto& child = GameObject::Create("child", &root.transform());
    auto& rc = child.AddComponent<Recorder>("child");
    auto& rr = root.AddComponent<Recorder>("root");
    rr.buddy = Ref<Recorder>(&rc);
    // One reference of each kind: buddy points at a child inside the copied hierarchy, buddyObject
    // at an object outside it.
    rr.buddyObject = &outside;

    GameObject& copy = Instantiate(root);
    EXPECT_EQ(copy.name(), "root(Clone)");
    EXPECT_EQ(copy.tag(), "Player");
    EXPECT_EQ(copy.transform().localPosition(), (Vec3{1, 2, 0}));
    ASSERT_EQ(copy.transform().childCount(), 1);
    auto* copiedChild = copy.transform().GetChild(0)->gameObject().GetComponent<Recorder>();
    auto* copiedRoot = copy.GetComponent<Recorder>();
    ASSERT_TRUE(copiedChild && copiedRoot);
    EXPECT_EQ(copiedRoot->buddy.Get(), copiedChild) << "a reference inside the copy points at the copy";
    EXPECT_EQ(copiedRoot->buddyObject, &outside) << "a reference outside the copy is kept";
    EXPECT_NE(copiedRoot, &rr);
}

TEST_F(SceneTest, FindHonoursActivityAndScenesSurviveOnlyWhenPersistent) {
    auto& a = GameObject::Create("a");
    a.AddComponent<Recorder>("a");
    a.SetActive(false);
    EXPECT_EQ(SceneManager::Instance().FindObjectOfType<Recorder>(), nullptr);
    // The argument true includes inactive objects; the default search passes over them.
    EXPECT_NE(SceneManager::Instance().FindObjectOfType<Recorder>(true), nullptr);

    auto& keep = GameObject::Create("keep");
    keep.AddComponent<Recorder>("keep");
    DontDestroyOnLoad(keep);
    int built = 0;
    SceneManager::Instance().RegisterScene("Next", [&](Scene& s) {
        ++built;
        EXPECT_EQ(s.name(), "Next");
        GameObject::Create("fresh");
    });
    auto op = SceneManager::Instance().LoadSceneAsync("Next");
    // The load is only requested here; the scene is built, and the operation marked done, during
    // the next Step.
    EXPECT_FALSE(op->isDone);
    eng().Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(SceneManager::Instance().ActiveScene()->name(), "Next");
    // Searching inactive objects too proves that "a" is gone and not merely hidden. The new
    // scene's "fresh" carries no Recorder, so the one left must be the persistent one.
    auto all = SceneManager::Instance().FindObjectsOfType<Recorder>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->gameObject().name(), "keep");
    EXPECT_NE(SceneManager::Instance().FindGameObject("fresh"), nullptr);
}

TEST_F(SceneTest, SiblingOrderAndWorldTransforms) {
    auto& parent = GameObject::Create("p");
    auto& a = GameObject::Create("a", &parent.transform());
    auto& b = GameObject::Create("b", &parent.transform());
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
    b.transform().SetAsFirstSibling();
    EXPECT_EQ(parent.transform().GetChild(0), &b.transform());
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);

    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 0, 90});
    parent.transform().SetLocalScale({2, 2, 1});
    a.transform().SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees
    // about z to (0, 2, 0), and moves by 10 to (10, 2, 0).
    Vec3 p = a.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    // Setting a world position has to undo the parent's transform: (0, 0, 0) less the offset is
    // (-10, 0, 0), turned back it is (0, 10, 0), and halved it gives a local (0, 5, 0).
    a.transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(a.transform().position().x, 0, 1e-4);
    EXPECT_NEAR(a.transform().position().y, 0, 1e-4);
    EXPECT_EQ(parent.transform().Find("a"), &a.transform());
}

TEST_F(SceneTest, RootOrderHoldsWhileRootsAreDestroyedAndMoved) {
    auto& scene = *SceneManager::Instance().ActiveScene();
    std::vector<GameObject*> roots;
    for (const char* name : {"r0", "r1", "r2", "r3", "r4"})
        roots.push_back(&GameObject::Create(name));
    // Asks the scene afresh on each call, so every check sees the current order. Each name is
    // followed by a space, hence the one at the end of the expected strings.
    auto names = [&] {
        std::string out;
        for (GameObject* go : scene.GetRootGameObjects())
            out += go->name() + " ";
        return out;
    };
    // Within the frame (emptied places not yet closed up) and after it, the same answers.
    DestroyImmediate(roots[1]);
    EXPECT_EQ(names(), "r0 r2 r3 r4 ");
    // The index counts living roots: r0 and r2 stand before r3, so it is 2 although r3 was created
    // fourth.
    EXPECT_EQ(roots[3]->transform().GetSiblingIndex(), 2);
    DestroyImmediate(roots[0]);
    // Reordering while two destroyed roots have just left their places: r4 must pass r2 and r3 and
    // leave those two in order.
    roots[4]->transform().SetAsFirstSibling();
    EXPECT_EQ(names(), "r4 r2 r3 ");
    Destroy(roots[2]);
    eng().Step();
    EXPECT_EQ(names(), "r4 r3 ");
    EXPECT_EQ(roots[3]->transform().GetSiblingIndex(), 1);
    auto& late = GameObject::Create("r5");
    // A new root joins at the end, index 2; moving it to 1 pushes r3 back by one.
    late.transform().SetSiblingIndex(1);
    EXPECT_EQ(names(), "r4 r5 r3 ");
}

TEST_F(SceneTest, FixedStepsFollowTheAccumulator) {
    auto& go = GameObject::Create("f");
    auto& r = go.AddComponent<Recorder>("f");
    // Gets Start out of the way; the checks below compare differences from a fresh count, so steps
    // made here do not matter.
    eng().Step(); // Start
    int before = r.fixedUpdates;
    eng().StepSeconds(1.0);
    EXPECT_EQ(r.fixedUpdates - before, 60) << "one physics step a tick";
    Time::SetFixedDeltaTime(0.02f);
    before = r.fixedUpdates;
    eng().StepSeconds(1.0);
    // A tick of 1/60 s is shorter than 0.02 s, so some ticks make no step: from empty, the first
    // tick leaves about 0.0167 waiting, and the second brings it to 0.0333, which pays for one
    // step and leaves 0.0133. The remainder carried in or out can shift the total by one.
    EXPECT_NEAR(r.fixedUpdates - before, 50, 1) << "0.02 s steps over one second";
    Time::SetTimeScale(0);
    before = r.fixedUpdates;
    eng().StepFrames(30);
    EXPECT_EQ(r.fixedUpdates, before) << "no physics steps while the time scale is 0";
}

namespace {
// Destroys itself inside AddComponent, before that call returns. The test therefore ignores the
// returned reference and asks the object with GetComponent.
class SelfDestroyer : public Component {
public:
    void Awake() override { DestroyImmediate(this); }
};
class SiblingKiller : public Component {
public:
    Ref<Component> victim;
    void OnDisable() override {
        // Runs while the object is disabling its components, so a sibling disappears in the middle
        // of that pass. The Ref reads empty afterwards, which keeps a later OnDisable from
        // destroying the victim twice.
        if (victim) DestroyImmediate(victim.Get());
    }
};
} // namespace

TEST_F(SceneTest, HooksThatDestroyComponentsDoNotTouchFreedMemory) {
    auto& go = GameObject::Create("host");
    go.AddComponent<SelfDestroyer>();
    EXPECT_EQ(go.GetComponent<SelfDestroyer>(), nullptr);

    auto& killer = go.AddComponent<SiblingKiller>();
    auto& victim = go.AddComponent<Recorder>("victim");
    killer.victim = Ref<Component>(&victim);
    Ref<Recorder> ref(&victim);
    go.SetActive(false);
    EXPECT_FALSE(ref);
    // Activation and a whole frame go over the object's components again, and must not meet the
    // destroyed victim there.
    go.SetActive(true);
    eng().Step();
}

TEST_F(SceneTest, AChildTakenOffAPersistentParentStaysInThePersistentScene) {
    SceneManager::Instance().RegisterScene("Next", [](Scene&) {});
    auto& keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    auto& child = GameObject::Create("child", &keeper.transform());
    Ref<GameObject> ref(&child);
    // Without a parent the child becomes a root, and it must become one in the scene it already
    // belongs to, not in the active scene that the load is about to close.
    child.transform().SetParent(nullptr);
    EXPECT_EQ(child.scene(), &SceneManager::Instance().PersistentScene());
    SceneManager::Instance().LoadScene("Next");
    eng().Step();
    EXPECT_TRUE(ref) << "the object was never moved out of the surviving scene";
}

namespace {
// Does what a hook at a scene's close may do: take another object down at once, or leave one behind.
class Farewell : public Component {
public:
    GameObject* takesAlong = nullptr;
    bool leavesOne = false;
    bool destroysOwnObject = false;
    // Points at a counter in the test, which can still be read once the component is gone.
    int* destroyed = nullptr;
    void OnDestroy() override {
        // Counted before anything is destroyed, so a second, nested run of this hook would show as
        // a higher count.
        if (destroyed) ++*destroyed;
        if (takesAlong) DestroyImmediate(takesAlong);
        if (leavesOne) GameObject::Create("left behind");
        if (destroysOwnObject) DestroyImmediate(&gameObject());
    }
};
} // namespace

TEST_F(SceneTest, ClosingASceneSurvivesHooksThatDestroyOrCreateObjects) {
    SceneManager::Instance().RegisterScene("Next", [](Scene&) {});
    auto& first = GameObject::Create("first");
    auto& second = GameObject::Create("second");
    // Destructions nest here: the hook of first destroys second, whose own hook creates a new
    // object, all while the scene is being closed. The close has to cope with its objects both
    // vanishing and being added.
    first.AddComponent<Farewell>().takesAlong = &second;
    second.AddComponent<Farewell>().leavesOne = true;
    SceneManager::Instance().LoadScene("Next");
    eng().Step();
    EXPECT_EQ(SceneManager::Instance().FindGameObject("left behind"), nullptr)
        << "an object made while its scene closed goes with the scene";
    EXPECT_EQ(SceneManager::Instance().ObjectCount(), 0u);
}

TEST_F(SceneTest, AnObjectDestroyedFromItsOwnDestroyHookGoesOnce) {
    int destroyed = 0;
    auto& go = GameObject::Create("self");
    auto& f = go.AddComponent<Farewell>();
    f.destroyed = &destroyed;
    f.destroysOwnObject = true;
    Ref<GameObject> ref(&go);
    // At the end of the frame the hook asks for the immediate destruction of the very object being
    // destroyed; that inner request must not run the hook again.
    Destroy(&go);
    eng().Step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ref);

    // The same from a component destroyed on its own.
    auto& other = GameObject::Create("other");
    auto& g = other.AddComponent<Farewell>();
    g.destroyed = &destroyed;
    g.destroysOwnObject = true;
    Ref<GameObject> otherRef(&other);
    // Only the component is destroyed, but its hook takes the host with it. The host's teardown
    // meets a component already on its way out and must pass over it, so the count goes from 1 to
    // 2, not 3. No Step is needed.
    DestroyImmediate(&g);
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(otherRef);
}

TEST_F(SceneTest, AnObjectCanBeCopiedIntoItsOwnHierarchy) {
    auto& original = GameObject::Create("row");
    auto& cell = GameObject::Create("cell", &original.transform());
    // The copy becomes a child of the object being copied. If it were counted among the children
    // to copy, it would contain itself, so it must hold the cell alone while the original ends
    // with two children.
    auto& copy = Instantiate(original, &original.transform());
    EXPECT_EQ(original.transform().childCount(), 2);
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_EQ(copy.transform().GetChild(0)->gameObject().name(), "cell");

    auto& deeper = Instantiate(original, &cell.transform());
    EXPECT_EQ(deeper.transform().childCount(), 2) << "the cell and the first copy, not the copy being made";
    EXPECT_EQ(cell.transform().childCount(), 1);
}

namespace {

// Writes its tag on every Update; LateUpdate is left to the base, which the walk then drops.
class Ticker : public Component {
    TUMBRA_COMPONENT(Ticker)
public:
    explicit Ticker(std::string tag = "t") : tag_(std::move(tag)) {}
    void Start() override { journal.push_back(tag_ + ".Start"); }
    void Update() override {
        journal.push_back(tag_);
        // The pointer is emptied before Destroy is called, so the request is made once and later
        // frames do not touch a component that is gone.
        if (victim) Destroy(std::exchange(victim, nullptr));
    }
    Component* victim = nullptr;

private:
    std::string tag_;
};

} // namespace

// The frame walk keeps its own lists of who runs each hook; pooled objects that wake later, a
// component disabled before its first frame and one destroyed mid-walk must all keep the rules.
TEST_F(SceneTest, FrameWalkKeepsAddOrderAcrossPoolingDisablingAndDestruction) {
    auto& pooled = GameObject::Create("pooled");
    pooled.SetActive(false);
    // Added first but on an inactive object, so it wakes after the others while keeping the
    // earliest place in the add order.
    pooled.AddComponent<Ticker>("p");
    auto& a = GameObject::Create("a").AddComponent<Ticker>("a");
    auto& late = GameObject::Create("late").AddComponent<Ticker>("l");
    late.SetEnabled(false);
    auto& b = GameObject::Create("b").AddComponent<Ticker>("b");
    eng().Step();
    // All Starts of a frame come before its first Update. Neither the pooled nor the disabled
    // ticker appears.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start", "a", "b"}));

    // Woken and enabled later, both start once and then update in the order they were added.
    journal.clear();
    late.SetEnabled(true);
    pooled.SetActive(true);
    eng().Step();
    // The two orders differ: Start follows the order of enabling, l before p, while Update follows
    // the order of adding, p, a, l, b.
    EXPECT_EQ(journal, (std::vector<std::string>{"l.Start", "p.Start", "p", "a", "l", "b"}));

    // Disabled and enabled again, a started component does not start a second time.
    journal.clear();
    late.SetEnabled(false);
    eng().Step();
    late.SetEnabled(true);
    eng().Step();
    // Two frames in one list: p, a, b with l disabled, then p, a, l, b with l back in its old
    // place and no second l.Start.
    EXPECT_EQ(journal, (std::vector<std::string>{"p", "a", "b", "p", "a", "l", "b"}));

    // Destroyed by an earlier component in the same walk: no Update after that.
    journal.clear();
    a.victim = &b;
    eng().Step();
    eng().Step();
    // Destroy frees b at the end of the frame, yet b already misses its Update in the frame where
    // a asked for it. Both frames therefore read p, a, l.
    EXPECT_EQ(journal, (std::vector<std::string>{"p", "a", "l", "p", "a", "l"}));

    // A copy of a pooled object starts and updates like its original.
    journal.clear();
    Instantiate(pooled);
    eng().Step();
    // The copy carries the tag "p" too. The single p.Start is its own, as the original started
    // long ago, and its Update comes last because it was added last.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Start", "p", "a", "l", "p"}));
}
