/*
 * Drives the event bus and compares a shared journal of who was called, and in what order, with
 * the expected one. The first tests register plain callbacks and hold the returned subscriptions,
 * whose end takes the callbacks off again. The next ones use components that fill a table of
 * handlers and register it when they awake, so the bus must exist before such a component becomes
 * active. The last suite destroys or adds listeners while a delivery is running, then posts again
 * to see what is left registered.
 */
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/EventListener.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/scene/GameObject.h"
#include "tests/core/SpineFixture.h"

using Korvel::EventPayload;
using Korvel::GlobalEventManager;
using Korvel::OnEvent;
using Korvel::Subscription;
using Korvel::Tumbra::DeadPlayerData;
using Korvel::Tumbra::EventType;

namespace {

// Writes what it receives into a shared journal, so tests see the order across listeners.
struct Recorder {
    std::string name;
    // Not owned; several recorders write to the same vector, and that is what makes their order
    // visible.
    std::vector<std::string>* journal;
    // Optional reaction, run after the entry is written, so whatever it posts shows up later in
    // the journal.
    std::function<void(EventType)> onReceive;
    void Receive(EventType e, engine::Component*, EventPayload p) {
        // An entry is the name, the number of the event type and, for a DeadPlayerData payload,
        // the id: "b:3:id7". With another payload or none, As gives null and the id is left out.
        std::string entry = name + ":" + std::to_string(static_cast<int>(e));
        if (const DeadPlayerData* d = p.As<DeadPlayerData>()) entry += ":id" + std::to_string(d->id);
        journal->push_back(entry);
        if (onReceive) onReceive(e);
    }
};

class EventBusTest : public SpineTest {
protected:
    // The base set-up runs first, as the bus is itself a component on a new game object. It has
    // that object to itself, so a test can destroy the bus alone.
    void SetUp() override {
        SpineTest::SetUp();
        bus = &engine::GameObject::Create("Bus").AddComponent<GlobalEventManager>();
    }
    // Keeps a reference to the recorder. A hook set after registration is therefore still used,
    // but nothing may be posted once the recorder has gone out of scope, even though entries in
    // kept live on until the fixture ends.
    static OnEvent Listen(Recorder& r) {
        return [&r](EventType e, engine::Component* s, EventPayload p) { r.Receive(e, s, p); };
    }
    // Keeps a registration for the whole test.
    void Keep(Subscription s) { kept.push_back(std::move(s)); }
    // Belongs to its game object; the pointer must not be used after a test has destroyed that
    // object.
    GlobalEventManager* bus = nullptr;
    std::vector<std::string> journal;
    // A subscription that ends takes its listener off, so one that is not stored would be over
    // before the first post.
    std::vector<Subscription> kept;
};

// b is registered before a and must be called first, so the order comes from registration and not
// from names. The listener that a has for GameOver must stay silent: with it the journal would
// hold a third entry.
TEST_F(EventBusTest, DeliversInRegistrationOrderWithThePayload) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}};
    Keep(bus->AddListener(EventType::DeadPlayer, Listen(b)));
    Keep(bus->AddListener(EventType::DeadPlayer, Listen(a)));
    Keep(bus->AddListener(EventType::GameOver, Listen(a)));
    bus->PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{7});
    EXPECT_EQ(journal, (std::vector<std::string>{"b:3:id7", "a:3:id7"}));
}

TEST_F(EventBusTest, PostingATypeNobodyRegisteredDoesNothing) {
    Recorder a{"a", &journal, {}};
    Keep(bus->AddListener(EventType::GameOver, Listen(a)));
    // GameOver has a listener, so the bus is not empty; only the posted type has none.
    bus->PostNotification(EventType::HidePreviousGroundDepth, nullptr, Korvel::Tumbra::DirectionType::Up);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventBusTest, ListenerAddedDuringDeliveryIsCalledInTheSameDelivery) {
    Recorder late{"late", &journal, {}};
    Recorder first{"first", &journal, {}};
    bool added = false;
    first.onReceive = [&](EventType e) {
        if (added) return;
        added = true;
        // Enough new entries to move the list's storage while it is being walked.
        for (int i = 0; i < 64; ++i)
            Keep(bus->AddListener(e, Listen(late)));
    };
    Keep(bus->AddListener(EventType::GetCoin, Listen(first)));
    bus->PostNotification(EventType::GetCoin, nullptr);
    // One entry from the first listener and 64 from those it added make 65. A walk that fixed its
    // length at the start would stop at 1, and one that held on to an iterator or reference could
    // read storage that has moved.
    ASSERT_EQ(journal.size(), 65u);
    EXPECT_EQ(journal.front(), "first:6");
    EXPECT_EQ(journal.back(), "late:6");
}

