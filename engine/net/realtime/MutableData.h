#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::realtime {

// The data a transaction handler is given: the node's current value, which the handler reads
// and changes through child views. A view shares the tree of the node it came from.
class MutableData {
public:
    explicit MutableData(nlohmann::json value);

    MutableData Child(std::string_view path) const;
    bool HasChild(std::string_view path) const;
    // The value here, null when absent.
    nlohmann::json Value() const;
    void SetValue(nlohmann::json value);
    std::string Key() const;

    // The whole tree the views share (what the transaction commits).
    const nlohmann::json& Root() const { return *root_; }

private:
    MutableData(std::shared_ptr<nlohmann::json> root, std::vector<std::string> segments);

    std::shared_ptr<nlohmann::json> root_;
    std::vector<std::string> segments_;
};

class TransactionResult {
public:
    static TransactionResult Success(const MutableData& data) { return TransactionResult(true, data.Root()); }
    static TransactionResult Abort() { return TransactionResult(false, nullptr); }

    bool IsSuccess() const { return success_; }
    const nlohmann::json& Value() const { return value_; }

private:
    TransactionResult(bool success, nlohmann::json value) : success_(success), value_(std::move(value)) {}
    bool success_;
    nlohmann::json value_;
};

}  // namespace engine::realtime
