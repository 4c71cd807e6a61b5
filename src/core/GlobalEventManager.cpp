#include "core/GlobalEventManager.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "util/Helper.h"

namespace Korvel {

namespace detail {

// The listener lists of one bus. An entry removed while a delivery walks the lists is only blanked
// (the walk skips blanks), so the entries after it keep their places and the walk misses none of
// them; blanks are swept once the outermost delivery has returned.
struct ListenerTable {
    struct Entry {
        uint64_t id; // 0: blanked
        OnEvent listener;
    };
    // A deque: entries appended during a delivery never move the one being called.
    using List = std::deque<Entry>;

    // Lists are emptied, never erased, so a delivery in progress never holds a destroyed list.
    std::unordered_map<int, List, EventTypeComparer, EventTypeComparer> lists;
    uint64_t nextId = 1;
    int deliveries = 0; // nested deliveries in progress
    bool hasBlanks = false;

    void Drop(List& list, List::iterator entry) {
        if (deliveries > 0) {
            entry->id = 0;
            hasBlanks = true;
        } else {
            list.erase(entry);
        }
    }
    void Remove(int key, uint64_t id) {
        auto it = lists.find(key);
        if (it == lists.end()) return;
        List& list = it->second;
        auto found = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
        if (found != list.end()) Drop(list, found);
    }
    void Clear(List& list) {
        if (deliveries == 0) {
            list.clear();
            return;
        }
        for (Entry& e : list)
            e.id = 0;
        hasBlanks = true;
    }
    void Sweep() {
        if (!hasBlanks) return;
        hasBlanks = false;
        for (auto& [key, list] : lists)
            std::erase_if(list, [](const Entry& e) { return e.id == 0; });
    }
};

} // namespace detail

// ---- Subscription ----

Subscription::Subscription(Subscription&& other) noexcept
    : table_(std::move(other.table_)), entries_(std::move(other.entries_)) {
    other.entries_.clear();
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        table_ = std::move(other.table_);
        entries_ = std::move(other.entries_);
        other.entries_.clear();
    }
    return *this;
}

void Subscription::Reset() {
    if (auto table = table_.lock())
        for (const Entry& e : entries_)
            table->Remove(e.key, e.id);
    table_.reset();
    entries_.clear();
}

bool Subscription::IsConnected() const {
    return !entries_.empty() && !table_.expired();
}

// ---- GlobalEventManager ----

GlobalEventManager::GlobalEventManager() : listenerList(std::make_shared<detail::ListenerTable>()) {}

// A delivery in progress keeps the lists alive until it returns; subscriptions notice that they are gone.
GlobalEventManager::~GlobalEventManager() = default;

Subscription GlobalEventManager::AddListener(Tumbra::EventType eventType, OnEvent listener) {
    Subscription subscription;
    subscription.table_ = listenerList;
    const int key = Helper::EnumToInt(eventType);
    const uint64_t id = listenerList->nextId++;
    listenerList->lists[key].push_back({id, std::move(listener)});
    subscription.entries_.push_back({key, id});
    return subscription;
}

Subscription GlobalEventManager::AddListeners(std::span<const Tumbra::EventType> eventTypes,
                                              const OnEvent& listener) {
    Subscription subscription;
    subscription.table_ = listenerList;
    for (Tumbra::EventType type : eventTypes) {
        Subscription one = AddListener(type, listener);
        subscription.entries_.insert(subscription.entries_.end(), one.entries_.begin(), one.entries_.end());
        one.entries_.clear();
    }
    return subscription;
}

void GlobalEventManager::RemoveEvent(Tumbra::EventType eventType) {
    auto it = listenerList->lists.find(Helper::EnumToInt(eventType));
    if (it != listenerList->lists.end()) listenerList->Clear(it->second);
}

void GlobalEventManager::RemoveAllEvent() {
    for (auto& [key, list] : listenerList->lists)
        listenerList->Clear(list);
}

void GlobalEventManager::PostNotification(Tumbra::EventType eventType, engine::Component* sender,
                                          EventPayload param) {
    // Held for the whole delivery: a listener may destroy the bus itself.
    std::shared_ptr<detail::ListenerTable> table = listenerList;
    auto it = table->lists.find(Helper::EnumToInt(eventType));
    if (it == table->lists.end()) return;
    const detail::ListenerTable::List& list = it->second;
    struct Delivery {
        detail::ListenerTable& table;
        explicit Delivery(detail::ListenerTable& t) : table(t) { ++table.deliveries; }
        ~Delivery() {
            if (--table.deliveries == 0) table.Sweep();
        }
    } delivery(*table);
    // The length is read again at every step: a listener added during the delivery is called too.
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        if (entry.id != 0) entry.listener(eventType, sender, param);
    }
}

size_t GlobalEventManager::ListenerCount(Tumbra::EventType eventType) const {
    auto it = listenerList->lists.find(Helper::EnumToInt(eventType));
    if (it == listenerList->lists.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& e) { return e.id != 0; }));
}

} // namespace Korvel
