#include "backend/PostgresStore.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "backend/Crypto.h"
#include "backend/StoredTree.h"
#include "backend/UtcTime.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

// The advisory locks of this server: one for creating the tables, one for writing the tree.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7310431)";
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7310432)";
// Held from a message's number to its commit, so that messages commit in the order of their numbers.
constexpr const char* kMessageLock = "SELECT pg_advisory_xact_lock(7310433)";
// The class of the two-key advisory locks of UpdateSetting, one per key.
constexpr const char* kSettingLockClass = "7310434";
// A process that follows the log may be cut off this long and still read on where it was
// (one cut off longer takes the tree anew): the setting's seconds, an hour without it.
constexpr const char* kKeptLogSetting = "change_log_kept_seconds";
constexpr const char* kKeptLogSeconds = "3600";
constexpr size_t kConnections = 8;

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS snapshot(id INTEGER PRIMARY KEY CHECK(id = 1), tree TEXT NOT NULL,"
    " last_seq BIGINT NOT NULL)",
    // The last change Compact dropped from the log (the log was folded into the snapshot).
    "ALTER TABLE snapshot ADD COLUMN IF NOT EXISTS dropped_seq BIGINT NOT NULL DEFAULT 0",
    "CREATE TABLE IF NOT EXISTS changes(seq BIGSERIAL PRIMARY KEY, base TEXT NOT NULL, merged BOOLEAN NOT NULL,"
    " entries TEXT NOT NULL, at TIMESTAMPTZ NOT NULL DEFAULT now())",
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY, refresh_hash TEXT NOT NULL UNIQUE,"
    " created_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS events(id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, params TEXT NOT NULL,"
    " \"user\" TEXT NOT NULL, time TEXT NOT NULL, event_id TEXT)",
    // Events without an id keep a null one, which the unique index never compares equal.
    "CREATE UNIQUE INDEX IF NOT EXISTS events_once_per_installation ON events(event_id)",
    "CREATE TABLE IF NOT EXISTS messages(id BIGSERIAL PRIMARY KEY, device TEXT NOT NULL, body TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS devices(device TEXT PRIMARY KEY, cursor BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS write_ids(seq BIGSERIAL PRIMARY KEY, writer TEXT NOT NULL, path TEXT NOT NULL,"
    " id TEXT NOT NULL, at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS write_ids_by_writer ON write_ids(writer, id)",
    "CREATE INDEX IF NOT EXISTS write_ids_of_writer ON write_ids(writer, seq)",
    "CREATE INDEX IF NOT EXISTS write_ids_by_age ON write_ids(at)",
};

// The time of the oldest write id that still counts.
std::string OldestKept() { return std::to_string(UtcTime::UnixSeconds() - Store::kWriteIdSeconds); }

std::string EntriesText(const std::vector<std::pair<std::string, Json>>& entries) {
    Json list = Json::array();
    for (const auto& [path, value] : entries) list.push_back(Json::array({path, value}));
    return list.dump();
}

// A change from columns 1 to 4 of a row: seq, base, merged, entries.
Store::Change ChangeAt(const PgResult& rows, int row) {
    Store::Change change{rows.Int(row, 1), rows.Text(row, 2), rows.Text(row, 3) == "t", {}};
    for (const auto& entry : Json::parse(rows.Text(row, 4))) change.entries.emplace_back(entry[0], entry[1]);
    return change;
}

ChangesLost LostAfter(int64_t after, int64_t dropped) {
    return ChangesLost("the change log no longer holds changes " + std::to_string(after + 1) + " to " +
                       std::to_string(dropped));
}

