#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace snortlock::backend {

// A multipart/form-data body (a form with a file): each part by its field name.
class MultipartForm {
public:
    // nullopt when the body is not such a form of that content type.
    static std::optional<MultipartForm> Parse(std::string_view contentType, std::string_view body);
    // The part's bytes, "" when absent.
    std::string Field(const std::string& name) const;

private:
    std::map<std::string, std::string> fields_;
};

}  // namespace snortlock::backend
