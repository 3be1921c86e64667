// The path style of file: addresses on Windows.
#include "platform/shell/FileAddress.h"

namespace kv {

PathStyle SystemPathStyle()
{
    return PathStyle::Windows;
}

} // namespace kv
