#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>

#include "backend/Store.h"
#include "backend/StoreContent.h"
#include "backend/WriteIdCache.h"

struct sqlite3;

namespace snortlock::backend {

// The store in one SQLite file (WAL), the embedded default: one serving process owns it.
// One connection behind a mutex writes; write ids are looked up on a second one.
class SqliteStore : public Store {
public:
    explicit SqliteStore(const std::string& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    LoadedTree LoadTree() override;
    // All it holds but the data folder's secrets, for `migrate`.
    StoreContent Export();
    bool WriteApplied(const WriteId& write) override;
    // The one Database over this file decides its writes: no other process writes it.
    CommittedBatch CommitBatch(const std::vector<BatchWrite>& writes) override;
    bool Shared() const override { return false; }
    std::vector<Change> ChangesAfter(int64_t) override { return {}; }
    std::unique_ptr<ChangeSignal> ListenForChanges() override { return nullptr; }
    void Compact(const Json& root, int64_t lastSeq) override;
    std::optional<std::string> SharedSecret(const std::string&) override { return std::nullopt; }

    std::optional<std::string> GetSetting(const std::string& key) override;
    Settings GetSettings(const std::vector<std::string>& keys) override;
    void SetSetting(const std::string& key, const std::string& value) override;
    void SetSettings(const Settings& settings) override;
    std::string UpdateSetting(const std::string& key, const SettingChange& change) override;
    Settings SettingsWithPrefix(const std::string& prefix) override;

    void InsertUser(const std::string& uid, const std::string& refreshHash, int64_t createdAt) override;
    std::optional<std::string> FindUserByRefreshHash(const std::string& refreshHash) override;

    void InsertEvents(const std::vector<AnalyticsEvent>& events) override;
    std::vector<AnalyticsEvent> Events() override;

    int64_t InsertMessage(const std::string& device, const std::string& body) override;
    std::vector<PushMessage> MessagesAfter(int64_t id, const std::optional<std::string>& device) override;
    int64_t LastMessageId() override;
    std::optional<int64_t> DeviceCursor(const std::string& device) override;
    void AdvanceDeviceCursor(const std::string& device, int64_t id) override;

private:
    class Statement;
    void Exec(const char* sql);
    bool HasColumn(const char* table, const char* column);
    // The writes of a batch, decided one by one, in one transaction: all or none.
    void CommitTogether(const std::vector<const Write*>& writes);
    std::optional<std::string> ReadSetting(const std::string& key);
    void PutSetting(const std::string& key, const std::string& value);
    // Under readMutex_: the writer's ids as the store holds them now, oldest first.
    std::vector<WriteIdCache::Kept> IdsOf(const std::string& writer);
    // Under readMutex_: whether the file holds that id, applied at or after `since`.
    bool StoredApplied(const WriteId& write, int64_t since);
    // The statement of `sql` (a literal: its address is the key) on `db`, prepared once into
    // `cache` and reset.
    using StatementCache = std::unordered_map<const char*, std::unique_ptr<Statement>>;
    static Statement& Prepared(StatementCache& cache, sqlite3* db, const char* sql);
    // Under mutex_: a statement on db_.
    Statement& Cached(const char* sql) { return Prepared(cached_, db_, sql); }
    template <typename F>
    void InTransaction(F&& body);
    // Expired write ids are deleted at most this often.
    static constexpr int64_t kExpireEverySeconds = 60;

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    StatementCache cached_;  // under mutex_
    int64_t nextExpiry_ = 0;  // under mutex_
    // A second connection for the write-id check, which runs while a batch commits on db_.
    // What follows is under readMutex_.
    std::mutex readMutex_;
    sqlite3* reader_ = nullptr;
    StatementCache readerCached_;
    // At most this many ids in all (some 20 MB); a writer pushed out is loaded again.
    static constexpr size_t kCachedWriteIds = 100000;
    WriteIdCache writeIds_{kCachedWriteIds};
};

}  // namespace snortlock::backend
