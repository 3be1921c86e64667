// The one listener for files the platform writes, and the one for font files it opens.
#include "platform/runtime/FileEvents.h"

namespace kv {

namespace {
FileWrittenObserver& Observer()
{
    static FileWrittenObserver observer;
    return observer;
}

FontOpenedObserver& FontObserver()
{
    static FontOpenedObserver observer;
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

void SetFontOpenedObserver(FontOpenedObserver observer)
{
    FontObserver() = std::move(observer);
}

void NotifyFontOpened(const std::string& path)
{
    if (FontObserver())
        FontObserver()(path);
}

} // namespace kv
