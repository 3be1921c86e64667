// The error box's text rule.
#include "platform/runtime/ErrorText.h"

namespace kv {

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace kv
