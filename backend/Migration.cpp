/*
 * Copies one store into another through a StoreContent held whole in memory. The folder's lock,
 * the source file and the empty destination are checked in that order before anything is exported,
 * and the summary is written only once Import has returned.
 */
#include "backend/Migration.h"

#include <stdexcept>

#include "backend/DataFolder.h"
#include "backend/PostgresStore.h"
#include "backend/SqliteStore.h"

namespace snortlock::backend {

void Migration::Run(const std::filesystem::path& dataDir, const std::string& target, std::ostream& out) {
    if (target.empty()) throw std::invalid_argument("--store is required: the PostgreSQL database to fill");
    DataFolder folder(dataDir);
    if (!folder.TryLock()) throw std::runtime_error("a server is serving " + dataDir.string() + "; stop it first");
    if (!std::filesystem::exists(folder.DatabaseFile()))
        throw std::runtime_error(dataDir.string() + " holds no store to migrate");
    SqliteStore source(folder.DatabaseFile().string());
    PostgresStore destination(target);
    if (!destination.Empty()) throw std::runtime_error("the PostgreSQL database is not empty; migrate fills only an empty one");
    StoreContent content = source.Export();
    // Added before Import, so that the secrets commit in the same transaction as the rest and a
    // failure leaves neither behind.
    for (const char* secret : {"token-secret", "admin-credential"}) content.secrets.emplace_back(secret, folder.Secret(secret));
    destination.Import(content);
    out << "migrated " << dataDir.string() << ": " << content.users.size() << " accounts, " << content.events.size()
        << " events, " << content.messages.size() << " push messages, " << content.writeIds.size() << " write ids\n";
}

}  // namespace snortlock::backend
