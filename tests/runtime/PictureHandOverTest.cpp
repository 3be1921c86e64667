// Runs handing their pictures to the run that listens, on the system's own channel (a socket in
// the runtime folder, a named pipe), and the message that travels on it.
#include "platform/runtime/PictureHandOver.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

using Names = std::vector<std::string>;

// Gives each test its own runtime folder and channel name, so that neither a real run of the
// program nor another test answers on it.
class PictureHandOverTest : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef __EMSCRIPTEN__
        // Skipping in SetUp also keeps the test's body from running.
        GTEST_SKIP() << "the page has no other run to hand pictures to";
#endif
        // The user's runtime folder, which only the user may enter.
        std::filesystem::permissions(m_runtime.Path(), std::filesystem::perms::owner_all);
        // Set only after the permissions are narrowed: a folder that others may enter is refused
        // as a channel, and each test that expects a receiver would then fail on POSIX.
        m_environment.Set("XDG_RUNTIME_DIR", m_runtime.Path().string());
    }

    // Lets the listening run look for knocks until it has taken something (a bounded number of
    // short waits, not a timing check).
    static Names TakeWhenHandedOver(PictureReceiver& receiver)
    {
        // At most 500 rounds with 10 ms between them, so it gives up after roughly five seconds.
        // The empty list it then returns fails the caller's comparison.
        for (int round = 0; round < 500; ++round) {
            Names taken = receiver.TakeHandedOver();
            if (!taken.empty())
                return taken;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    test::TempFolder m_runtime;
    test::ScopedEnvironment m_environment;
    // Of this test run alone, so that test programs running at once do not meet.
    const std::string m_channel
        = "test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
};

TEST_F(PictureHandOverTest, ALaterRunHandsItsPicturesToTheRunThatListensAndEnds)
{
    // Nobody listens on the channel yet, so this run keeps its own picture and gets the receiver
    // instead.
    HandOverResult first = HandOverOrListen(m_channel, {"/pictures/a.jpg"});
    EXPECT_FALSE(first.handedOver);
    ASSERT_NE(first.receiver, nullptr);
    EXPECT_TRUE(first.receiver->TakeHandedOver().empty()) << "no one has knocked yet";

    // Two rounds show that the receiver goes on listening after a hand-over. The names hold an
    // inner space, Japanese text and a trailing space, all of which must arrive unchanged.
    const Names pictures[] = {{"/pictures/b c.jpg", "/写真/夏.png"}, {"/pictures/d.bmp "}};
    for (const Names& handed : pictures) {
        // The later run needs its own thread, because this one has to poll the receiver meanwhile.
        // std::launch::async is required: a deferred call would start only at get(), after the
        // polling had given up. The captured reference is good because get() is reached within the
        // same round.
        std::future<HandOverResult> later
            = std::async(std::launch::async, [&] { return HandOverOrListen(m_channel, handed); });
        EXPECT_EQ(TakeWhenHandedOver(*first.receiver), handed);
        const HandOverResult result = later.get();
        EXPECT_TRUE(result.handedOver);
        EXPECT_EQ(result.receiver, nullptr);
    }
}

TEST_F(PictureHandOverTest, OnceTheListeningRunStopsTheNextRunListensItself)
{
    HandOverResult first = HandOverOrListen(m_channel, {"/a.jpg"});
    ASSERT_NE(first.receiver, nullptr);
    // Destroying the receiver is what ends the listening; the next call on the same channel must
    // then become the listener rather than hand over.
    first.receiver.reset();
    HandOverResult second = HandOverOrListen(m_channel, {"/b.jpg"});
    EXPECT_FALSE(second.handedOver);
    EXPECT_NE(second.receiver, nullptr);
    EXPECT_FALSE(HandOverOrListen("", {"/c.jpg"}).receiver) << "no channel, no listening";
}

#ifndef _WIN32
TEST_F(PictureHandOverTest, ASocketLeftByARunThatWasKilledIsTakenOver)
{
    // Must be the very path HandOverOrListen uses for this channel. If the two drift apart, the
    // leftover file lies elsewhere and the test passes without testing anything.
    const std::string path = (m_runtime.Path() / ("kelvane-" + m_channel + ".socket")).string();
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // std::string::copy writes no terminating NUL; the zeroed address and the one byte held back
    // provide it.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket file, and without a listen no one can connect to it, just as after a
    // killed run.
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(left); // the file stays, with no one behind it
    const HandOverResult run = HandOverOrListen(m_channel, {"/a.jpg"});
    EXPECT_FALSE(run.handedOver);
    EXPECT_NE(run.receiver, nullptr);
}

TEST_F(PictureHandOverTest, ARuntimeFolderThatOthersMayEnterIsNoChannel)
{
    // Mode 0750: letting the group in is already too much. The run then neither hands over nor
    // listens, and the same holds below when the variable is not set at all.
    std::filesystem::permissions(m_runtime.Path(),
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec);
    const HandOverResult run = HandOverOrListen(m_channel, {"/a.jpg"});
    EXPECT_FALSE(run.handedOver);
    EXPECT_EQ(run.receiver, nullptr);
    m_environment.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(HandOverOrListen(m_channel, {"/a.jpg"}).receiver, nullptr);
}
#endif

TEST(PictureHandOverMessage, CarriesTheNamesAndRefusesWhatIsNotWhole)
{
    // The 70000-byte name does not fit a 16-bit length (at most 65535), so a length field cut to
    // two bytes would show here.
    const Names names {"/a.jpg", "C:\\写真\\b c.png", std::string(70000, 'x')};
    const std::string message = EncodeHandOver(names);
    // The head alone must tell the size of the whole message, so that a reader knows how much more
    // to expect.
    EXPECT_EQ(HandOverMessageSize(message.substr(0, HandOverHeadSize)), message.size());
    Names decoded;
    ASSERT_TRUE(DecodeHandOver(message, decoded));
    EXPECT_EQ(decoded, names);

    std::string wrongSignature = message;
    wrongSignature[0] = 'X';
    std::string moreCounted = message;
    // Three names were encoded; a 4 in the count promises one that never comes.
    moreCounted[8] = 4;
    std::string longerName = message;
    // The first name, "/a.jpg", has 6 bytes, so a length of 9 reaches into the bytes after it.
    longerName[16] = 9;
    const struct {
        const char* what;
        std::string message;
    } broken[] = {
        {"cut short", message.substr(0, message.size() - 1)},
        {"another signature", wrongSignature},
        {"more names counted than sent", moreCounted},
        {"a name longer than said", longerName},
        {"an empty name", EncodeHandOver({"/a.jpg", ""})},
        {"a name with a NUL", EncodeHandOver({std::string("/a\0b", 4)})},
        {"bytes after the names", message + "x"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        // Filled beforehand to show that a refused message leaves the caller's list as it was,
        // even when the fault comes after names that could be read.
        Names untouched {"kept"};
        EXPECT_FALSE(DecodeHandOver(c.message, untouched));
        EXPECT_EQ(untouched, Names {"kept"});
    }
}

} // namespace
} // namespace kv
