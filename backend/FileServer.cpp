#include "backend/FileServer.h"

#include <fstream>
#include <memory>

#include "backend/Http.h"

namespace snortlock::backend {

namespace fs = std::filesystem;

namespace {

const char* ContentType(const fs::path& file) {
    std::string extension = file.extension().string();
    if (extension == ".mp4") return "video/mp4";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".json") return "application/json";
    return "application/octet-stream";
}

}  // namespace

std::optional<fs::path> FileServer::Resolve(const fs::path& root, const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos) return std::nullopt;
    fs::path requested(relative);
    for (const auto& part : requested)
        if (part == "..") return std::nullopt;
    std::error_code error;
    fs::path base = fs::canonical(root, error);
    if (error) return std::nullopt;
    // canonical() follows symlinks, so a link that points out of the folder is caught here.
    fs::path file = fs::canonical(base / requested, error);
    if (error || !fs::is_regular_file(file, error)) return std::nullopt;
    auto [baseEnd, fileIt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (baseEnd != base.end()) return std::nullopt;
    return file;
}

void FileServer::Register(httplib::Server& server) {
    server.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        auto file = Resolve(context_.Folder().FilesDir(), req.matches[1].str());
        if (!file) return Http::Error(res, 404, "Not found");
        auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
        std::error_code error;
        auto size = fs::file_size(*file, error);
        if (error || !*stream) return Http::Error(res, 404, "Not found");
        res.set_header("Accept-Ranges", "bytes");
        // httplib answers an unsatisfiable range with a bogus length; refuse it here.
        for (const auto& [first, last] : req.ranges) {
            bool suffix = first < 0;
            if ((suffix && last <= 0) || (!suffix && static_cast<uintmax_t>(first) >= size)) {
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                // httplib would apply the range to this error body as well; the request is
                // ours to change once handled.
                const_cast<httplib::Request&>(req).ranges.clear();
                return Http::Error(res, 416, "Range Not Satisfiable");
            }
        }
        res.set_content_provider(static_cast<size_t>(size), ContentType(*file),
                                 [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     stream->clear();
                                     stream->seekg(static_cast<std::streamoff>(offset));
                                     size_t chunk = std::min(length, sizeof buffer);
                                     stream->read(buffer, static_cast<std::streamsize>(chunk));
                                     auto got = static_cast<size_t>(stream->gcount());
                                     return got > 0 && sink.write(buffer, got);
                                 });
    });
}

}  // namespace snortlock::backend
