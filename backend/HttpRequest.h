#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace snortlock::backend {

// Header names compare without case, as HTTP says.
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, CaseInsensitiveLess>;

// A request as the endpoints see it: the decoded path, the query (and form body) parameters,
// the headers and the whole body.
struct HttpRequest {
    std::string method;
    std::string target;  // as sent, with its query
    std::string path;    // percent-decoded, without the query
    std::multimap<std::string, std::string> params;
    HttpHeaders headers;
    std::string body;
    std::vector<std::string> matches;  // the route's groups; [0] is the whole path
    std::string peer;                  // the client's address, for limits per client

    // The first value, or "" when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    std::string Param(std::string_view name) const;
    bool HasParam(std::string_view name) const;

    // Splits the target (origin or absolute form) into path and params. False when it is
    // neither.
    bool SetTarget(std::string target);
    // Adds "a=1&b=2" (decoded, '+' as space) to params.
    void AddParams(std::string_view query);
};

}  // namespace snortlock::backend
