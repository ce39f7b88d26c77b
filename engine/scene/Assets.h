// Content assets by path, loaded once per world and shared. Each asset type says how it loads
// by specialising AssetTraits<A> with
//     static std::shared_ptr<A> Load(World&, const std::string& path, std::string& error);
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace zel {

class World;

template <class A>
struct AssetTraits;

class AssetCache {
public:
    explicit AssetCache(World& w) : world_(&w) {}

    template <class A>
    std::shared_ptr<A> Load(const std::string& path, std::string& error) {
        auto key = std::make_pair(std::type_index(typeid(A)), path);
        auto it = cache_.find(key);
        if (it != cache_.end()) return std::static_pointer_cast<A>(it->second);
        std::shared_ptr<A> a = AssetTraits<A>::Load(*world_, path, error);
        if (a) cache_[key] = a;
        return a;
    }
    // Drops one entry (an asset whose load failed after something had already cached it).
    template <class A>
    void Forget(const std::string& path) {
        cache_.erase(std::make_pair(std::type_index(typeid(A)), path));
    }
    void Clear() { cache_.clear(); }

private:
    World* world_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

}  // namespace zel
