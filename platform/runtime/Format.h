// Fills a text pattern from the texts table: each %s or %d takes the next argument in turn.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

// One argument of FormatText: a text or a number.
class FormatArgument {
public:
    FormatArgument(std::string_view text)
        : m_text(text)
    {
    }
    FormatArgument(const char* text)
        : m_text(text)
    {
    }
    FormatArgument(const std::string& text)
        : m_text(text)
    {
    }
    FormatArgument(int number)
        : m_text(std::to_string(number))
    {
    }
    FormatArgument(long long number)
        : m_text(std::to_string(number))
    {
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// "%%" gives "%"; a pattern with more placeholders than arguments leaves the rest empty.
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArgument> arguments);

// The platform's system error: "システムエラー。コード：8." + line break + description.
std::string SystemErrorText(int code);

} // namespace kv
