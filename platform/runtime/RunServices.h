// The one way up from the layers below the application (runtime/, graphics/) to the run: what
// they tell it while they work (a file written, a font file opened) and the one thing they ask
// of it (a pause now and then in long work, for whoever needs the thread meanwhile). The
// application hands one object down when its backend starts (TApplication::UseBackend) and
// takes it back when the run ends; without one nothing listens and nothing pauses, and each call
// costs one check.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class RunServices {
public:
    virtual ~RunServices() = default;
    // The platform wrote this file (a saved frame), of this many bytes.
    virtual void FileWritten(const std::string& path, std::uintmax_t bytes) = 0;
    // Font files are opened only as far as text needs them; the run's trace shows which ones were.
    virtual void FontOpened(const std::string& path) = 0;
    // Between steps of long work (each buffer of a picture file read). A page's program runs on
    // the page's one thread, which would not answer while a picture of hundreds of megapixels
    // decodes.
    virtual void PauseInLongWork() = 0;
};

// The run's services from now on (null: none). The object must outlive its use.
void HandDownRunServices(RunServices* services);

// What the layers below call, each passed on to the run's services if there are any.
void NotifyFileWritten(const std::string& path, std::uintmax_t bytes);
void NotifyFontOpened(const std::string& path);
void PauseInLongWork();

} // namespace kv
