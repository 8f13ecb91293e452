/*
 * Serves files from the data folder over HTTP, whole or in part. Resolve turns the requested name
 * into a canonical path and refuses what lies outside the root; the handler then takes the size,
 * lets ByteRange judge the Range header and hands path, offset and length to the response. Missing
 * and refused files get the same 404.
 */
#include "backend/FileServer.h"

#include "backend/ByteRange.h"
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
    // A leading slash makes the path absolute, and joining it to the base would then drop the
    // base.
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
    // Compares whole path components, not characters: with base /data/files, the file
    // /data/files2/a stops at files2 and is refused, though its text starts with the base.
    auto [baseEnd, fileIt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (baseEnd != base.end()) return std::nullopt;
    return file;
}

void FileServer::Register(HttpRouter& server) {
    server.Get("/files/{path+}", [this](const HttpRequest& req, HttpResponse& res) {
        auto file = Resolve(context_.Folder().FilesDir(), req.matches[1]);
        if (!file) return Http::Error(res, 404, "Not found");
        std::error_code error;
        // The file can vanish after Resolve found it, so this error is a 404 too.
        auto size = fs::file_size(*file, error);
        if (error) return Http::Error(res, 404, "Not found");
        res.SetHeader("Accept-Ranges", "bytes");
        ByteRange range = ByteRange::Parse(req.Header("Range"), size);
        switch (range.kind) {
            case ByteRange::Kind::Unsatisfiable:
                res.SetHeader("Content-Range", "bytes */" + std::to_string(size));
                return Http::Error(res, 416, "Range Not Satisfiable");
            case ByteRange::Kind::Part:
                res.status = 206;
                res.SetHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                                   "/" + std::to_string(size));
                // Both ends of a range are inclusive: first 0 and last 99 make 100 bytes.
                return res.SetFile({*file, range.first, range.last - range.first + 1}, ContentType(*file));
            case ByteRange::Kind::Whole:
                return res.SetFile({*file, 0, size}, ContentType(*file));
        }
    });
}

}  // namespace snortlock::backend
