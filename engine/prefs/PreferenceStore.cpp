#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/Checkpointer.h"
#include "engine/prefs/ChunkTable.h"
#include "engine/prefs/SqliteStatement.h"

namespace engine {
namespace {

using sqlite::ColumnBytes;
using sqlite::Prepare;
using sqlite::Run;
using sqlite::Statement;

// Stored in the kind column; the first three in the order of PreferenceStore::Value's
// alternatives. A chunked string's row holds no value: its bytes are in the chunk table.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2, kChunkedString = 3 };

constexpr const char* kPageSize = "PRAGMA page_size=16384";
// Each time the log grows by this much it is copied into the file in the background: small
// copies keep the wait of a save that finds the log full short.
constexpr int kCheckpointBytes = 1 << 20;
// Debian builds SQLite to zero every freed page, which doubles what a save of a large value
// writes; FAST still clears deleted cells but leaves the pages of a freed value as they were.
constexpr const char* kSecureDelete = "PRAGMA secure_delete=FAST";
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kClear = "DELETE FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kErase = "DELETE FROM prefs WHERE key = ?1";

// Hands the copying of a grown log to the checkpointer, in place of SQLite's checkpoints at
// commit, which flush the disk on the committing thread.
int WalHook(void* checkpointer, sqlite3*, const char*, int pages) {
    static_cast<Checkpointer*>(checkpointer)->LogGrew(pages);
    return SQLITE_OK;
}

// The first column of the first row a statement gives, or empty; the SQLite result code in code.
std::string FirstValue(sqlite3* db, const char* sql, int& code) {
    std::string value;
    code = sqlite3_exec(
        db, sql,
        [](void* out, int, char** row, char**) {
            static_cast<std::string*>(out)->assign(row[0] ? row[0] : "");
            return 1;  // stop: only the first row is wanted
        },
        &value, nullptr);
    if (code == SQLITE_ABORT) code = SQLITE_OK;
    return value;
}

}  // namespace

struct PreferenceStore::Statements {
    Statement begin;
    Statement commit;
    Statement rollback;
    Statement upsert;
    Statement erase;
    Statement clear;
};

PreferenceStore::PreferenceStore(std::string owner, std::string contents)
    : owner_(std::move(owner)), contents_(std::move(contents)) {}

PreferenceStore::~PreferenceStore() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

bool PreferenceStore::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    CloseLocked();
    std::error_code ignored;
    std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    return LoadOrSetAside(path, [this](const std::string& at) { return Load(at); }, owner_,
                          contents_ + " are kept in memory only.");
}

StoreLoad PreferenceStore::Load(const std::string& path) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    auto fail = [&](int failed, std::string reason = {}) {
        if (reason.empty()) reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(failed);
        sqlite3_close_v2(db);
        values_.clear();
        return StoreLoad{failed, std::move(reason)};
    };
    if (code != SQLITE_OK) return fail(code);
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 2000);

    const std::string check = FirstValue(db, "PRAGMA quick_check", code);
    if (code != SQLITE_OK) return fail(code);
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + check);

    // Large pages keep the tree of a large value's pieces shallow, which makes its saves
    // cheaper than with small ones (the size only applies to a new file).
    code = sqlite3_exec(db, kPageSize, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code);
    Statement select = Prepare(db, "SELECT key, kind, value FROM prefs");
    if (!select) return fail(sqlite3_errcode(db));
    // A store made before large values were chunked gains the chunk table here and moves each
    // such value into it at the value's next save.
    code = sqlite3_exec(db, ChunkTable::kSchema, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code);
    const int pageSize = std::max(512, std::atoi(FirstValue(db, "PRAGMA page_size", code).c_str()));
    std::unique_ptr<ChunkTable> chunks = ChunkTable::Create(db, pageSize);
    if (!chunks) return fail(sqlite3_errcode(db));
    values_.clear();
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key = ColumnBytes(select.get(), 0);
        switch (sqlite3_column_int(select.get(), 1)) {
            case kInt: values_[std::move(key)] = static_cast<std::int32_t>(sqlite3_column_int(select.get(), 2)); break;
            case kFloat:
                // SQLite stores NaN as NULL.
                values_[std::move(key)] = sqlite3_column_type(select.get(), 2) == SQLITE_NULL
                                              ? std::numeric_limits<float>::quiet_NaN()
                                              : static_cast<float>(sqlite3_column_double(select.get(), 2));
                break;
            case kString: values_[std::move(key)] = ColumnBytes(select.get(), 2); break;
            case kChunkedString: {
                std::string value;
                if (const int read = chunks->Read(key, value); read != SQLITE_DONE) return fail(read);
                values_[std::move(key)] = std::move(value);
                break;
            }
            default: break;  // a kind written by a later version: left in the file, unseen here
        }
    }
    if (code != SQLITE_DONE) return fail(code);
    select = sqlite::Statement();

    // Only now that the file proved to be a store is it changed. WAL commits need no fsync of
    // the database file, and a reader never sees half a commit. NORMAL: a commit is in the
    // kernel's hands when Save returns, so a killed process loses nothing; a power cut may
    // undo the last saves but never tears the file. FULL would add an fsync to every save.
    code = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(db, kSecureDelete, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        // A log left larger by an earlier run is cut back to the limit when it starts over.
        const std::string journalLimit = "PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes);
        code = sqlite3_exec(db, journalLimit.c_str(), nullptr, nullptr, nullptr);
    }
    if (code != SQLITE_OK) return fail(code);

    auto statements = std::make_unique<Statements>();
    statements->begin = Prepare(db, "BEGIN IMMEDIATE");
    statements->commit = Prepare(db, "COMMIT");
    statements->rollback = Prepare(db, "ROLLBACK");
    statements->upsert = Prepare(db, kUpsert);
    statements->erase = Prepare(db, kErase);
    statements->clear = Prepare(db, kClear);
    if (!statements->begin || !statements->commit || !statements->rollback || !statements->upsert ||
        !statements->erase || !statements->clear)
        return fail(sqlite3_errcode(db));

    auto checkpointer = std::make_unique<Checkpointer>(path, kCheckpointBytes / pageSize, kLogLimitBytes / pageSize);
    sqlite3_wal_hook(db, WalHook, checkpointer.get());
    db_ = db;
    statements_ = std::move(statements);
    chunks_ = std::move(chunks);
    checkpointer_ = std::move(checkpointer);
    path_ = path;
    return {SQLITE_OK, {}};
}

