/*
 * Splits a route into a literal prefix and parameters, each with the literal text that follows it,
 * then matches paths against these from left to right without backtracking.
 */
#include "backend/RoutePattern.h"

#include <stdexcept>

namespace snortlock::backend {

RoutePattern::RoutePattern(std::string text) : text_(std::move(text)) {
    // Literal characters go to the prefix first, then to the newest parameter's `after`. The
    // pointer is set again after each push_back, which may move the elements.
    std::string* literal = &prefix_;
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] != '{') {
            literal->push_back(text_[i]);
            continue;
        }
        size_t close = text_.find('}', i);
        if (close == std::string::npos) throw std::invalid_argument("Unclosed parameter in route " + text_);
        if (!params_.empty() && params_.back().after.empty())
            throw std::invalid_argument("Adjacent parameters in route " + text_);
        char last = text_[close - 1];
        // "/a/{x+}:go" gives the prefix "/a/" and a OneOrMore parameter followed by ":go".
        params_.push_back({last == '+' ? Kind::OneOrMore : last == '*' ? Kind::Any : Kind::Segment, {}});
        literal = &params_.back().after;
        i = close;
    }
}

bool RoutePattern::Match(std::string_view path, std::vector<std::string>& values) const {
    if (!path.starts_with(prefix_)) return false;
    std::string_view rest = path.substr(prefix_.size());
    if (params_.empty()) {
        if (!rest.empty()) return false;
        values.assign(1, std::string(path));
        return true;
    }
    // Values are gathered apart, so a failed match leaves the caller's `values` untouched.
    std::vector<std::string> found{std::string(path)};
    for (size_t i = 0; i < params_.size(); ++i) {
        const Param& param = params_[i];
        size_t end;
        if (i + 1 < params_.size()) {
            end = rest.find(param.after);
        } else {
            // The last parameter must reach the path's end: with ":go" after it, "b:go:go" yields
            // "b:go", where a forward search would stop at "b".
            end = rest.ends_with(param.after) ? rest.size() - param.after.size() : std::string_view::npos;
        }
        if (end == std::string_view::npos) return false;
        std::string_view value = rest.substr(0, end);
        if (param.kind != Kind::Any && value.empty()) return false;
        if (param.kind == Kind::Segment && value.find('/') != std::string_view::npos) return false;
        found.emplace_back(value);
        rest.remove_prefix(end + param.after.size());
    }
    values = std::move(found);
    return true;
}

}  // namespace snortlock::backend
