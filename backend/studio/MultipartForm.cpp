/*
 * Splits a form body into its parts in one forward pass and keeps the named parts' bytes in a map.
 * Parse steps from delimiter to delimiter and gives up with nullopt at the first malformed step,
 * so a caller gets a complete form or none. Field then only looks in that map.
 */
#include "backend/studio/MultipartForm.h"

namespace snortlock::backend {

namespace {

// The value of `name="..."` in a part's headers.
std::optional<std::string> Quoted(std::string_view headers, std::string_view name) {
    // The leading space, or the ';' of the second try, keeps name=" from matching inside
    // filename=".
    std::string key = " " + std::string(name) + "=\"";
    size_t start = headers.find(key);
    if (start == std::string_view::npos) key = ";" + std::string(name) + "=\"", start = headers.find(key);
    if (start == std::string_view::npos) return std::nullopt;
    start += key.size();
    size_t end = headers.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(headers.substr(start, end - start));
}

}  // namespace

std::optional<MultipartForm> MultipartForm::Parse(std::string_view contentType, std::string_view body) {
    if (!contentType.starts_with("multipart/form-data")) return std::nullopt;
    size_t at = contentType.find("boundary=");
    if (at == std::string_view::npos) return std::nullopt;
    std::string boundary(contentType.substr(at + 9));
    if (size_t semicolon = boundary.find(';'); semicolon != std::string::npos) boundary.resize(semicolon);
    if (boundary.size() > 1 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty() || boundary.size() > 70) return std::nullopt;
    const std::string delimiter = "--" + boundary;
    MultipartForm form;
    size_t position = body.find(delimiter);
    if (position == std::string_view::npos) return std::nullopt;
    while (true) {
        position += delimiter.size();
        if (body.substr(position, 2) == "--") return form;
        if (body.substr(position, 2) != "\r\n") return std::nullopt;
        position += 2;
        size_t headersEnd = body.find("\r\n\r\n", position);
        if (headersEnd == std::string_view::npos) return std::nullopt;
        std::string_view headers = body.substr(position, headersEnd - position);
        // The CRLF before a delimiter belongs to the delimiter, not to the value: with headersEnd
        // at 50 and next at 60, the value is the 6 bytes from 54.
        size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string_view::npos) return std::nullopt;
        auto name = Quoted(headers, "name");
        // A repeated name keeps its last part; a part without a name is skipped.
        if (name) form.fields_[*name] = std::string(body.substr(headersEnd + 4, next - headersEnd - 4));
        // Steps over the CRLF onto the delimiter, where the loop expects to start.
        position = next + 2;
    }
}

std::string MultipartForm::Field(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? std::string() : it->second;
}

}  // namespace snortlock::backend