TEST_F(EventBusTest, NestedPostIsDeliveredInFullBeforeTheOuterWalkGoesOn) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}}, c{"c", &journal, {}};
    // The answer to GameOver (9) posts ResetGame (7) from inside the delivery. c hears it before
    // the inner call returns, and only then does the outer walk reach b: 9, 7, 9.
    a.onReceive = [&](EventType e) {
        if (e == EventType::GameOver) bus->PostNotification(EventType::ResetGame, nullptr);
    };
    Keep(bus->AddListener(EventType::GameOver, Listen(a)));
    Keep(bus->AddListener(EventType::GameOver, Listen(b)));
    Keep(bus->AddListener(EventType::ResetGame, Listen(c)));
    bus->PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:9", "c:7", "b:9"}));
}

TEST_F(EventBusTest, RemovingTheListDuringDeliveryEndsTheWalkSafely) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}};
    // Drops the list that is being walked, with b still waiting in it. b must not be called, and
    // the second post finds nobody. Both kept subscriptions end later, when their entries are long
    // gone, and must cope with that.
    a.onReceive = [&](EventType e) { bus->RemoveEvent(e); };
    Keep(bus->AddListener(EventType::StartGame, Listen(a)));
    Keep(bus->AddListener(EventType::StartGame, Listen(b)));
    bus->PostNotification(EventType::StartGame, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:8"}));
    bus->PostNotification(EventType::StartGame, nullptr);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(EventBusTest, ASubscriptionTakesOffExactlyTheEntriesItAdded) {
    Recorder a{"a", &journal, {}};
    // With no types to listen to nothing is registered, so the subscription counts as not
    // connected from the start.
    Subscription none = bus->AddListeners(std::span<const EventType>(), Listen(a));
    EXPECT_FALSE(none.IsConnected());
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 0u);

    // A type named twice gets the listener twice; the same listener added again is a separate entry.
    Subscription both =
        bus->AddListeners({EventType::GameOver, EventType::GameOver, EventType::StartGame}, Listen(a));
    Subscription again = bus->AddListener(EventType::GameOver, Listen(a));
    // Two entries come from the type named twice and one from the separate call. Resetting that
    // last subscription must leave the other two, even though all three call the same recorder.
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 3u);
    again.Reset();
    bus->PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:9", "a:9"}));

    // Moving keeps the registration; the moved-to object's end takes every entry off.
    {
        Subscription moved = std::move(both);
        // The source of the move has to give up its claim, or two objects would try to take off
        // the same entries.
        EXPECT_FALSE(both.IsConnected());
        EXPECT_EQ(bus->ListenerCount(EventType::StartGame), 1u);
    }
    EXPECT_EQ(bus->ListenerCount(EventType::StartGame) + bus->ListenerCount(EventType::GameOver), 0u);

    Keep(bus->AddListener(EventType::EndTutorial, Listen(a)));
    Keep(bus->AddListener(EventType::GetCoin, Listen(a)));
    bus->RemoveEvent(EventType::GetCoin);
    bus->PostNotification(EventType::GetCoin, nullptr);
    bus->RemoveAllEvent();
    bus->PostNotification(EventType::EndTutorial, nullptr);
    // Still the two entries from the GameOver post: neither GetCoin after RemoveEvent nor
    // EndTutorial after RemoveAllEvent reached the recorder.
    EXPECT_EQ(journal.size(), 2u);

    // A subscription that outlives its bus touches nothing when it ends.
    Subscription late = bus->AddListener(EventType::GameOver, Listen(a));
    engine::DestroyImmediate(&bus->gameObject());
    EXPECT_FALSE(late.IsConnected());
}

