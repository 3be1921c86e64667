// The hand-over message, the same on every system: "KVPICS1\0", the count and the message's
// whole size (32-bit little-endian each, header included), then each name as its length and its
// UTF-8 bytes.
#include "platform/runtime/PictureHandOver.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace kv {

namespace {

constexpr char Signature[8] = {'K', 'V', 'P', 'I', 'C', 'S', '1', '\0'};
// Far more than any drop: a message beyond these is no hand-over of ours.
constexpr std::size_t MostBytes = 16u << 20;
constexpr std::uint32_t MostNames = 100000;

void Put(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((value >> shift) & 0xFF));
}

std::uint32_t Get(const std::string& in, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | std::uint8_t(in[at + std::size_t(i)]);
    return value;
}

} // namespace

std::string EncodeHandOver(const std::vector<std::string>& pictures)
{
    std::string message(Signature, sizeof Signature);
    Put(message, std::uint32_t(pictures.size()));
    Put(message, 0); // the size, filled in below
    for (const std::string& name : pictures) {
        Put(message, std::uint32_t(name.size()));
        message += name;
    }
    const std::uint32_t size = std::uint32_t(message.size());
    for (int i = 0; i < 4; ++i)
        message[12 + std::size_t(i)] = char((size >> (8 * i)) & 0xFF);
    return message;
}

std::size_t HandOverMessageSize(const std::string& head)
{
    if (head.size() < HandOverHeadSize || std::memcmp(head.data(), Signature, sizeof Signature) != 0)
        return 0;
    const std::size_t size = Get(head, 12);
    return size >= HandOverHeadSize && size <= MostBytes ? size : 0;
}

bool DecodeHandOver(const std::string& message, std::vector<std::string>& pictures)
{
    if (HandOverMessageSize(message) != message.size())
        return false;
    const std::uint32_t count = Get(message, 8);
    if (count > MostNames)
        return false;
    std::vector<std::string> names;
    std::size_t at = HandOverHeadSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (message.size() - at < 4)
            return false;
        const std::size_t length = Get(message, at);
        at += 4;
        // An empty name or one with a NUL names no file.
        if (length == 0 || message.size() - at < length)
            return false;
        names.push_back(message.substr(at, length));
        at += length;
        if (names.back().find('\0') != std::string::npos)
            return false;
    }
    if (at != message.size())
        return false;
    pictures = std::move(names);
    return true;
}

} // namespace kv
