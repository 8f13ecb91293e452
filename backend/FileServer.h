#pragma once
#include <filesystem>
#include <optional>

#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// GET /files/<relative path>: files of the data folder's files/ (Range supported), never
// anything outside it.
class FileServer {
public:
    explicit FileServer(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

    // The file a request names, or nullopt when it is missing or outside the folder.
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root, const std::string& relative);

private:
    ServerContext& context_;
};

}  // namespace snortlock::backend
