/*
 * Holds the writer's escaping, buffer growth, floating-point and whole-document output. Plain
 * strings are copied straight into the buffer; others are escaped into a temporary string first,
 * so that their final length is known when Item reserves room. Each finished value sets comma_,
 * which makes the next Item put a comma first.
 */
#include "engine/json/JsonWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Format.h"

namespace engine {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when it is not one.
std::size_t Utf8Length(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    // Reads the first byte unchecked, so s must not be empty.
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        unsigned char second = byte(1);
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        if (lead == 0xED && second > 0x9F) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        unsigned char second = byte(1);
        if (lead == 0xF0 && second < 0x90) return 0;  // overlong
        if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

void AppendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = JsonWriter::PlainPrefix(s);
    out.append(s.data(), i);
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(s.substr(i));
            // A bad sequence is replaced one byte at a time, so a cut-off E2 82 becomes two
            // replacement characters.
            out.append(n == 0 ? kReplacement : s.substr(i, n));
            i += n == 0 ? 1 : n;
        } else {
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\b': out.append("\\b"); break;
                case '\f': out.append("\\f"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
            }
            ++i;
        }
        const std::size_t plain = JsonWriter::PlainPrefix(s.substr(i));
        out.append(s.data() + i, plain);
        i += plain;
    }
    out.push_back('"');
}

}  // namespace

std::string JsonWriter::EscapedKeyText(std::string_view name) {
    std::string text;
    AppendEscaped(text, name);
    text.push_back(':');
    return text;
}

// Doubling keeps repeated growth cheap, and the requested size wins when it is larger: from 100
// bytes, a need of 101 gives 200 and a need of 500 gives 500. Pointers from earlier Room calls are
// invalid afterwards.
void JsonWriter::Enlarge(std::size_t size) { out_.resize(std::max(size, 2 * out_.size())); }

void JsonWriter::String(std::string_view value) {
    if (IsPlain(value)) {
        Quote(Item(value.size() + 2), value);
    } else {
        std::string escaped;
        AppendEscaped(escaped, value);
        std::memcpy(Item(escaped.size()), escaped.data(), escaped.size());
    }
    comma_ = true;
}

void JsonWriter::Float(float value) { Real(ShortestText(value), std::isfinite(value)); }

void JsonWriter::Double(double value) { Real(ShortestText(value), std::isfinite(value)); }

void JsonWriter::Real(const std::string& text, bool finite) {
    if (!finite) return String(text);
    // The text 3 becomes 3.0 while 1.5 and 1e+20 stay as they are, so each reads back as a
    // floating-point number.
    Plain(text.find_first_of(".eE") == std::string::npos ? text + ".0" : text);
}

// The replace handler keeps dump from throwing on invalid UTF-8. Non-finite numbers inside the
// document come out as null, not as strings as in Double.
void JsonWriter::Value(const Json& value) { Plain(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

}  // namespace engine
