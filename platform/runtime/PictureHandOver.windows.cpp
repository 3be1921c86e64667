// The hand-over on Windows: a named pipe of the user's and the logon session's own, local only.
// Creating it as the first instance decides which run listens. Either side checks that the
// process at the other end runs as the same user.
#include "platform/runtime/PictureHandOver.h"

#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <sddl.h>

#include <chrono>
#include <cwctype>
#include <optional>
#include <utility>

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;

struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// CreateFileW and CreateNamedPipeW report failure as INVALID_HANDLE_VALUE, which is not null;
// turning it into null lets a plain `if (pipe)` tell success from failure.
Handle Owned(HANDLE handle)
{
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The user a process runs as, as its SID's text; nothing when it cannot be asked.
std::optional<std::wstring> UserOfProcess(HANDLE process)
{
    HANDLE tokenHandle = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &tokenHandle))
        return std::nullopt;
    const Handle token(tokenHandle);
    // A SID varies in length, so the first call, without a buffer, fails and only reports the size
    // needed. The buffer holds the TOKEN_USER and the SID it points to, so it has to live until
    // the SID has been turned into text.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return std::nullopt;
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return std::nullopt;
    std::wstring user(text);
    ::LocalFree(text);
    return user;
}

// A process that cannot be opened or asked counts as another user's. Testing `theirs` first
// matters: two empty optionals compare equal, so two failed queries would otherwise pass as a
// match.
bool ProcessIsThisUser(ULONG processId)
{
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    const std::optional<std::wstring> theirs = UserOfProcess(process.get());
    return theirs && theirs == UserOfProcess(::GetCurrentProcess());
}

std::optional<std::wstring> PipeNameOf(const std::string& channel)
{
    const std::optional<std::wstring> user = UserOfProcess(::GetCurrentProcess());
    DWORD session = 0;
    if (!user || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return std::nullopt;
    std::wstring name;
    // A backslash may not stand in a pipe's name, so all but letters, digits, '-' and '.' become
    // '_': channel "a b\c" gives "a_b_c". Channels that differ only in such characters therefore
    // share a pipe.
    for (const wchar_t c : WideFromUtf8(channel))
        name += (std::iswalnum(c) || c == L'-' || c == L'.') ? c : L'_';
    return L"\\\\.\\pipe\\kelvane-" + name + L"-" + *user + L"-" + std::to_wstring(session);
}

// Clamped at 0, since a negative remainder would turn into a huge DWORD. With 0 a wait merely
// tests the event, so a transfer that is already complete still counts after the deadline.
DWORD MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? DWORD(left) : 0;
}

// One overlapped read or write, given until `deadline`; the bytes it moved, or nothing.
std::optional<DWORD> Transfer(HANDLE pipe, bool write, void* bytes, DWORD size, Clock::time_point deadline)
{
    const Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return std::nullopt;
    OVERLAPPED overlapped {};
    overlapped.hEvent = event.get();
    const BOOL done = write ? ::WriteFile(pipe, bytes, size, nullptr, &overlapped)
                            : ::ReadFile(pipe, bytes, size, nullptr, &overlapped);
    if (!done && ::GetLastError() != ERROR_IO_PENDING)
        return std::nullopt;
    DWORD moved = 0;
    // On a timeout the system may still be using `overlapped` and the caller's buffer. The
    // cancelled operation is therefore waited for (TRUE) before this frame goes away, and whatever
    // it moved is not reported.
    if (::WaitForSingleObject(event.get(), MsLeft(deadline)) != WAIT_OBJECT_0) {
        ::CancelIo(pipe);
        ::GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
        return std::nullopt;
    }
    if (!::GetOverlappedResult(pipe, &overlapped, &moved, FALSE))
        return std::nullopt;
    return moved;
}

bool SendWhole(HANDLE pipe, std::string bytes, Clock::time_point deadline)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const auto moved = Transfer(pipe, true, bytes.data() + sent, DWORD(bytes.size() - sent), deadline);
        // A transfer of no bytes counts as failure; otherwise the loop could turn forever without
        // progress.
        if (!moved || *moved == 0)
            return false;
        sent += *moved;
    }
    return true;
}

bool ReceiveUpTo(HANDLE pipe, std::string& bytes, std::size_t size, Clock::time_point deadline)
{
    while (bytes.size() < size) {
        char buffer[4096];
        // Never asks for more than is missing, so reading the head leaves the body in the pipe.
        // With 16 of 10000 bytes already held, full reads bring 4096, 4096 and then 1792.
        const DWORD wanted = DWORD(std::min(sizeof buffer, size - bytes.size()));
        const auto moved = Transfer(pipe, false, buffer, wanted, deadline);
        if (!moved || *moved == 0)
            return false;
        bytes.append(buffer, *moved);
    }
    return true;
}

// Serves knocks one after another on a single pipe instance: Listen starts a connect, Knocked
// polls it, Serve answers, and disconnecting frees the instance for the next Listen. At most one
// of m_listening and m_connected is set; with neither, no knock is heard any more.
class PipeReceiver final : public PictureReceiver {
public:
    explicit PipeReceiver(Handle pipe)
        : m_pipe(std::move(pipe))
        , m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        Listen();
    }

    ~PipeReceiver() override
    {
        if (m_listening)
            ::CancelIo(m_pipe.get());
    }

    std::vector<std::string> TakeHandedOver() override
    {
        std::vector<std::string> taken;
        while (Knocked()) {
            Serve(taken);
            ::DisconnectNamedPipe(m_pipe.get());
            Listen();
        }
        return taken;
    }

