// One run per drop, even when the system starts several: a run of this user's that is framing
// pictures listens on a channel of the user's own, and a run started meanwhile hands its pictures
// to it and ends. The channel is a socket in $XDG_RUNTIME_DIR (POSIX) or a named pipe (Windows),
// open only to the same user; the page has none. Where anything fails, the new run goes on alone.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// The listening side, kept by the run that frames. Destroying it closes the channel: runs
// started afterwards go on alone.
class PictureReceiver {
public:
    virtual ~PictureReceiver() = default;
    // The pictures handed over since the last call, in the order they came; waits for no run
    // that is not already knocking.
    virtual std::vector<std::string> TakeHandedOver() = 0;
};

struct HandOverResult {
    bool handedOver = false; // a running run took the pictures: this one has nothing more to do
    std::unique_ptr<PictureReceiver> receiver; // otherwise this run listens (null: it cannot)
};

// Hands `pictures` (absolute names) to the run that listens on `channel` for this user, or, when
// none does, makes this run the one that listens. An empty channel name: neither.
HandOverResult HandOverOrListen(const std::string& channel, const std::vector<std::string>& pictures);

// What travels: the names, counted and length-prefixed. Decoding refuses anything else.
std::string EncodeHandOver(const std::vector<std::string>& pictures);
inline constexpr std::size_t HandOverHeadSize = 16;
// The message's size once its first HandOverHeadSize bytes are known (0: no message of ours).
std::size_t HandOverMessageSize(const std::string& head);
bool DecodeHandOver(const std::string& message, std::vector<std::string>& pictures);

// The byte a listening run answers with once it has taken the pictures.
inline constexpr char HandOverTaken = 'Y';
// How long a new run waits for that answer before it goes on alone.
inline constexpr int HandOverAnswerWaitMs = 10000;
// What a listening run gives one knock to say what it brings.
inline constexpr int HandOverReadWaitMs = 1000;

} // namespace kv