// Throws ChangesLost when Compact dropped some of what was committed after `after`.
std::vector<Store::Change> ReadChanges(PgConnection& connection, int64_t after) {
    // One statement, so that the log and the mark of what was dropped from it are of one moment.
    auto rows = connection.Exec(
        "SELECT dropped, seq, base, merged, entries FROM (SELECT COALESCE(MAX(dropped_seq), 0) AS dropped"
        " FROM snapshot) AS log LEFT JOIN changes ON seq > $1 ORDER BY seq",
        {std::to_string(after)});
    if (int64_t dropped = rows.Int(0, 0); dropped > after) throw LostAfter(after, dropped);
    std::vector<Store::Change> changes;
    changes.reserve(static_cast<size_t>(rows.Rows()));
    for (int row = 0; row < rows.Rows() && !rows.Null(row, 1); ++row) changes.push_back(ChangeAt(rows, row));
    return changes;
}

std::string SecretKey(const std::string& name) { return "secret:" + name; }

void InsertEvent(PgConnection& connection, const Store::AnalyticsEvent& event) {
    connection.Exec("INSERT INTO events(name, params, \"user\", time, event_id) VALUES($1, $2, $3, $4, NULLIF($5, ''))"
                    " ON CONFLICT DO NOTHING",
                    {event.name, event.params.dump(), event.user, event.time, event.id});
}

std::optional<std::string> ReadSetting(PgConnection& connection, const std::string& key) {
    auto rows = connection.Exec("SELECT value FROM settings WHERE key = $1", {key});
    if (rows.Rows() == 0) return std::nullopt;
    return rows.Text(0, 0);
}

void PutSetting(PgConnection& connection, const std::string& key, const std::string& value) {
    connection.Exec("INSERT INTO settings(key, value) VALUES($1, $2) ON CONFLICT(key) DO UPDATE SET value = $2",
                    {key, value});
}

