#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/prefs/DamagedStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Checkpointer;
class ChunkTable;

// A durable key-value store of 32-bit integers, 32-bit floats and strings, kept in an SQLite
// file. Writes change memory only; Save() commits the keys changed since the last save in one
// transaction, so a process killed at any instant leaves each key with its old or its new value.
// Keys and values are byte strings: any content comes back exactly. A large string is kept in
// pieces, so a save of one that changed a little writes little. Each call takes a lock, so
// another thread may call it too.
class PreferenceStore {
public:
    // The write-ahead log beside the file ("-wal") stays below this plus the pages of one save,
    // however fast saves follow each other.
    static constexpr int kLogLimitBytes = 32 << 20;

    // `owner` begins its log lines ("PlayerPrefs -> ..."); `contents` names what it keeps, for
    // the line that says they are kept in memory only.
    explicit PreferenceStore(std::string owner = "PlayerPrefs", std::string contents = "Preferences");
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Closes any open file and loads the store at path, creating it (and its folder) when
    // absent; changes made before, in memory only, are replaced by the file's contents. A file that is not a readable store is reported once, kept aside as
    // path + ".corrupt" and replaced by an empty store. Returns false when no store could be
    // made at path at all; the store then lives in memory only and the error is logged.
    bool Open(const std::string& path);
    // Saves pending changes, closes the file and leaves an empty store in memory only.
    void Close();
    bool IsOpen() const;
    std::string Path() const;

    // A read of an absent key, or of a key that holds another kind of value, gives the default.
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string_view value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Commits what changed since the last save. Without an open file this only forgets the
    // changes' pending state. On a write failure the error is logged (once until a save works
    // again), the file keeps its previous contents and the changes stay pending for the next
    // Save; returns false then.
    bool Save();

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    const std::string owner_;
    const std::string contents_;
    struct Statements;

    template <class T>
    T Get(const std::string& key, T defaultValue) const;
    void Set(const std::string& key, Value value);
    void SetLocked(const std::string& key, Value value);
    bool SaveLocked();
    void CloseLocked();
    StoreLoad Load(const std::string& path);
    // Empty when the changes were committed; else why not (the file is as it was).
    std::string Commit();
    bool Write(const std::string& key, const Value* value);
    bool UpsertRow(const std::string& key, int kind, const Value* value);
    bool EraseRow(const std::string& key);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Value> values_;
    std::unordered_set<std::string> changed_;  // set or deleted since the last save
    bool clearFile_ = false;                   // DeleteAll since the last save
    bool saveFailing_ = false;
    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<ChunkTable> chunks_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace engine
