// The module's one export, KelvaneCreateQtBackend: checks that Qt can reach a display before it
// starts Qt (whose xcb platform aborts the process when there is none), then builds the backend.
#include "platform/backend/QtBackendEntry.h"

#include "platform/backend/qt/DesktopMotion.h"
#include "platform/backend/qt/QtBackend.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

using XcbConnection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;
using WaylandConnection = std::unique_ptr<wl_display, void (*)(wl_display*)>;

// X11 whenever there is an X display (XWayland under a Wayland session): windows are placed
// where the platform puts them, off screen included, and slide in. Wayland lets no program place
// its windows, so a session without XWayland shows the window where the compositor puts it.
enum class DisplayKind { X11, Wayland };

struct DisplayInfo {
    DisplayKind kind = DisplayKind::X11;
    bool windowManagerRunning = false;
    // Kept open until Qt has its own connection: an X server whose last client leaves resets
    // itself (Xvfb then compiles its keymap again), and Qt's connection would wait for that.
    XcbConnection connection {nullptr, xcb_disconnect};
};

// The platform Qt starts on. Qt reads it while it starts; afterwards the earlier value comes
// back, so that a browser started for an address does not inherit it. The desktop's scale (Qt's
// device pixel ratio, from Xft.dpi or the session's QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS)
// is left to Qt: the backend works in Qt's logical pixels, and a framebuffer pixel is shown as a
// square of the scale's device pixels, as the desktop shows any program made for 96 dots per inch.
class QtStartEnvironment {
public:
    explicit QtStartEnvironment(DisplayKind kind)
    {
        Set("QT_QPA_PLATFORM", kind == DisplayKind::X11 ? "xcb" : "wayland");
    }
    ~QtStartEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    QtStartEnvironment(const QtStartEnvironment&) = delete;
    QtStartEnvironment& operator=(const QtStartEnvironment&) = delete;

private:
    void Set(const char* name, const char* value)
    {
        const char* earlier = std::getenv(name);
        m_saved.emplace_back(name, earlier ? std::optional<std::string>(earlier) : std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

bool WindowManagerRunning(xcb_connection_t* connection, xcb_window_t root)
{
    static constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = property && xcb_get_property_value_length(property) == 4;
    std::free(property);
    return running;
}

// Connects once on our own, because Qt's platforms end the process when they cannot.
DisplayInfo ProbeDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!wayland || !*wayland)
            throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
        const WaylandConnection connection(wl_display_connect(nullptr), wl_display_disconnect);
        if (!connection)
            throw std::runtime_error(std::string("cannot connect to the Wayland display '") + wayland + "'");
        // A Wayland compositor always frames its windows.
        return {DisplayKind::Wayland, true};
    }
    int screenNumber = 0;
    XcbConnection connection(xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        throw std::runtime_error(std::string("cannot connect to the X display '") + display + "'");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        throw std::runtime_error(std::string("the X display '") + display + "' has no such screen");
    const bool windowManagerRunning = WindowManagerRunning(connection.get(), screens.data->root);
    return {DisplayKind::X11, windowManagerRunning, std::move(connection)};
}

// A missing platform plugin also ends the process inside Qt; look for it first.
void CheckPlatformPlugin(DisplayKind kind)
{
    const QString plugin
        = kind == DisplayKind::X11 ? QStringLiteral("libqxcb.so") : QStringLiteral("libqwayland-generic.so");
    QStringList folders;
    for (const char* variable : {"QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"}) {
        const char* value = std::getenv(variable);
        if (!value)
            continue;
        for (const QString& folder :
            QString::fromLocal8Bit(value).split(QDir::listSeparator(), Qt::SkipEmptyParts))
            folders << folder << folder + QStringLiteral("/platforms");
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/") + plugin))
            return;
    throw std::runtime_error(kind == DisplayKind::X11
            ? "Qt's xcb platform plugin (libqxcb.so) is not installed"
            : "Qt's Wayland platform plugin (libqwayland-generic.so, package qt6-wayland) is not installed");
}

std::unique_ptr<QApplication> StartQt(DisplayKind kind)
{
    if (QCoreApplication::instance())
        throw std::runtime_error("Qt is already running in this process");
    // QApplication keeps references to these for its whole life.
    static int argumentCount = 1;
    static char programName[] = "kelvane";
    static char* arguments[] = {programName, nullptr};
    // QApplication sets the C library's locale from the environment; the platform's text routines
    // must behave the same on every backend, so the earlier locale comes back.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    std::unique_ptr<QApplication> application;
    {
        const QtStartEnvironment environment(kind);
        application = std::make_unique<QApplication>(argumentCount, arguments);
    }
    std::setlocale(LC_ALL, locale.c_str());
    // Closing the last window (a box, say) must not end Qt's loop: the platform ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("kelvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelvane/kelvane.png")));
    return application;
}

QtBackendOptions OptionsFromSettings(const DisplayInfo& display)
{
    QtBackendOptions options;
    options.windowManagerRunning = display.windowManagerRunning;
    options.still = DesktopAsksForLessMotion();
    return options;
}

} // namespace

} // namespace kv

extern "C" __attribute__((visibility("default"))) kv::Backend* KelvaneCreateQtBackend(std::string* error)
{
    try {
        kv::DisplayInfo display = kv::ProbeDisplay();
        kv::CheckPlatformPlugin(display.kind);
        auto application = kv::StartQt(display.kind);
        display.connection.reset();
        auto backend
            = std::make_unique<kv::QtBackend>(std::move(application), kv::OptionsFromSettings(display));
        if (!QGuiApplication::primaryScreen())
            throw std::runtime_error("Qt found no screen on the display");
        return backend.release();
    } catch (const std::exception& failure) {
        if (error)
            *error = failure.what();
        return nullptr;
    }
}

// The entry must match the type the program loads it as.
static_assert(std::is_same_v<decltype(&KelvaneCreateQtBackend), QtBackendEntry>);