// A text[] literal of `items`: each quoted, with its quotes and backslashes escaped, so that no
// comma, brace, space or NULL in one reads as anything but its text.
std::string TextArray(const std::vector<std::string>& items) {
    std::string literal = "{";
    for (const auto& item : items) {
        if (literal.size() > 1) literal += ',';
        literal += '"';
        for (char c : item) {
            if (c == '"' || c == '\\') literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}

// A location and every location above it.
Json Lineage(const std::string& base) {
    Json lineage = Json::array({"/"});
    for (size_t slash = base.find('/', 1); base != "/"; slash = base.find('/', slash + 1)) {
        lineage.push_back(base.substr(0, slash));
        if (slash == std::string::npos) break;
    }
    return lineage;
}

// The writes of a batch travel as one JSON array per statement, whatever their number.
std::string BatchText(const std::vector<Store::BatchWrite>& writes) {
    Json list = Json::array();
    for (const auto& [write, decidedAt] : writes) {
        Json settings = Json::array();
        for (const auto& [key, value] : write->settings) settings.push_back(Json::array({key, value}));
        const std::string& base = write->change.base;
        list.push_back(Json::array(
            {base, write->change.merged, EntriesText(write->change.entries), decidedAt, settings, Lineage(base)}));
    }
    return list.dump();
}

std::string WriteIdsText(const std::vector<Store::BatchWrite>& writes) {
    Json list = Json::array();
    for (size_t i = 0; i < writes.size(); ++i)
        if (const auto& applied = writes[i].write->applied)
            list.push_back(Json::array({i, applied->writer, applied->path, applied->id}));
    return list.dump();
}

// One statement commits a batch under the write lock, so that the lock is held for no round
// trip of the client: it reads the log after the batch's earliest decision ($5), leaves out
// the writes a change after their decision made stale (one at, above or below their base)
// and those whose id was applied already (one by one in the index, as WriteApplied does: a join
// would scan the table), keeps the others' ids, settings and changes, each change taking its
// seq in the batch's order. Nothing is written when the log lost some of what it reads.
constexpr const char* kCommitBatch =
    "WITH mark AS (SELECT COALESCE(MAX(dropped_seq), 0) AS dropped FROM snapshot),"
    " others AS (SELECT seq, base, merged, entries FROM changes WHERE seq > $5),"
    " batch AS (SELECT i - 1 AS place, c->>0 AS base, (c->>1)::boolean AS merged, c->>2 AS entries,"
    " (c->>3)::bigint AS decided, c->4 AS settings, c->5 AS lineage"
    " FROM json_array_elements($1::json) WITH ORDINALITY AS b(c, i)),"
    // Equal paths, not prefixes, so that the check is two hash joins: a change at or above a
    // write is in the write's lineage; one below has the write's base among its ancestors.
    " lineage AS (SELECT place, decided, path FROM batch CROSS JOIN json_array_elements_text(batch.lineage) AS l(path)),"
    " ancestors AS (SELECT seq, CASE WHEN n = 1 THEN '/' ELSE array_to_string(parts[1:n], '/') END AS path"
    " FROM (SELECT seq, string_to_array(base, '/') AS parts FROM others WHERE base <> '/') AS o"
    " CROSS JOIN generate_series(1, cardinality(parts) - 1) AS n),"
    " stale AS (SELECT lineage.place FROM lineage JOIN others ON others.base = lineage.path"
    " AND others.seq > lineage.decided UNION SELECT batch.place FROM batch JOIN ancestors"
    " ON ancestors.path = batch.base AND ancestors.seq > batch.decided),"
    " named AS (SELECT (w->>0)::bigint AS place, w->>1 AS writer, w->>2 AS path, w->>3 AS id"
    " FROM json_array_elements($2::json) AS w WHERE (w->>0)::bigint NOT IN (SELECT place FROM stale)),"
    " repeats AS (SELECT place FROM named CROSS JOIN LATERAL (SELECT FROM write_ids"
    " WHERE writer IN (named.writer, '') AND id = named.id AND path = named.path AND at >= $4 LIMIT 1)"
    " AS found),"
    " standing AS (SELECT * FROM batch WHERE (SELECT dropped FROM mark) <= $5"
    " AND place NOT IN (SELECT place FROM stale) AND place NOT IN (SELECT place FROM repeats)),"
    " kept AS (INSERT INTO write_ids(writer, path, id, at) SELECT writer, path, id, $3 FROM named"
    " WHERE place IN (SELECT place FROM standing)),"
    // A setting written twice in a batch keeps its last value.
    " put_settings AS (INSERT INTO settings(key, value) SELECT DISTINCT ON (s->>0) s->>0, s->>1 FROM standing"
    " CROSS JOIN json_array_elements(standing.settings) AS s ORDER BY s->>0, place DESC"
    " ON CONFLICT(key) DO UPDATE SET value = EXCLUDED.value),"
    " appended AS (INSERT INTO changes(base, merged, entries) SELECT base, merged, entries FROM standing"
    " ORDER BY place RETURNING seq)"
    " SELECT 'lost', dropped, NULL, NULL, NULL FROM mark WHERE dropped > $5"
    " UNION ALL SELECT 'other', seq, base, merged, entries FROM others"
    " UNION ALL SELECT 'stale', place, NULL, NULL, NULL FROM stale"
    " UNION ALL SELECT 'repeat', place, NULL, NULL, NULL FROM repeats"
    " UNION ALL SELECT 'written', seq, NULL, NULL, NULL FROM appended";

}  // namespace

// The writers whose oldest write ids are to be trimmed: about once a second, after a commit and
// off the write lock, rather than in every batch.
class WriteIdTrimmer {
public:
    // With the writers of a batch just committed: trims theirs and those noted since, when due.
    void Trim(PgConnection& connection, const std::set<std::string>& writers) {
        std::set<std::string> due;
        {
            std::lock_guard lock(mutex_);
            writers_.insert(writers.begin(), writers.end());
            const auto now = std::chrono::steady_clock::now();
            if (writers_.empty() || now < next_) return;
            next_ = now + kEvery;
            due.swap(writers_);
        }
        try {
            // Old ids go for every writer, not only these, so writers seen once do not pile up.
            connection.Exec("DELETE FROM write_ids WHERE at < $1", {OldestKept()});
            // Past its newest kept ids, for each writer, walking the writer's index.
            connection.Exec("DELETE FROM write_ids WHERE seq IN (SELECT old.seq FROM json_array_elements_text($1::json)"
                            " AS writers(writer) CROSS JOIN LATERAL (SELECT seq FROM write_ids"
                            " WHERE writer = writers.writer ORDER BY seq DESC LIMIT 1 OFFSET $2) AS last"
                            " CROSS JOIN LATERAL (SELECT seq FROM write_ids WHERE writer = writers.writer"
                            " AND seq <= last.seq) AS old)",
                            {Json(due).dump(), std::to_string(Store::kWriteIdsPerWriter)});
        } catch (const StoreError& error) {
            engine::Log::Warning(std::string("Store -> trimming the write ids failed: ") + error.what());
            std::lock_guard lock(mutex_);
            writers_.insert(due.begin(), due.end());
        }
    }

private:
    static constexpr std::chrono::seconds kEvery{1};
    std::mutex mutex_;
    std::set<std::string> writers_;
    std::chrono::steady_clock::time_point next_{};
};

namespace {

class PostgresSignal : public Store::ChangeSignal {
public:
    explicit PostgresSignal(const std::string& target) : connection_(target) {
        for (const auto& [channel, topic] : kTopics) connection_.Listen(channel);
    }
    std::set<Store::Topic> Wait(std::chrono::milliseconds timeout) override {
        std::set<Store::Topic> topics;
        for (const auto& channel : connection_.WaitForNotification(timeout)) {
            for (const auto& [name, topic] : kTopics)
                if (channel == name) topics.insert(topic);
        }
        return topics;
    }

private:
    static constexpr std::pair<const char*, Store::Topic> kTopics[] = {
        {PostgresStore::kChannel, Store::Topic::Tree},
        {PostgresStore::kMessagesChannel, Store::Topic::Messages},
        {PostgresStore::kSettingsChannel, Store::Topic::Settings},
    };
    PgConnection connection_;
};

}  // namespace

PostgresStore::PostgresStore(const std::string& target)
    : pool_(target, kConnections), trimmer_(std::make_unique<WriteIdTrimmer>()) {
    auto connection = pool_.Take();
    // Several processes may start at once: one creates the tables, the others find them.
    connection->InTransaction([&] {
        connection->Exec(kSchemaLock);
        for (const char* statement : kSchema) connection->Exec(statement);
    });
    engine::Log::Info("Store -> PostgreSQL " + connection->Describe());
}

bool PostgresStore::Empty() {
    auto connection = pool_.Take();
    auto rows = connection->Exec(
        "SELECT (SELECT COUNT(*) FROM snapshot) + (SELECT COUNT(*) FROM changes) + (SELECT COUNT(*) FROM settings)"
        " + (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM events) + (SELECT COUNT(*) FROM messages)"
        " + (SELECT COUNT(*) FROM devices) + (SELECT COUNT(*) FROM write_ids)");
    return rows.Int(0, 0) == 0;
}

void PostgresStore::Import(const StoreContent& content) {
    auto connection = pool_.Take();
    connection->InTransaction([&] {
        connection->Exec(kWriteLock);
        connection->Exec("INSERT INTO snapshot(id, tree, last_seq) VALUES(1, $1, 0)", {content.root.dump()});
        for (const auto& [key, value] : content.settings) PutSetting(*connection, key, value);
        for (const auto& [name, secret] : content.secrets) PutSetting(*connection, SecretKey(name), secret);
        for (const auto& user : content.users)
            connection->Exec("INSERT INTO users(uid, refresh_hash, created_at) VALUES($1, $2, $3)",
                             {user.uid, user.refreshHash, std::to_string(user.createdAt)});
        for (const auto& event : content.events)
            InsertEvent(*connection, event);
        // With their ids, which the devices' cursors count in.
        for (const auto& message : content.messages)
            connection->Exec("INSERT INTO messages(id, device, body) VALUES($1, $2, $3)",
                             {std::to_string(message.id), message.device, message.body});
        connection->Exec("SELECT setval(pg_get_serial_sequence('messages', 'id'), COALESCE(MAX(id), 0) + 1, false)"
                         " FROM messages");
        for (const auto& [device, cursor] : content.devices)
            connection->Exec("INSERT INTO devices(device, cursor) VALUES($1, $2)", {device, std::to_string(cursor)});
        for (const auto& kept : content.writeIds)
            connection->Exec("INSERT INTO write_ids(writer, path, id, at) VALUES($1, $2, $3, $4)",
                             {kept.writer, kept.path, kept.id, std::to_string(kept.at)});
    });
}

Store::LoadedTree PostgresStore::LoadTree() {
    auto connection = pool_.Take();
    LoadedTree loaded;
    JsonTree tree;
    connection->InTransaction([&] {
        // One snapshot of the database for both reads.
        connection->Exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        auto snapshot = connection->Exec("SELECT tree, last_seq FROM snapshot WHERE id = 1");
        if (snapshot.Rows() > 0) {
            tree.Set(DbPath(), Json::parse(snapshot.Text(0, 0)));
            loaded.lastSeq = snapshot.Int(0, 1);
        }
        for (const auto& change : ReadChanges(*connection, loaded.lastSeq)) {
            for (const auto& [path, value] : change.entries) SetStoredWrite(tree, path, value);
            loaded.logEntries += static_cast<int64_t>(change.entries.size());
            loaded.lastSeq = change.seq;
        }
    });
    loaded.root = tree.Root();
    return loaded;
}

bool PostgresStore::WriteApplied(const WriteId& write) {
    auto connection = pool_.Take();
    // Ids an SQLite folder kept per path only (writer '') came along with `migrate`. Old ones
    // count for nothing, whenever they are trimmed.
    return connection->Exec("SELECT 1 FROM write_ids WHERE writer IN ($1, '') AND id = $2 AND path = $3 AND at >= $4",
                            {write.writer, write.id, write.path, OldestKept()})
               .Rows() > 0;
}

PostgresStore::~PostgresStore() = default;

Store::CommittedBatch PostgresStore::CommitBatch(const std::vector<BatchWrite>& writes) {
    int64_t since = writes.front().decidedAt;
    for (const auto& write : writes) since = std::min(since, write.decidedAt);
    auto lease = pool_.Take();
    // What commits wakes the followers; a rollback wakes none.
    auto results = lease->ExecTogether({{"BEGIN", {}},
                                        {std::string(kWriteLock) + ", pg_notify($1, '')", {kChannel}},
                                        {kCommitBatch,
                                         {BatchText(writes), WriteIdsText(writes),
                                          std::to_string(UtcTime::UnixSeconds()), OldestKept(), std::to_string(since)}},
                                        {"COMMIT", {}}});
    const PgResult& rows = results[2];
    CommittedBatch committed;
    committed.writes.resize(writes.size());
    std::vector<bool> left(writes.size(), false);  // stale or a repeat
    std::vector<int64_t> assigned;
    for (int row = 0; row < rows.Rows(); ++row) {
        const std::string kind = rows.Text(row, 0);
        const int64_t number = rows.Int(row, 1);
        if (kind == "lost") throw LostAfter(since, number);
        if (kind == "other") {
            committed.others.push_back(ChangeAt(rows, row));
        } else if (kind == "written") {
            assigned.push_back(number);
        } else {
            left.at(static_cast<size_t>(number)) = true;
            committed.writes[static_cast<size_t>(number)].stale = kind == "stale";
        }
    }
    std::sort(committed.others.begin(), committed.others.end(),
              [](const Change& a, const Change& b) { return a.seq < b.seq; });
    std::sort(assigned.begin(), assigned.end());
    std::set<std::string> writers;
    for (size_t i = 0, k = 0; i < writes.size(); ++i) {
        if (left[i]) continue;
        committed.writes[i].seq = assigned.at(k++);
        if (const auto& applied = writes[i].write->applied) writers.insert(applied->writer);
    }
    trimmer_->Trim(*lease, writers);
    return committed;
}

std::vector<Store::Change> PostgresStore::ChangesAfter(int64_t seq) {
    auto connection = pool_.Take();
    return ReadChanges(*connection, seq);
}

std::unique_ptr<Store::ChangeSignal> PostgresStore::ListenForChanges() {
    return std::make_unique<PostgresSignal>(pool_.Target());
}

void PostgresStore::Compact(const Json& root, int64_t lastSeq) {
    auto connection = pool_.Take();
    const std::string seq = std::to_string(lastSeq);
    connection->InTransaction([&] {
        connection->Exec("INSERT INTO snapshot(id, tree, last_seq) VALUES(1, $1, $2) ON CONFLICT(id) DO UPDATE"
                         " SET tree = $1, last_seq = $2 WHERE snapshot.last_seq < $2",
                         {root.dump(), seq});
        // What it drops is noted, so that a follower still behind it knows what it missed is gone.
        connection->Exec("WITH dropped AS (DELETE FROM changes WHERE seq <= $1 AND at < now() - make_interval(secs =>"
                         " COALESCE((SELECT value::double precision FROM settings WHERE key = $2), $3)) RETURNING seq)"
                         " UPDATE snapshot SET dropped_seq = GREATEST(dropped_seq, (SELECT MAX(seq) FROM dropped))",
                         {seq, kKeptLogSetting, kKeptLogSeconds});
    });
}

std::optional<std::string> PostgresStore::SharedSecret(const std::string& name) {
    auto connection = pool_.Take();
    const std::string key = SecretKey(name);
    connection->Exec("INSERT INTO settings(key, value) VALUES($1, $2) ON CONFLICT(key) DO NOTHING",
                     {key, Crypto::RandomToken(32)});
    return ReadSetting(*connection, key);
}

std::optional<std::string> PostgresStore::GetSetting(const std::string& key) {
    auto connection = pool_.Take();
    return ReadSetting(*connection, key);
}

Store::Settings PostgresStore::GetSettings(const std::vector<std::string>& keys) {
    if (keys.empty()) return {};
    auto connection = pool_.Take();
    auto rows = connection->Exec(
        "SELECT asked.key, value FROM unnest($1::text[]) WITH ORDINALITY AS asked(key, place)"
        " JOIN settings ON settings.key = asked.key ORDER BY place",
        {TextArray(keys)});
    Settings found;
    for (int row = 0; row < rows.Rows(); ++row) found.emplace_back(rows.Text(row, 0), rows.Text(row, 1));
    return found;
}

std::string PostgresStore::UpdateSetting(const std::string& key, const SettingChange& change) {
    auto connection = pool_.Take();
    std::string value;
    connection->InTransaction([&] {
        // Held to the commit, so that the read below sees the last update of the key, and the
        // next waits for this one.
        connection->Exec("SELECT pg_advisory_xact_lock($1, hashtext($2))", {kSettingLockClass, key});
        value = change(ReadSetting(*connection, key));
        PutSetting(*connection, key, value);
        connection->Exec("SELECT pg_notify($1, $2)", {kSettingsChannel, key});
    });
    return value;
}

void PostgresStore::SetSetting(const std::string& key, const std::string& value) {
    auto connection = pool_.Take();
    PutSetting(*connection, key, value);
}

// One statement, whatever their number: all or none without a transaction around it.
void PostgresStore::SetSettings(const Settings& settings) {
    if (settings.empty()) return;
    std::vector<std::string> keys, values;
    for (const auto& [key, value] : settings) {
        keys.push_back(key);
        values.push_back(value);
    }
    auto connection = pool_.Take();
    // A row may be updated once per statement: of a key given twice, the last value goes in.
    connection->Exec(
        "INSERT INTO settings(key, value) SELECT DISTINCT ON (key) key, value"
        " FROM unnest($1::text[], $2::text[]) WITH ORDINALITY AS given(key, value, place) ORDER BY key, place DESC"
        " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {TextArray(keys), TextArray(values)});
}

Store::Settings PostgresStore::SettingsWithPrefix(const std::string& prefix) {
    auto connection = pool_.Take();
    // Byte order, as SQLite sorts.
    auto rows = connection->Exec(
        "SELECT key, value FROM settings WHERE left(key, length($1)) = $1 ORDER BY key COLLATE \"C\"", {prefix});
    Settings found;
    for (int row = 0; row < rows.Rows(); ++row) found.emplace_back(rows.Text(row, 0), rows.Text(row, 1));
    return found;
}

void PostgresStore::InsertUser(const std::string& uid, const std::string& refreshHash, int64_t createdAt) {
    auto connection = pool_.Take();
    connection->Exec("INSERT INTO users(uid, refresh_hash, created_at) VALUES($1, $2, $3)",
                     {uid, refreshHash, std::to_string(createdAt)});
}

std::optional<std::string> PostgresStore::FindUserByRefreshHash(const std::string& refreshHash) {
    auto connection = pool_.Take();
    auto rows = connection->Exec("SELECT uid FROM users WHERE refresh_hash = $1", {refreshHash});
    if (rows.Rows() == 0) return std::nullopt;
    return rows.Text(0, 0);
}

void PostgresStore::InsertEvents(const std::vector<AnalyticsEvent>& events) {
    auto connection = pool_.Take();
    connection->InTransaction([&] {
        for (const auto& event : events) InsertEvent(*connection, event);
    });
}

std::vector<Store::AnalyticsEvent> PostgresStore::Events() {
    auto connection = pool_.Take();
    auto rows = connection->Exec("SELECT name, params, \"user\", time, COALESCE(event_id, '') FROM events ORDER BY id");
    std::vector<AnalyticsEvent> events;
    for (int row = 0; row < rows.Rows(); ++row)
        events.push_back({rows.Text(row, 0), Json::parse(rows.Text(row, 1)), rows.Text(row, 2), rows.Text(row, 3),
                          rows.Text(row, 4)});
    return events;
}

int64_t PostgresStore::InsertMessage(const std::string& device, const std::string& body) {
    auto connection = pool_.Take();
    int64_t id = 0;
    connection->InTransaction([&] {
        connection->Exec(kMessageLock);
        id = connection->Exec("INSERT INTO messages(device, body) VALUES($1, $2) RETURNING id", {device, body}).Int(0, 0);
        connection->Exec("SELECT pg_notify($1, $2)", {kMessagesChannel, std::to_string(id)});
    });
    return id;
}

std::vector<Store::PushMessage> PostgresStore::MessagesAfter(int64_t id, const std::optional<std::string>& device) {
    auto connection = pool_.Take();
    auto rows = connection->Exec(
        "SELECT id, body, device FROM messages WHERE id > $1 AND ($2 OR device = '' OR device = $3) ORDER BY id",
        {std::to_string(id), device ? "f" : "t", device.value_or("")});
    std::vector<PushMessage> messages;
    for (int row = 0; row < rows.Rows(); ++row)
        messages.push_back({rows.Int(row, 0), rows.Text(row, 1), rows.Text(row, 2)});
    return messages;
}

int64_t PostgresStore::LastMessageId() {
    auto connection = pool_.Take();
    return connection->Exec("SELECT COALESCE(MAX(id), 0) FROM messages").Int(0, 0);
}

std::optional<int64_t> PostgresStore::DeviceCursor(const std::string& device) {
    auto connection = pool_.Take();
    auto rows = connection->Exec("SELECT cursor FROM devices WHERE device = $1", {device});
    if (rows.Rows() == 0) return std::nullopt;
    return rows.Int(0, 0);
}

void PostgresStore::AdvanceDeviceCursor(const std::string& device, int64_t id) {
    auto connection = pool_.Take();
    connection->Exec("INSERT INTO devices(device, cursor) VALUES($1, $2)"
                     " ON CONFLICT(device) DO UPDATE SET cursor = GREATEST(devices.cursor, EXCLUDED.cursor)",
                     {device, std::to_string(id)});
}

}  // namespace snortlock::backend
