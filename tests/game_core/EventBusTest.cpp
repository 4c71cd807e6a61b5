/*
 * Drives the event bus through registering, posting, nesting, removing and teardown, and checks
 * what arrives and in which order. Recorder is a plain object bound by hand, while GameOverCounter
 * is a component that registers its own table as it awakes. Both write into a journal of strings
 * held by the fixture, so one comparison checks order and count together. The bus has to exist
 * before a listening component awakes, so the fixture creates it ahead of each test body.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventListener.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/scene/GameObject.h"
#include "tests/game_core/SpineFixture.h"

using Korvel::EventPayload;
using Korvel::GlobalEventManager;
using Korvel::OnEvent;
using Korvel::Tumbra::DeadPlayerData;
using Korvel::Tumbra::EventType;

namespace {

// Writes what it receives into a shared journal, so tests see the order across listeners.
struct Recorder {
    std::string name;
    std::vector<std::string>* journal;
    // Called after the entry is written, so a hook that posts, removes or throws still leaves its
    // own listener's entry first. When empty, the recorder only records.
    std::function<void(EventType)> onReceive;
    // Builds name:number and adds the id only if the payload holds DeadPlayerData, so listener b
    // given DeadPlayerData{7} under DeadPlayer, whose number is 3, writes b:3:id7.
    void Receive(EventType e, engine::Component*, EventPayload p) {
        std::string entry = name + ":" + std::to_string(static_cast<int>(e));
        if (const DeadPlayerData* d = p.As<DeadPlayerData>()) entry += ":id" + std::to_string(d->id);
        journal->push_back(entry);
        if (onReceive) onReceive(e);
    }
    void Other(EventType, engine::Component*, EventPayload) { journal->push_back(name + ":other"); }
};

class EventBusTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        bus = &engine::GameObject::Create("Bus").AddComponent<GlobalEventManager>();
    }
    // Binds to the recorder's address, so the recorder has to outlive every post that can reach
    // it. Binding the same recorder again gives an equal listener, which is how the tests name the
    // entry to remove.
    OnEvent Listen(Recorder& r) { return OnEvent::Bind<&Recorder::Receive>(&r); }
    // Not owned: the component goes with its GameObject, and a test that destroys that object must
    // not use this pointer afterwards.
    GlobalEventManager* bus = nullptr;
    std::vector<std::string> journal;
};

TEST_F(EventBusTest, DeliversInRegistrationOrderWithThePayload) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}};
    // b goes in before a, so an order taken from names or from declaration would fail the
    // expectation.
    bus->AddListener(EventType::DeadPlayer, Listen(b));
    bus->AddListener(EventType::DeadPlayer, Listen(a));
    bus->AddListener(EventType::GameOver, Listen(a));
    bus->PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{7});
    EXPECT_EQ(journal, (std::vector<std::string>{"b:3:id7", "a:3:id7"}));
}

TEST_F(EventBusTest, PostingATypeNobodyRegisteredDoesNothing) {
    Recorder a{"a", &journal, {}};
    bus->AddListener(EventType::GameOver, Listen(a));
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
            bus->AddListener(e, Listen(late));
    };
    bus->AddListener(EventType::GetCoin, Listen(first));
    bus->PostNotification(EventType::GetCoin, nullptr);
    // One entry from first and 64 from late, all out of a single post: the walk has to take in
    // entries appended after it began.
    ASSERT_EQ(journal.size(), 65u);
    EXPECT_EQ(journal.front(), "first:6");
    EXPECT_EQ(journal.back(), "late:6");
}

TEST_F(EventBusTest, NestedPostIsDeliveredInFullBeforeTheOuterWalkGoesOn) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}}, c{"c", &journal, {}};
    a.onReceive = [&](EventType e) {
        // Posting from inside the handler starts a second walk while the GameOver walk still
        // stands at a.
        if (e == EventType::GameOver) bus->PostNotification(EventType::ResetGame, nullptr);
    };
    bus->AddListener(EventType::GameOver, Listen(a));
    bus->AddListener(EventType::GameOver, Listen(b));
    bus->AddListener(EventType::ResetGame, Listen(c));
    bus->PostNotification(EventType::GameOver, nullptr);
    // a writes its 9 and then posts, c's 7 is written inside that post, and only after it returns
    // does the outer walk reach b.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:9", "c:7", "b:9"}));
}

TEST_F(EventBusTest, RemovingTheListDuringDeliveryEndsTheWalkSafely) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}};
    a.onReceive = [&](EventType e) { bus->RemoveEvent(e); };
    bus->AddListener(EventType::StartGame, Listen(a));
    bus->AddListener(EventType::StartGame, Listen(b));
    bus->PostNotification(EventType::StartGame, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:8"}));
    // The list is gone for good, so a second post calls nobody and the journal keeps its one
    // entry.
    bus->PostNotification(EventType::StartGame, nullptr);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(EventBusTest, AddListenersAndRemoveListener) {
    Recorder a{"a", &journal, {}};
    bus->AddListeners(std::span<const EventType>(), Listen(a));
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 0u);

    // A type named twice gets the listener twice; RemoveListener takes one entry away.
    bus->AddListeners({EventType::GameOver, EventType::GameOver, EventType::StartGame}, Listen(a));
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 2u);
    // Two entries less one leaves one, so the post below writes a:9 once.
    bus->RemoveListener(EventType::GameOver, Listen(a));
    bus->PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:9"}));

    // Only the same method on the same object is equal.
    Recorder other{"other", &journal, {}};
    bus->RemoveListener(EventType::StartGame, Listen(other));
    bus->RemoveListener(EventType::StartGame, OnEvent::Bind<&Recorder::Other>(&a));
    EXPECT_EQ(bus->ListenerCount(EventType::StartGame), 1u);
    const EventType both[] = {EventType::StartGame, EventType::GameOver};
    // Each type holds one entry at this point, GameOver after the removal above and StartGame
    // untouched, so one removal per type empties both.
    bus->RemoveListeners(both, Listen(a));
    EXPECT_EQ(bus->ListenerCount(EventType::StartGame) + bus->ListenerCount(EventType::GameOver), 0u);

    bus->AddListener(EventType::EndTutorial, Listen(a));
    bus->RemoveAllEvent();
    bus->PostNotification(EventType::EndTutorial, nullptr);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(EventBusTest, AListenersErrorReachesThePosterAndEndsTheWalk) {
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}};
    // Throws only after Receive has written a:4, so the journal shows that a was reached and b was
    // not.
    a.onReceive = [](EventType) { throw std::runtime_error("handler failed"); };
    bus->AddListener(EventType::UseItem, Listen(a));
    bus->AddListener(EventType::UseItem, Listen(b));
    EXPECT_THROW(bus->PostNotification(EventType::UseItem, nullptr), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:4"}));
}

// ---- listening components ----

struct GameOverCounter : engine::Component, Korvel::EventListener {
    // Null until the test fills it, and the GameOver and StartGame handlers follow it unchecked,
    // so it must be set before either reaches this component.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    std::vector<int> deadIds;
    void AddEvents() override {
        AddEvent(EventType::GameOver, [this] { journal->push_back(name + ":GameOver"); });
        // The typed form passes the payload on as DeadPlayerData; a post with another payload or
        // with none does not reach the lambda.
        AddEvent<DeadPlayerData>(EventType::DeadPlayer,
                                 [this](const DeadPlayerData& d) { deadIds.push_back(d.id); });
    }
    void Awake() override { RegisterEvents(); }
    void AddLate() {
        AddEvent(EventType::StartGame, [this] { journal->push_back(name + ":late"); });
    }
};

TEST_F(EventBusTest, ListeningComponentsReceiveTheirTableOnlyInRegistrationOrder) {
    auto& first = engine::GameObject::Create("Flow").AddComponent<GameOverCounter>();
    (void)first;
    // AddComponent runs Awake at once, so the fields are set through a second component added later.
    auto& go = engine::GameObject::Create("Panel");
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
    // First a payload of another struct, then none at all. Neither may reach the handler, and the
    // log line checked below belongs to the second.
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
    // The destroyed component listened to both types, so both lists must have lost it.
    bus->PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{1});
    EXPECT_EQ(journal, std::vector<std::string>{"flow:GameOver"});
    EXPECT_EQ(bus->ListenerCount(EventType::GameOver), 1u);

    // With the bus gone first, a listener's end touches nothing.
    engine::DestroyImmediate(&bus->gameObject());
    engine::DestroyImmediate(&flow.gameObject());
}

TEST_F(EventBusTest, BothRegistriesHandOutTheSameBus) {
    EXPECT_EQ(Korvel::Tumbra::ManagerTable::EventManager(), bus);
    EXPECT_EQ(Korvel::GlobalManagerTable::EventManager(), bus);
}

TEST_F(EventBusTest, RegisteringWithoutABusSaysSo) {
    // From here bus dangles. The component added below awakes with no bus to register with and has
    // to log that.
    engine::DestroyImmediate(&bus->gameObject());
    engine::LogCapture log;
    engine::GameObject::Create("Flow").AddComponent<GameOverCounter>();
    EXPECT_TRUE(log.Contains("No active GlobalEventManager", engine::LogLevel::Error));
}

} // namespace
