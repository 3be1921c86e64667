// The path style of file: addresses on POSIX systems.
#include "platform/shell/FileAddress.h"

namespace kv {

PathStyle SystemPathStyle()
{
    return PathStyle::Posix;
}

} // namespace kv
