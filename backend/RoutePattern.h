#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace snortlock::backend {

// A route's address: literal text with parameters in braces. "{name}" takes one or more
// characters short of '/', "{name+}" one or more of any, "{name*}" any number, none included.
// A parameter ends where the text after it first appears; the last one where the text that
// ends the address begins. Matching walks the path once, whatever its length.
class RoutePattern {
public:
    // Throws std::invalid_argument for an unclosed brace or two parameters with nothing between.
    explicit RoutePattern(std::string text);

    const std::string& Text() const { return text_; }
    // The literal text before the first parameter; the whole address when there is none.
    const std::string& Prefix() const { return prefix_; }
    bool IsLiteral() const { return params_.empty(); }
    // Whether `path` matches; `values` then holds the path and each parameter's value.
    bool Match(std::string_view path, std::vector<std::string>& values) const;

private:
    enum class Kind { Segment, OneOrMore, Any };
    struct Param {
        Kind kind;
        std::string after;  // the literal text up to the next parameter or the end
    };

    std::string text_;
    std::string prefix_;
    std::vector<Param> params_;
};

}  // namespace snortlock::backend
