// FormatText: fills %s and %d of a texts-table pattern in turn; SystemErrorText builds the
// platform's system-error message from a code and the system's description of it.
#include "platform/runtime/Format.h"

#include "platform/runtime/Texts.h"

namespace kv {

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArgument> arguments)
{
    std::string result;
    result.reserve(pattern.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 == pattern.size()) {
            result += c;
            continue;
        }
        const char kind = pattern[i + 1];
        if (kind == '%') {
            result += '%';
            ++i;
        } else if (kind == 's' || kind == 'd') {
            if (next != arguments.end())
                result += (next++)->Text();
            ++i;
        } else {
            result += c; // not a placeholder: keep the byte as it is
        }
    }
    return result;
}

namespace {
struct SystemErrorDescription {
    int code;
    const char* description;
};

constexpr SystemErrorDescription SystemErrorDescriptions[] = {
    {Texts::OutOfMemoryCode, Texts::OutOfMemoryDescription},
    {Texts::InvalidParameterCode, Texts::InvalidParameterDescription},
};
} // namespace

std::string SystemErrorText(int code)
{
    const char* description = "";
    for (const auto& entry : SystemErrorDescriptions)
        if (entry.code == code)
            description = entry.description;
    return FormatText(Texts::SystemError, {code, description});
}

} // namespace kv
