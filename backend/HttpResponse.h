#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backend/HttpRequest.h"

namespace snortlock::backend {

class EventStreamResponse;

// What an endpoint answers: a status with headers and either a body, a part of a file or an
// event stream.
struct HttpResponse {
    struct FilePart {
        std::filesystem::path file;
        uint64_t offset = 0;
        uint64_t length = 0;
    };

    int status = 200;
    HttpHeaders headers;
    std::string body;
    std::optional<FilePart> file;
    std::shared_ptr<EventStreamResponse> stream;

    void SetHeader(const std::string& name, std::string value);
    void SetContent(std::string content, const std::string& contentType);
    // `length` bytes of `file` from `offset` as the body.
    void SetFile(FilePart part, const std::string& contentType);
};

}  // namespace snortlock::backend
