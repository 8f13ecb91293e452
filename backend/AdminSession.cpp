#include "backend/AdminSession.h"

#include <stdexcept>

#include "backend/Server.h"

namespace snortlock::backend {

namespace {

std::string PercentEncode(const std::string& key) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

AdminSession::AdminSession(const std::filesystem::path& dataDir) : folder_(dataDir) {
    if (folder_.TryLock()) {
        ServerOptions options;
        options.dataDir = dataDir;
        server_ = std::make_unique<Server>(options, folder_);
        server_->Bind();
        baseUrl_ = server_->BaseUrl();
        server_->Start();
    } else {
        auto published = folder_.PublishedAddress();
        if (!published) throw std::runtime_error("a server holds " + dataDir.string() + " but published no address");
        baseUrl_ = *published;
    }
    credential_ = folder_.Secret("admin-credential");
    client_ = std::make_unique<httplib::Client>(baseUrl_);
    client_->set_read_timeout(60, 0);
}

AdminSession::~AdminSession() {
    client_.reset();
    if (server_) server_->Stop();
}

std::string AdminSession::Send(const std::string& method, const std::string& path, const std::string& body,
                               const httplib::Headers& headers) {
    httplib::Headers all = headers;
    all.emplace("Authorization", "Admin " + credential_);
    auto send = [&] {
        if (method == "GET") return client_->Get(path.c_str(), all);
        if (method == "PUT") return client_->Put(path.c_str(), all, body, "application/json");
        if (method == "POST") return client_->Post(path.c_str(), all, body, "application/json");
        if (method == "PATCH") return client_->Patch(path.c_str(), all, body, "application/json");
        if (method == "DELETE") return client_->Delete(path.c_str(), all);
        throw std::invalid_argument("unsupported method " + method);
    };
    httplib::Result result = send();
    if (!result) throw std::runtime_error("no answer from " + baseUrl_ + ": " + httplib::to_string(result.error()));
    if (result->status < 200 || result->status >= 300)
        throw std::runtime_error(method + " " + path + " answered " + std::to_string(result->status) + ": " +
                                 result->body);
    return result->body;
}

std::string AdminSession::DatabaseAddress(const std::string& path) {
    std::string address;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) address.append("/").append(PercentEncode(path.substr(start, end - start)));
        start = end + 1;
    }
    if (address.empty()) address = "/";
    return address.append(".json");
}

Json AdminSession::Get(const std::string& path) { return Json::parse(Send("GET", DatabaseAddress(path))); }

void AdminSession::Put(const std::string& path, const Json& value) {
    Send("PUT", DatabaseAddress(path) + "?print=silent", value.dump());
}

}  // namespace snortlock::backend
