#pragma once
#include <cstdint>
#include <cstring>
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
        if (IsPlain(name)) {
            char* at = Grow(name.size() + 3);
            *at++ = '"';
            std::memcpy(at, name.data(), name.size());
            at[name.size()] = '"';
            at[name.size() + 1] = ':';
        } else {
            Separate();
            AppendString(name);
            out_.push_back(':');
        }
        comma_ = false;
    }
    // A key already written as JSON with its colon, e.g. "\"watched\":" (see EscapedKeyText).
    void EscapedKey(std::string_view escaped) {
        std::memcpy(Grow(escaped.size()), escaped.data(), escaped.size());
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

    // Whether text is written as it is between quotes: printable ASCII without quotes or
    // backslashes. Checked eight bytes at a time, as keys and clip names nearly always are.
    static bool IsPlain(std::string_view text) { return PlainPrefix(text) == text.size(); }
    static std::size_t PlainPrefix(std::string_view text) {
        std::size_t n = 0;
        for (std::uint64_t word; n + 8 <= text.size(); n += 8) {
            std::memcpy(&word, text.data() + n, 8);
            if (NeedsEscape(word)) break;
        }
        while (n < text.size() && IsPlainByte(static_cast<unsigned char>(text[n]))) ++n;
        return n;
    }

private:
    static constexpr bool IsPlainByte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
    // Whether any of the 8 bytes needs escaping: a control byte, a quote, a backslash or a byte
    // of a multi-byte sequence (those are then looked at one by one).
    static constexpr bool NeedsEscape(std::uint64_t word) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
        const std::uint64_t below0x20 = (word - 0x20 * kOnes) & ~word & kHigh;
        return (below0x20 | hasZero(word ^ ('"' * kOnes)) | hasZero(word ^ ('\\' * kOnes)) | (word & kHigh)) != 0;
    }

    // Room for size more bytes after the separating comma (if one is due), in one step.
    char* Grow(std::size_t size) {
        const std::size_t at = out_.size();
        out_.resize(at + comma_ + size);
        char* p = out_.data() + at;
        if (comma_) *p++ = ',';
        return p;
    }
    // A comma goes before every key and every value that does not follow a key or stand first
    // in its container.
    void Separate() {
        if (comma_) out_.push_back(',');
    }
    void Open(char bracket) {
        *Grow(1) = bracket;
        comma_ = false;
    }
    void Close(char bracket) {
        out_.push_back(bracket);
        comma_ = true;
    }
    void Plain(std::string_view text) {
        std::memcpy(Grow(text.size()), text.data(), text.size());
        comma_ = true;
    }
    void AppendString(std::string_view value);
    void Real(const std::string& text, bool finite);

    std::string out_;
    bool comma_ = false;
};

}  // namespace engine
