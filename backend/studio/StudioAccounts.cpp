/*
 * Keeps sign-in accounts as settings in the store, one entry per name with the password's hash as
 * its value. Register puts Set and Remove behind the admin gate, while Verify and Names read the
 * entries back. They share one key prefix and one rule: an empty value means that there is no such
 * account.
 */
#include "backend/studio/StudioAccounts.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "backend/Crypto.h"
#include "backend/Http.h"

namespace snortlock::backend {

namespace {

constexpr const char* kPrefix = "studio_user:";

// The admin's name is refused because Verify answers it before looking in the store, so such an
// entry could never be used.
bool IsValidName(const std::string& name) {
    return !name.empty() && name.size() <= 40 && name != StudioAccounts::kAdminName &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

// The result holds its own random salt and cost settings, so equal passwords give different
// strings and Verify needs nothing else stored.
std::string Hash(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory hashing a password");
    return hash;
}

}  // namespace

StudioAccounts::StudioAccounts(ServerContext& context) : context_(context) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

void StudioAccounts::Register(HttpRouter& server) {
    const std::string address = "/admin/studio/users/{name}";
    server.Put(address, [this](const HttpRequest& req, HttpResponse& res) {
        auto body = Http::ParseBody(req);
        // The object test comes first, as indexing other JSON types by name fails; a missing
        // password reads as null and gets the 400.
        if (!body || !body->is_object() || !(*body)["password"].is_string())
            return Http::Error(res, 400, "expected {\"password\": string}");
        if (std::string problem = Set(req.matches[1], (*body)["password"]); !problem.empty())
            return Http::Error(res, 400, problem);
        res.status = 204;
    }, context_.AdminGate());
    server.Delete(address, [this](const HttpRequest& req, HttpResponse& res) {
        Remove(req.matches[1]);
        res.status = 204;
    }, context_.AdminGate());
}

std::string StudioAccounts::Set(const std::string& name, const std::string& password) {
    if (!IsValidName(name)) return "a name is 1 to 40 letters, digits, '.', '-' or '_', and not admin";
    if (password.size() < 10 || password.size() > 200) return "a password is 10 to 200 characters";
    context_.GetStore().SetSetting(kPrefix + name, Hash(password));
    return {};
}

void StudioAccounts::Remove(const std::string& name) { context_.GetStore().SetSetting(kPrefix + name, ""); }

std::vector<std::string> StudioAccounts::Names() {
    std::vector<std::string> names;
    for (const auto& [key, hash] : context_.GetStore().SettingsWithPrefix(kPrefix))
        if (!hash.empty()) names.push_back(key.substr(std::string(kPrefix).size()));
    return names;
}

bool StudioAccounts::Verify(const std::string& name, const std::string& password) {
    if (name == kAdminName) return Crypto::ConstantTimeEquals(password, context_.AdminCredential());
    auto stored = IsValidName(name) ? context_.GetStore().GetSetting(kPrefix + name) : std::nullopt;
    bool known = stored && !stored->empty();
    std::call_once(unknownOnce_, [this] { unknownHash_ = Hash(Crypto::RandomToken(16)); });
    const std::string& hash = known ? *stored : unknownHash_;
    // Runs before known is consulted, so an unknown name costs a hash check too; putting known
    // first in one && would skip it.
    bool matches = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    return known && matches;
}

}  // namespace snortlock::backend
