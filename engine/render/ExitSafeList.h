#pragma once
// A registry of live components that is never destroyed. Components can be torn down by other
// statics' destructors while the program exits (a scene singleton that still owns objects when
// Engine::Reset() was never called); a list that had already been destroyed would then be written
// after it was freed. The vector lives in raw storage that nothing destroys, so its lifetime never
// ends; its buffer stays reachable from static storage, so leak checkers stay quiet.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace engine {

template <class T> class ExitSafeList {
public:
    ExitSafeList() { std::construct_at(reinterpret_cast<std::vector<T*>*>(storage_)); }
    ExitSafeList(const ExitSafeList&) = delete;
    ExitSafeList& operator=(const ExitSafeList&) = delete;

    const std::vector<T*>& items() const {
        return *std::launder(reinterpret_cast<const std::vector<T*>*>(storage_));
    }
    void Add(T* item) {
        auto& v = Items();
        if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
    }
    void Remove(T* item) { std::erase(Items(), item); }

private:
    std::vector<T*>& Items() { return *std::launder(reinterpret_cast<std::vector<T*>*>(storage_)); }

    alignas(std::vector<T*>) std::byte storage_[sizeof(std::vector<T*>)];
};

} // namespace engine
