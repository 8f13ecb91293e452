/*
 * Walks the top-level boxes from offset 0, hopping from header to header by each box's length, and
 * turns the first broken one into a message. Both entry points share this walk and differ only in
 * the reader they pass to it: one copies from memory, the other seeks in a file stream. Box
 * contents are not looked at, so an empty result says nothing about whether the media inside can
 * be played.
 */
#include "engine/core/Mp4Check.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace engine {
namespace {

// Reads `count` bytes at `offset` into `out`; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

std::uint64_t BigEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    // The first byte ends up highest: 00 00 01 00 gives 256.
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

std::string BoxName(const std::uint8_t* type) {
    std::string name;
    // Bytes outside printable ASCII become '?', so a garbage type still gives a readable message.
    for (int i = 0; i < 4; ++i) name.push_back(type[i] >= 0x20 && type[i] < 0x7f ? static_cast<char>(type[i]) : '?');
    return name;
}

std::string Check(std::uint64_t size, const ReadAt& read) {
    if (size == 0) return "the file is empty";
    bool ftyp = false, moov = false;
    std::uint64_t offset = 0;
    // offset never passes size, as each length is checked against what is left; this keeps size -
    // offset from wrapping around.
    while (offset < size) {
        std::uint8_t header[16];
        if (size - offset < 8 || !read(offset, header, 8))
            return "a box header at " + std::to_string(offset) + " is cut short (" + std::to_string(size) + " bytes)";
        std::uint64_t length = BigEndian(header, 4);
        std::string name = BoxName(header + 4);
        std::uint64_t headerLength = 8;
        if (length == 1) {  // the length follows as 64 bits
            if (size - offset < 16 || !read(offset + 8, header + 8, 8))
                return "box '" + name + "' at " + std::to_string(offset) + " is cut short";
            length = BigEndian(header + 8, 8);
            headerLength = 16;
        } else if (length == 0) {  // the last box, running to the end of the file
            length = size - offset;
        }
        // A length smaller than its own header would stall the walk or land inside the header;
        // past this check each round advances at least 8 bytes.
        if (length < headerLength)
            return "box '" + name + "' at " + std::to_string(offset) + " has an impossible length " +
                   std::to_string(length);
        if (length > size - offset)
            return "box '" + name + "' at " + std::to_string(offset) + " runs past the end (" + std::to_string(size) +
                   " bytes)";
        ftyp = ftyp || name == "ftyp";
        moov = moov || name == "moov";
        offset += length;
    }
    if (!ftyp) return "no 'ftyp' box";
    if (!moov) return "no 'moov' box";
    return {};
}

}  // namespace

std::string Mp4Check::Bytes(std::span<const std::uint8_t> bytes) {
    return Check(bytes.size(), [bytes](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        // Compared by subtraction, because offset + count could overflow.
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::copy_n(bytes.data() + offset, count, out);
        return true;
    });
}

std::string Mp4Check::File(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return "cannot open " + path;
    // The stream was opened at its end, so this position is the file's size.
    auto end = in.tellg();
    if (end < 0) return "cannot read " + path;
    return Check(static_cast<std::uint64_t>(end), [&in](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        // A short read leaves the stream failed for later seeks too, but Check stops at the first
        // false.
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return in.gcount() == static_cast<std::streamsize>(count);
    });
}

}  // namespace engine
