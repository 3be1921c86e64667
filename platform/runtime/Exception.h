// The platform's exception: the one way a failure reaches the user. It carries the
// user-visible message, spelled as the platform words it, and a developer detail that is never shown.
#pragma once

#include <exception>
#include <string>

namespace kv {

class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string detail = {})
        : m_message(std::move(message))
        , m_detail(std::move(detail))
    {
    }
    const std::string& Message() const { return m_message; }
    // For developers only (logs, test failures): which field or step was bad.
    const std::string& Detail() const { return m_detail; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
    std::string m_detail;
};

// The silent exception: the loop drops it without an error box.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

} // namespace kv
