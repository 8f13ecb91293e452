#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine {

// Writes compact JSON (no blanks, no line breaks) straight into a string, so that large records
// such as the category stats are written without building a document first. The token calls
// are inline: the stats write tens of thousands of them per save.
class JsonWriter {
public:
    JsonWriter() = default;
    // Writes into buffer's storage (its text is dropped), so that a caller writing the same
    // large record again and again allocates once.
    explicit JsonWriter(std::string buffer) : out_(std::move(buffer)) { out_.clear(); }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view name) {
        Separate();
        AppendString(name);
        out_.push_back(':');
        comma_ = false;
    }
    // A key already written as JSON with its colon, e.g. "\"watched\":" (see EscapedKey).
    void EscapedKey(std::string_view escaped) {
        Separate();
        out_.append(escaped);
        comma_ = false;
    }
    static std::string EscapedKeyText(std::string_view name);

    void Null() { Plain("null"); }
    void Bool(bool value) { Plain(value ? std::string_view("true") : std::string_view("false")); }
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    // Floats are written by their shortest text, so 0.1f is written 0.1 and reads back exact;
    // a whole number keeps a ".0"; NaN and the infinities are written as strings.
    void Float(float value);
    void Double(double value);
    // Invalid UTF-8 is written as U+FFFD so that the output is always valid JSON.
    void String(std::string_view value) {
        Separate();
        AppendString(value);
        comma_ = true;
    }
    void Value(const Json& value);

    const std::string& Text() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    // A comma goes before every key and every value that does not follow a key or stand first
    // in its container.
    void Separate() {
        if (comma_) out_.push_back(',');
    }
    void Open(char bracket) {
        Separate();
        out_.push_back(bracket);
        comma_ = false;
    }
    void Close(char bracket) {
        out_.push_back(bracket);
        comma_ = true;
    }
    void Plain(std::string_view text) {
        Separate();
        out_.append(text);
        comma_ = true;
    }
    void AppendString(std::string_view value);
    void Real(const std::string& text, bool finite);

    std::string out_;
    bool comma_ = false;
};

}  // namespace engine
