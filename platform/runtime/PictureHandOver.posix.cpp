// The hand-over on POSIX systems: a socket in the user's runtime folder ($XDG_RUNTIME_DIR, which
// only the user may enter), with a lock file beside it so that runs started at once agree on
// which of them listens. Either side checks that the other is the same user.
#include "platform/runtime/PictureHandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct ChannelPaths {
    std::string socket;
    std::string lock;
};

// The socket's and the lock's names, or nothing when the runtime folder is not the user's alone.
std::optional<ChannelPaths> PathsOf(const std::string& channel)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/')
        return std::nullopt;
    struct stat status { };
    if (::stat(folder, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & 077) != 0)
        return std::nullopt;
    std::string name;
    for (const char c : channel)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
    const std::string base = std::string(folder) + "/kelvane-" + name;
    ChannelPaths paths {base + ".socket", base + ".lock"};
    if (paths.socket.size() >= sizeof(sockaddr_un::sun_path))
        return std::nullopt;
    return paths;
}

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool PeerIsThisUser(int socket)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Waits at most until `deadline` for the socket to be ready for `events`.
bool WaitFor(int socket, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready {socket, events, 0};
        const int result = ::poll(&ready, 1, int(left.count()));
        if (result > 0)
            return (ready.revents & events) != 0;
        if (result < 0 && errno != EINTR)
            return false;
    }
}

bool SendWhole(int socket, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written
            = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0)
            sent += std::size_t(written);
        else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(socket, POLLOUT, deadline))
                return false;
        } else
            return false;
    }
    return true;
}

// Reads until `bytes` holds `size` bytes.
bool ReceiveUpTo(int socket, std::string& bytes, std::size_t size, Clock::time_point deadline)
{
    while (bytes.size() < size) {
        char buffer[4096];
        const ssize_t got
            = ::recv(socket, buffer, std::min(sizeof buffer, size - bytes.size()), MSG_DONTWAIT);
        if (got > 0)
            bytes.append(buffer, std::size_t(got));
        else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(socket, POLLIN, deadline))
                return false;
        } else
            return false;
    }
    return true;
}

class SocketReceiver final : public PictureReceiver {
public:
    SocketReceiver(Descriptor listening, ChannelPaths paths)
        : m_listening(std::move(listening))
        , m_paths(std::move(paths))
    {
    }

    ~SocketReceiver() override
    {
        // Under the lock, so that a run starting now finds either this socket listening or none.
        const Descriptor lock(::open(m_paths.lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (lock)
            ::flock(lock.Get(), LOCK_EX);
        ::unlink(m_paths.socket.c_str());
    }

    std::vector<std::string> TakeHandedOver() override
    {
        std::vector<std::string> taken;
        for (;;) {
            const Descriptor knock(::accept4(m_listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!knock)
                return taken;
            if (!PeerIsThisUser(knock.Get()))
                continue;
            const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HandOverReadWaitMs);
            std::string message;
            if (!ReceiveUpTo(knock.Get(), message, HandOverHeadSize, deadline))
                continue;
            const std::size_t size = HandOverMessageSize(message);
            std::vector<std::string> pictures;
            if (size == 0 || !ReceiveUpTo(knock.Get(), message, size, deadline)
                || !DecodeHandOver(message, pictures))
                continue;
            // Taken only once the new run has been told; otherwise it goes on alone.
            if (!SendWhole(knock.Get(), std::string(1, HandOverTaken), deadline))
                continue;
            taken.insert(taken.end(), pictures.begin(), pictures.end());
        }
    }

private:
    Descriptor m_listening; // non-blocking: accepting never waits
    ChannelPaths m_paths;
};

} // namespace

HandOverResult HandOverOrListen(const std::string& channel, const std::vector<std::string>& pictures)
{
    if (channel.empty())
        return {};
    const std::optional<ChannelPaths> paths = PathsOf(channel);
    if (!paths)
        return {};
    // Knocking, and listening when no one answers, is one step for all the runs started at once.
    Descriptor lock(::open(paths->lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock || ::flock(lock.Get(), LOCK_EX) != 0)
        return {};
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    const sockaddr_un address = AddressOf(paths->socket);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // A run listens: the lock has done its work, and its answer may take a moment.
        lock = Descriptor();
        if (!PeerIsThisUser(socket.Get()))
            return {};
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HandOverAnswerWaitMs);
        std::string answer;
        const bool taken = SendWhole(socket.Get(), EncodeHandOver(pictures), deadline)
            && ReceiveUpTo(socket.Get(), answer, 1, deadline) && answer[0] == HandOverTaken;
        return {taken, nullptr};
    }
    // No one listens; a socket left by a run that ended without removing it answers no knock.
    ::unlink(paths->socket.c_str());
    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening
        || ::bind(listening.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening.Get(), 64) != 0)
        return {};
    return {false, std::make_unique<SocketReceiver>(std::move(listening), *paths)};
}

} // namespace kv