TEST_F(EventBusTest, AListenersErrorReachesThePosterAndEndsTheWalk) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}};
    Subscription first = bus->AddListener(EventType::UseItem, Listen(a));
    Keep(bus->AddListener(EventType::UseItem, Listen(b)));
    // The listener drops its own registration and then throws, so the bus has to finish the
    // removal although its walk is left by an exception. b is not reached the first time; the
    // second post finds b alone, giving "a:4", "b:4".
    a.onReceive = [&](EventType) {
        first.Reset();
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(bus->PostNotification(EventType::UseItem, nullptr), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:4"}));
    // The walk ended early, yet the entry the listener dropped is gone and the next delivery is whole.
    EXPECT_EQ(bus->ListenerCount(EventType::UseItem), 1u);
    bus->PostNotification(EventType::UseItem, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:4", "b:4"}));
}

// ---- listening components ----

struct GameOverCounter : engine::Component, Korvel::EventListener {
    // Null until a test sets it. The GameOver handler writes through it unchecked, so it has to be
    // set before GameOver is posted; the DeadPlayer handler does not need it.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    std::vector<int> deadIds;
    void AddEvents() override {
        AddEvent(EventType::GameOver, [this] { journal->push_back(name + ":GameOver"); });
        // The typed form hands over the payload already converted, so the handler runs only when a
        // DeadPlayerData was posted.
        AddEvent<DeadPlayerData>(EventType::DeadPlayer,
                                 [this](const DeadPlayerData& d) { deadIds.push_back(d.id); });
    }
    void Awake() override { RegisterEvents(); }
    // Adds to the table after Awake has registered it, to show that the bus does not pick up later
    // entries.
    void AddLate() {
        AddEvent(EventType::StartGame, [this] { journal->push_back(name + ":late"); });
    }
};

TEST_F(EventBusTest, ListeningComponentsReceiveTheirTableOnlyInRegistrationOrder) {
    auto& first = engine::GameObject::Create("Flow").AddComponent<GameOverCounter>();
    (void)first;
    // AddComponent runs Awake at once, so the fields are set through a second component added later.
    auto& go = engine::GameObject::Create("Panel");
    // While the object is inactive Awake is held back, so name and journal are in place before the
    // component registers. Registration then happens at SetActive(true), which puts the panel
    // behind the flow.
    go.SetActive(false);
    auto& second = go.AddComponent<GameOverCounter>();
    second.journal = &journal;
    second.name = "panel";
    first.journal = &journal;
    first.name = "flow";
    go.SetActive(true);

    bus->PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"flow:GameOver", "panel:GameOver"}));
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 2u);

    bus->PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{42});
    EXPECT_EQ(first.deadIds, std::vector<int>{42});

    // An entry added after registration is never delivered.
    first.AddLate();
    bus->PostNotification(EventType::StartGame, nullptr);
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(EventBusTest, APayloadOfAnotherTypeIsReportedAndSkipped) {
    auto& flow = engine::GameObject::Create("Flow").AddComponent<GameOverCounter>();
    engine::LogCapture log;
    // Neither a payload of another type nor a missing one may be handed over as a DeadPlayerData;
    // both posts have to leave the ids empty.
    bus->PostNotification(EventType::DeadPlayer, nullptr, Korvel::Tumbra::UseItemData{});
    bus->PostNotification(EventType::DeadPlayer, nullptr);
    EXPECT_TRUE(flow.deadIds.empty());
    EXPECT_TRUE(log.Contains("Event DeadPlayer carried no payload", engine::LogLevel::Error));
}

TEST_F(EventBusTest, ADestroyedListeningComponentIsNoLongerCalled) {
    // A listener bound to a component that is gone would call into freed memory on the next post.
    auto& flow = engine::GameObject::Create("Flow").AddComponent<GameOverCounter>();
    flow.journal = &journal;
    flow.name = "flow";
    auto& panelObject = engine::GameObject::Create("Panel");
    auto& panel = panelObject.AddComponent<GameOverCounter>();
    panel.journal = &journal;
    panel.name = "panel";
    engine::DestroyImmediate(&panelObject);
    bus->PostNotification(EventType::GameOver, nullptr);
    // The panel had listened to two event types, so both are posted: its entry has to be gone from
    // each list, not just from the first.
    bus->PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{1});
    EXPECT_EQ(journal, std::vector<std::string>{"flow:GameOver"});
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 1u);

    // With the bus gone first, a listener's end touches nothing.
    engine::DestroyImmediate(&bus->gameObject());
    engine::DestroyImmediate(&flow.gameObject());
}

TEST_F(EventBusTest, BothRegistriesHandOutTheSameBus) {
    // Both lookups must give the component made in SetUp, or a post through one registry would
    // miss listeners registered through the other.
    EXPECT_EQ(Korvel::Tumbra::ManagerTable::EventManager(), bus);
    EXPECT_EQ(Korvel::GlobalManagerTable::EventManager(), bus);
}

TEST_F(EventBusTest, RegisteringWithoutABusSaysSo) {
    // The bus has to go first, as adding the component to an active object runs Awake, and with it
    // the registration, at once.
    engine::DestroyImmediate(&bus->gameObject());
    engine::LogCapture log;
    engine::GameObject::Create("Flow").AddComponent<GameOverCounter>();
    EXPECT_TRUE(log.Contains("No active GlobalEventManager", engine::LogLevel::Error));
}

// ---- listeners that end during a delivery ----

// Listens to GameOver and ResetGame; the first event it hears runs its hook.
struct Listener : engine::Component, Korvel::EventListener {
    std::string name;
    std::vector<std::string>* journal = nullptr;
    // Despite its name, either event can set it off. It is taken out when run, so it fires once at
    // most.
    std::function<void()> onFirstGameOver;
    void AddEvents() override {
        // The journal is written before the hook runs, and no member is touched after it, because
        // the component may be gone by then.
        AddEvent(EventType::GameOver, [this] {
            journal->push_back(name);
            // Taken out first: the hook may destroy this component.
            if (auto hook = std::exchange(onFirstGameOver, nullptr)) hook();
        });
        AddEvent(EventType::ResetGame, [this] {
            journal->push_back(name + ":reset");
            if (auto hook = std::exchange(onFirstGameOver, nullptr)) hook();
        });
    }
    void Awake() override { RegisterEvents(); }
};