void PreferenceStore::Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

void PreferenceStore::CloseLocked() {
    SaveLocked();
    checkpointer_.reset();
    chunks_.reset();
    statements_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    values_.clear();
    changed_.clear();
    clearFile_ = false;
    saveFailing_ = false;
}

bool PreferenceStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

std::string PreferenceStore::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

template <class T>
T PreferenceStore::Get(const std::string& key, T defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

std::int32_t PreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    return Get(key, defaultValue);
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const { return Get(key, defaultValue); }

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return Get(key, defaultValue);
}

void PreferenceStore::Set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    SetLocked(key, std::move(value));
}

void PreferenceStore::SetLocked(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;  // unchanged: nothing to write
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    changed_.insert(key);
}

void PreferenceStore::SetInt(const std::string& key, std::int32_t value) { Set(key, value); }

void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }

void PreferenceStore::SetString(const std::string& key, std::string_view value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    std::string* text = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    if (!text) return SetLocked(key, std::string(value));
    if (*text == value) return;
    // Into the old text's buffer: a large value rewritten on every save allocates nothing.
    text->assign(value);
    changed_.insert(key);
}

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) > 0) changed_.insert(key);
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    changed_.clear();
    clearFile_ = true;
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    return SaveLocked();
}

bool PreferenceStore::SaveLocked() {
    if (changed_.empty() && !clearFile_) return true;
    if (db_) {
        std::string failure = Commit();
        if (!failure.empty()) {
            if (!saveFailing_) Log::Error(Format("{0} -> Cannot save the store {1}: {2}", owner_, path_, failure));
            saveFailing_ = true;
            return false;
        }
    }
    changed_.clear();
    clearFile_ = false;
    saveFailing_ = false;
    return true;
}

std::string PreferenceStore::Commit() {
    checkpointer_->MakeRoom();
    bool ok = Run(statements_->begin.get());
    if (ok && clearFile_) ok = Run(statements_->clear.get()) && chunks_->EraseAll();
    for (auto key = changed_.begin(); ok && key != changed_.end(); ++key) {
        auto it = values_.find(*key);
        ok = Write(*key, it == values_.end() ? nullptr : &it->second);
    }
    if (ok) ok = Run(statements_->commit.get());
    if (ok) return {};
    std::string failure = sqlite3_errmsg(db_);
    Run(statements_->rollback.get());
    chunks_->Forget();
    return failure;
}

// Writes one key's value, or removes the key when value is null.
bool PreferenceStore::Write(const std::string& key, const Value* value) {
    if (!value) return EraseRow(key) && chunks_->Erase(key);
    const std::string* text = std::get_if<std::string>(value);
    if (text && chunks_->Holds(text->size())) {
        // The key's row changes only when the value moves into the chunk table.
        if (!chunks_->Knows(key) && !UpsertRow(key, kChunkedString, nullptr)) return false;
        return chunks_->Write(key, *text);
    }
    return UpsertRow(key, static_cast<int>(value->index()), value) && chunks_->Erase(key);
}

// Sets key's row to kind and value; a null value leaves the row's value empty.
bool PreferenceStore::UpsertRow(const std::string& key, int kind, const Value* value) {
    sqlite3_stmt* statement = statements_->upsert.get();
    sqlite3_bind_blob64(statement, 1, key.data(), key.size(), SQLITE_STATIC);
    sqlite3_bind_int(statement, 2, kind);
    if (value) {
        std::visit(
            [statement](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>)
                    sqlite3_bind_int(statement, 3, v);
                else if constexpr (std::is_same_v<T, float>)
                    sqlite3_bind_double(statement, 3, static_cast<double>(v));
                else
                    sqlite3_bind_blob64(statement, 3, v.data(), v.size(), SQLITE_STATIC);
            },
            *value);
    }
    return Run(statement);
}

bool PreferenceStore::EraseRow(const std::string& key) {
    sqlite3_stmt* statement = statements_->erase.get();
    sqlite3_bind_blob64(statement, 1, key.data(), key.size(), SQLITE_STATIC);
    return Run(statement);
}

}  // namespace engine
