// The page runs in a tab of its own for each visit: there is no run to hand pictures to.
#include "platform/runtime/PictureHandOver.h"

namespace kv {

HandOverResult HandOverOrListen(const std::string&, const std::vector<std::string>&)
{
    return {};
}

} // namespace kv