private:
    void Listen()
    {
        m_listening = m_connected = false;
        if (!m_event)
            return;
        ::ResetEvent(m_event.get());
        m_overlapped = {};
        m_overlapped.hEvent = m_event.get();
        // A client may connect before this call is made. That gives ERROR_PIPE_CONNECTED and no
        // signal on the event, so m_connected has to record it here.
        if (::ConnectNamedPipe(m_pipe.get(), &m_overlapped))
            m_connected = true;
        else if (const DWORD error = ::GetLastError(); error == ERROR_PIPE_CONNECTED)
            m_connected = true;
        else
            m_listening = error == ERROR_IO_PENDING;
    }

    bool Knocked()
    {
        if (m_connected)
            return true;
        if (!m_listening || ::WaitForSingleObject(m_event.get(), 0) != WAIT_OBJECT_0)
            return false;
        m_listening = false;
        DWORD unused = 0;
        m_connected = ::GetOverlappedResult(m_pipe.get(), &m_overlapped, &unused, FALSE) != FALSE;
        // The connect ended without a usable client, so the instance is reset and listens again.
        // Listen may find the next client already there, which is why m_connected is read afresh
        // below.
        if (!m_connected) {
            ::DisconnectNamedPipe(m_pipe.get());
            Listen();
        }
        return m_connected;
    }

    void Serve(std::vector<std::string>& taken)
    {
        ULONG client = 0;
        if (!::GetNamedPipeClientProcessId(m_pipe.get(), &client) || !ProcessIsThisUser(client))
            return;
        // One deadline covers head, body, answer and the wait for the client to leave, so a silent
        // client cannot hold this run for much longer than HandOverReadWaitMs.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HandOverReadWaitMs);
        std::string message;
        if (!ReceiveUpTo(m_pipe.get(), message, HandOverHeadSize, deadline))
            return;
        const std::size_t size = HandOverMessageSize(message);
        std::vector<std::string> pictures;
        // `message` keeps its head and grows to the whole size: one name of 5 bytes makes 16 + 4 +
        // 5 = 25, so 9 more bytes are read.
        if (size == 0 || !ReceiveUpTo(m_pipe.get(), message, size, deadline)
            || !DecodeHandOver(message, pictures))
            return;
        if (!SendWhole(m_pipe.get(), std::string(1, HandOverTaken), deadline))
            return;
        // Disconnecting throws away what the new run has not read yet: wait until it has gone.
        std::string rest;
        ReceiveUpTo(m_pipe.get(), rest, 1, deadline);
        // The result of that last read does not matter: the answer has been sent, so the new run
        // may already have ended counting on these pictures being framed here.
        taken.insert(taken.end(), pictures.begin(), pictures.end());
    }

    Handle m_pipe;
    Handle m_event;
    // The system writes here while a connect is pending, so it must neither move nor be reused
    // before that connect completes.
    OVERLAPPED m_overlapped {};
    bool m_listening = false; // a ConnectNamedPipe is pending
    bool m_connected = false;
};

// Knocks at the pipe: whether the listening run took the pictures.
bool HandOverTo(Handle pipe, const std::vector<std::string>& pictures)
{
    // The server's user is checked before any name is sent. The pipe is held by value, so
    // returning closes it, which ends the listening run's wait in Serve.
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe.get(), &server) || !ProcessIsThisUser(server))
        return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HandOverAnswerWaitMs);
    std::string answer;
    return SendWhole(pipe.get(), EncodeHandOver(pictures), deadline)
        && ReceiveUpTo(pipe.get(), answer, 1, deadline) && answer[0] == HandOverTaken;
}

} // namespace

HandOverResult HandOverOrListen(const std::string& channel, const std::vector<std::string>& pictures)
{
    if (channel.empty())
        return {};
    const std::optional<std::wstring> name = PipeNameOf(channel);
    if (!name)
        return {};
    // A run that is just closing its pipe, or one that makes it at the same moment, makes the
    // first try fail: a few more find the pipe or make it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        Handle pipe = Owned(::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
            OPEN_EXISTING, FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        // Once the pipe opens, this run never becomes the listener, whether or not its pictures
        // are taken.
        if (pipe)
            return {HandOverTo(std::move(pipe), pictures), nullptr};
        const DWORD error = ::GetLastError();
        // The only instance is serving another run. Even after a successful wait a third run may
        // get in first, so the pipe is opened anew in the next attempt.
        if (error == ERROR_PIPE_BUSY) {
            ::WaitNamedPipeW(name->c_str(), HandOverAnswerWaitMs);
            continue;
        }
        if (error != ERROR_FILE_NOT_FOUND)
            return {};
        pipe = Owned(::CreateNamedPipeW(name->c_str(),
            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096, 0,
            nullptr));
        if (pipe)
            return {false, std::make_unique<PipeReceiver>(std::move(pipe))};
        // These two errors mean that another run created the pipe since the open above failed; the
        // next attempt knocks at it instead.
        if (::GetLastError() != ERROR_ACCESS_DENIED && ::GetLastError() != ERROR_PIPE_BUSY)
            return {};
    }
    return {};
}

} // namespace kv
