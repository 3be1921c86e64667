// Whatever was thrown, as the platform's exception: the message the user would read in the error
// box for it. The one place where foreign exceptions get their user-visible form.
#pragma once

#include "platform/runtime/Exception.h"
#include "platform/runtime/OutOfMemory.h"

#include <exception>
#include <new>

namespace kv {

inline Exception CaughtException(const std::exception_ptr& caught)
{
    try {
        std::rethrow_exception(caught);
    } catch (const Exception& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return OutOfMemoryError("std::bad_alloc");
    } catch (const std::exception& error) {
        return Exception("", error.what());
    } catch (...) {
        return Exception("");
    }
}

} // namespace kv
