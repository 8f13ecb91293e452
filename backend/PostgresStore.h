#pragma once
#include "backend/PgPool.h"
#include "backend/Store.h"
#include "backend/StoreContent.h"

namespace snortlock::backend {

class WriteIdTrimmer;

// The store in one PostgreSQL database that any number of server processes share. Writes to
// the tree are committed under one advisory lock, so the change log's order is the commit
// order; LISTEN/NOTIFY only wakes the processes that follow the log.
class PostgresStore : public Store {
public:
    // `target`: see PgConnection. Creates the tables when they are missing.
    explicit PostgresStore(const std::string& target);
    ~PostgresStore() override;

    // Whether the database holds nothing of a server yet (for `migrate`).
    bool Empty();
    // Fills an empty database with another store's content, in one transaction.
    void Import(const StoreContent& content);

    LoadedTree LoadTree() override;
    bool WriteApplied(const WriteId& write) override;
    CommittedBatch CommitBatch(const std::vector<BatchWrite>& writes) override;
    bool Shared() const override { return true; }
    std::vector<Change> ChangesAfter(int64_t seq) override;
    std::unique_ptr<ChangeSignal> ListenForChanges() override;
    void Compact(const Json& root, int64_t lastSeq) override;
    std::optional<std::string> SharedSecret(const std::string& name) override;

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

    // The NOTIFY channels: of the change log, of the push messages, of UpdateSetting.
    static constexpr const char* kChannel = "snortlock_changes";
    static constexpr const char* kMessagesChannel = "snortlock_messages";
    static constexpr const char* kSettingsChannel = "snortlock_settings";

private:
    PgPool pool_;
    std::unique_ptr<WriteIdTrimmer> trimmer_;
};

}  // namespace snortlock::backend
