#pragma once
#include <charconv>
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
    explicit JsonWriter(std::string buffer) : out_(std::move(buffer)) { out_.resize(out_.capacity()); }

    void BeginObject() { *Item(1) = '{'; comma_ = false; }
    void EndObject() { Close('}'); }
    void BeginArray() { *Item(1) = '['; comma_ = false; }
    void EndArray() { Close(']'); }
    void Key(std::string_view name) {
        if (IsPlain(name)) {
            *Quote(Item(name.size() + 3), name) = ':';
        } else {
            EscapedKey(EscapedKeyText(name));
        }
        comma_ = false;
    }
    // A key already written as JSON with its colon, e.g. "\"watched\":" (see EscapedKeyText).
    void EscapedKey(std::string_view escaped) {
        std::memcpy(Item(escaped.size()), escaped.data(), escaped.size());
        comma_ = false;
    }
    static std::string EscapedKeyText(std::string_view name);

    void Null() { Plain("null"); }
    void Bool(bool value) { Plain(value ? std::string_view("true") : std::string_view("false")); }
    void Int(std::int64_t value) { Number(value); }
    void UInt(std::uint64_t value) { Number(value); }
    // Floats are written by their shortest text, so 0.1f is written 0.1 and reads back exact;
    // a whole number keeps a ".0"; NaN and the infinities are written as strings.
    void Float(float value);
    void Double(double value);
    // Invalid UTF-8 is written as U+FFFD so that the output is always valid JSON.
    void String(std::string_view value);
    void Value(const Json& value);

    std::string Take() {
        out_.resize(size_);
        size_ = 0;
        return std::move(out_);
    }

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

    // Room for size more bytes at the end of the text, which is out_'s first size_ bytes; out_
    // itself only grows (doubling), so a token costs a compare and a copy.
    char* Room(std::size_t size) {
        if (size_ + size > out_.size()) Enlarge(size_ + size);
        char* at = out_.data() + size_;
        size_ += size;
        return at;
    }
    // The same after the comma that goes before every key and every value that does not follow
    // a key or stand first in its container.
    char* Item(std::size_t size) {
        char* at = Room(comma_ + size);
        if (comma_) *at++ = ',';
        return at;
    }
    // Writes "text" at `at` (text needs no escaping); returns the byte after the closing quote.
    static char* Quote(char* at, std::string_view text) {
        *at++ = '"';
        std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '"';
        return at;
    }
    void Close(char bracket) {
        *Room(1) = bracket;
        comma_ = true;
    }
    void Plain(std::string_view text) {
        std::memcpy(Item(text.size()), text.data(), text.size());
        comma_ = true;
    }
    template <class N>
    void Number(N value) {
        char digits[24];
        Plain(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
    }
    void Enlarge(std::size_t size);
    void Real(const std::string& text, bool finite);

    std::string out_;
    std::size_t size_ = 0;
    bool comma_ = false;
};

}  // namespace engine