struct Cast {
    std::vector<std::string>* journal;
    // Raw pointers, not owned. Destroying a listener leaves its pointer here, so a name must not
    // be destroyed twice unless it was added again in between.
    std::map<std::string, Listener*> listeners;
    GlobalEventManager* bus;

    // The object stays inactive until the fields are set, as activating it runs Awake and
    // registers the listener. The order of Add calls is thus the order of delivery. The reference
    // lets the caller set a hook before the next post.
    Listener& Add(const std::string& name) {
        auto& go = engine::GameObject::Create(name);
        go.SetActive(false);
        auto& l = go.AddComponent<Listener>();
        l.name = name;
        l.journal = journal;
        go.SetActive(true);
        return *(listeners[name] = &l);
    }
    // Ends the component at once, inside the running delivery, instead of waiting for the next
    // engine step.
    void Destroy(const std::string& name) { engine::DestroyImmediate(&listeners.at(name)->gameObject()); }
};

struct MidDeliveryCase {
    const char* what;
    const char* actor;
    // A plain function pointer, so the lambdas in the table cannot capture; all they need reaches
    // them through Cast.
    void (*act)(Cast&);
    std::vector<std::string> first, second; // who hears the first and the second GameOver
};

void PrintTo(const MidDeliveryCase& c, std::ostream* os) {
    *os << c.what;
}

class MidDeliveryTest : public EventBusTest, public ::testing::WithParamInterface<MidDeliveryCase> {};

TEST_P(MidDeliveryTest, EveryLivingListenerHearsTheEventOnce) {
    const MidDeliveryCase& c = GetParam();
    Cast cast{&journal, {}, bus};
    for (const char* name : {"A", "B", "C"})
        cast.Add(name);
    // Only the actor gets a hook, and only after A, B and C are registered. It refers to the local
    // cast, which lives through both posts.
    cast.listeners.at(c.actor)->onFirstGameOver = [&cast, act = c.act] { act(cast); };
    bus->PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(journal, c.first);
    // Cleared so that the second comparison shows the second delivery alone. The actor's hook is
    // used up by then, so the post shows who is still registered.
    journal.clear();
    bus->PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(journal, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Bus, MidDeliveryTest,
    ::testing::Values(
        MidDeliveryCase{
            "A destroys itself", "A", [](Cast& c) { c.Destroy("A"); }, {"A", "B", "C"}, {"B", "C"}},
        MidDeliveryCase{
            "B destroys C before its turn", "B", [](Cast& c) { c.Destroy("C"); }, {"A", "B"}, {"A", "B"}},
        MidDeliveryCase{
            "C destroys A after its turn", "C", [](Cast& c) { c.Destroy("A"); }, {"A", "B", "C"}, {"B", "C"}},
        MidDeliveryCase{"A destroys itself and B",
                        "A",
                        [](Cast& c) {
                            // The rest of the act runs after A is gone, so it may use only the
                            // Cast and not the listener that started it. B, next in line, must be
                            // passed over while C still gets its turn.
                            c.Destroy("A");
                            c.Destroy("B");
                        },
                        {"A", "C"},
                        {"C"}},
        MidDeliveryCase{"A destroys itself and a new listener joins",
                        "A",
                        [](Cast& c) {
                            // One entry leaves and one joins in the same call. B must not be
                            // skipped because of the gap, and D, added last, still hears this
                            // delivery.
                            c.Destroy("A");
                            c.Add("D");
                        },
                        {"A", "B", "C", "D"},
                        {"B", "C", "D"}},
        MidDeliveryCase{"a nested delivery destroys the listener that posted it",
                        "A",
                        [](Cast& c) {
                            // D joins and, hearing the nested ResetGame, ends A and itself inside it.
                            Listener& d = c.Add("D");
                            // Runs at the nested ResetGame, while A's GameOver handler is still
                            // waiting for its post to return. Both A and D end here, so the outer
                            // walk goes on with B and C and must not call D, although D had joined
                            // that list too.
                            d.onFirstGameOver = [&c] {
                                c.Destroy("A");
                                c.Destroy("D");
                            };
                            // A, B, C and D hear this in order. A's hook is already taken, so A
                            // only writes "A:reset" and does not post again.
                            c.bus->PostNotification(EventType::ResetGame, nullptr);
                        },
                        {"A", "A:reset", "B:reset", "C:reset", "D:reset", "B", "C"},
                        {"B", "C"}}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

} // namespace
