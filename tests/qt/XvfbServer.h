// Test support for the Qt backend: a private Xvfb server for the test process, and a second X
// client that looks at the screen the way a user (or window manager) would: grabs pixels, finds
// windows by caption and sends them the window manager's close request.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kv::test {

// Starts `Xvfb` on a free display number (it reports the number through -displayfd once it
// accepts clients) and points DISPLAY at it. Running() is false when Xvfb is not installed.
class XvfbServer {
public:
    static constexpr int ScreenWidth = 1024;
    static constexpr int ScreenHeight = 768;

    XvfbServer()
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeEnds[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            const std::string displayFd = std::to_string(pipeEnds[1]);
            const std::string screen
                = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
                "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipeEnds[0]);
        if (m_pid > 0 && !number.empty()) {
            m_display = ":" + number;
            ::setenv("DISPLAY", m_display.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
        }
    }
    ~XvfbServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !m_display.empty(); }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A plain X client on DISPLAY, independent of the Qt inside the process under test.
class XClient {
public:
    XClient()
        : m_connection(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        if (!xcb_connection_has_error(m_connection.get()))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    }

    bool Connected() const { return m_root != 0; }

    // The screen's pixels in the rectangle, as 0x00RRGGBB, rows top to bottom.
    std::vector<std::uint32_t> Grab(int left, int top, int width, int height)
    {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(m_connection.get(),
                xcb_get_image(m_connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(left),
                    std::int16_t(top), std::uint16_t(width), std::uint16_t(height), ~0u),
                nullptr),
            &std::free);
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
        // A 24-bit screen stores 32 bits per pixel, blue first: one little-endian 0x00RRGGBB.
        if (image && std::size_t(xcb_get_image_data_length(image.get())) == pixels.size() * 4) {
            std::memcpy(pixels.data(), xcb_get_image_data(image.get()), pixels.size() * 4);
            for (auto& pixel : pixels)
                pixel &= 0x00FFFFFF;
        }
        return pixels;
    }

    // A mapped top-level window whose caption (UTF-8) is `caption`.
    std::optional<xcb_window_t> FindWindow(const std::string& caption)
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection.get(), xcb_query_tree(m_connection.get(), m_root), nullptr),
            &std::free);
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(
                    m_connection.get(), xcb_get_window_attributes(m_connection.get(), children[i]), nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && Property(children[i], Atom("_NET_WM_NAME")) == caption)
                return children[i];
        }
        return std::nullopt;
    }

    // What a window manager sends when the user clicks the close box or presses Alt+F4.
    void SendCloseRequest(xcb_window_t window)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("WM_PROTOCOLS");
        message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(
            m_connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection.get());
    }

    // The names of the atoms a property lists (_NET_WM_STATE, _NET_WM_WINDOW_TYPE).
    std::vector<std::string> AtomNames(xcb_window_t window, const char* property)
    {
        const std::string value = Property(window, Atom(property));
        std::vector<std::string> names;
        for (std::size_t at = 0; at + 4 <= value.size(); at += 4) {
            xcb_atom_t atom;
            std::memcpy(&atom, value.data() + at, 4);
            std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
                xcb_get_atom_name_reply(
                    m_connection.get(), xcb_get_atom_name(m_connection.get(), atom), nullptr),
                &std::free);
            if (name)
                names.emplace_back(xcb_get_atom_name_name(name.get()),
                    std::size_t(xcb_get_atom_name_name_length(name.get())));
        }
        return names;
    }

    // Whether the window names another one in WM_TRANSIENT_FOR (and so has no taskbar entry of its own).
    bool TransientForAnother(xcb_window_t window)
    {
        return !Property(window, Atom("WM_TRANSIENT_FOR")).empty();
    }

    // The window's outer rectangle on the screen: left, top, width, height.
    std::array<int, 4> Geometry(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_connection.get(), xcb_get_geometry(m_connection.get(), window), nullptr),
            &std::free);
        if (!geometry)
            return {0, 0, 0, 0};
        return {geometry->x, geometry->y, geometry->width, geometry->height};
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection.get(),
                xcb_intern_atom(m_connection.get(), 0, std::uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::string Property(xcb_window_t window, xcb_atom_t property)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection.get(),
                xcb_get_property(m_connection.get(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            std::size_t(xcb_get_property_value_length(reply.get())));
    }

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection;
    xcb_window_t m_root = 0;
};

// The one Xvfb server of the test program, started before its first test.
bool SharedXvfbRunning();

} // namespace kv::test
