#pragma once
// Original -> copy, filled by Instantiate for every object and component of the copied hierarchy.
#include <unordered_map>

#include "engine/scene/Object.h"

namespace engine {

class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }

    template <class T> T* Find(const T* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // Moves a reference to its copy when it points inside the copied hierarchy; leaves it otherwise.
    template <class T> void Apply(Ref<T>& ref) const {
        if (T* copy = Find<T>(ref.Raw())) ref = Ref<T>(copy);
    }
    template <class T> void Apply(T*& ptr) const {
        if (T* copy = Find<T>(ptr)) ptr = copy;
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

} // namespace engine
