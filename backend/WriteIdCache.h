#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/Store.h"

namespace snortlock::backend {

// The write ids of the writers seen lately, so that the check before each named write reads
// no page of the store: a writer's ids are loaded once, then every commit adds its own. Each
// writer keeps its newest Store::kWriteIdsPerWriter, as the store does; the writers used
// longest ago are forgotten past `capacity` ids in all. Not thread-safe.
class WriteIdCache {
public:
    explicit WriteIdCache(size_t capacity);

    struct Kept {
        std::string path;
        std::string id;
        int64_t at = 0;
    };
    // Whether the writer applied that id on that path at or after `since`; nullopt when the
    // writer's ids are not loaded.
    std::optional<bool> Applied(const std::string& writer, const std::string& path, const std::string& id,
                                int64_t since);
    // All the writer's ids the store holds, oldest first.
    void Load(const std::string& writer, const std::vector<Kept>& ids);
    // An id just committed; a writer not loaded is left to its load.
    void Add(const Store::WriteId& write, int64_t at);

private:
    struct Ids {
        std::unordered_map<std::string, int64_t> at;  // by path and id
        std::deque<const std::string*> order;          // the keys of `at`, oldest first
        std::list<std::string>::iterator used;
    };
    static std::string Key(const std::string& path, const std::string& id);
    void Keep(Ids& ids, std::string key, int64_t at);
    void Forget(std::unordered_map<std::string, Ids>::iterator writer);

    size_t capacity_;
    size_t size_ = 0;
    std::unordered_map<std::string, Ids> writers_;
    std::list<std::string> used_;  // writers, most recently used first
};

}  // namespace snortlock::backend
