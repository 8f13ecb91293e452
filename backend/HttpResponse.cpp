/*
 * Fills in a response's headers and its text or file content, setting the content type together
 * with the content.
 */
#include "backend/HttpResponse.h"

namespace snortlock::backend {

void HttpResponse::SetHeader(const std::string& name, std::string value) {
    // The headers are a multimap, so without the erase a second call would add a duplicate.
    headers.erase(name);
    headers.emplace(name, std::move(value));
}

void HttpResponse::SetContent(std::string content, const std::string& contentType) {
    body = std::move(content);
    SetHeader("Content-Type", contentType);
}

void HttpResponse::SetFile(FilePart part, const std::string& contentType) {
    file = std::move(part);
    SetHeader("Content-Type", contentType);
}

}  // namespace snortlock::backend
