#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine {

// Writes compact JSON (no blanks, no line breaks) straight into a string, so that large records
// such as the category stats are written without building a document first.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);

    void Null();
    void Bool(bool value);
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    // Floats are written by their shortest text, so 0.1f is written 0.1 and reads back exact;
    // a whole number keeps a ".0"; NaN and the infinities are written as strings.
    void Float(float value);
    void Double(double value);
    // Invalid UTF-8 is written as U+FFFD so that the output is always valid JSON.
    void String(std::string_view value);
    void Value(const Json& value);

    const std::string& Text() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    void Separate();
    void Real(const std::string& text, bool finite);

    std::string out_;
};

}  // namespace engine
