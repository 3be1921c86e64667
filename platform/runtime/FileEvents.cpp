// The one listener for files the platform writes.
#include "platform/runtime/FileEvents.h"

namespace kv {

namespace {
FileWrittenObserver& Observer()
{
    static FileWrittenObserver observer;
    return observer;
}
} // namespace

void SetFileWrittenObserver(FileWrittenObserver observer)
{
    Observer() = std::move(observer);
}

void NotifyFileWritten(const std::string& path, std::uintmax_t bytes)
{
    if (Observer())
        Observer()(path, bytes);
}

} // namespace kv
