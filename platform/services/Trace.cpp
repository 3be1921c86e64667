// The run's trace file (KELVANE_TRACE): one JSON object per line, flushed line by line because
// the process may end right after any event.
#include "platform/services/Trace.h"

#include "platform/backend/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kv {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so fclose never gets a null file after
// a failed open.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct TraceState {
    std::unique_ptr<std::FILE, FileCloser> file;
    // Not owned: the backend must stay alive until CloseTrace clears this pointer, since
    // TraceEvent asks it for the time.
    Backend* backend = nullptr;
};

TraceState& State()
{
    static TraceState state;
    return state;
}

// The length of the well-formed UTF-8 character at `pos`, or 0 when the byte starts none
// (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, or a
// sequence cut short).
std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos)
{
    // Plain char may be signed, and a byte such as 0xC3 would then compare as negative; the cast
    // keeps the range checks right.
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byteAt(pos);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (first < 0x80)
        return 1;
    else if (first >= 0xC2 && first <= 0xDF)
        length = 2;
    else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        // E0 80 AF would be an overlong "/"; three-byte characters start at E0 A0 80, which is
        // U+0800.
        if (first == 0xE0)
            low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate, so the second byte ends at 9F.
        if (first == 0xED)
            high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0)
            low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (first == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // Must come before the reads below, which would otherwise run past the end of the text.
    if (text.size() - pos < length)
        return 0;
    if (byteAt(pos + 1) < low || byteAt(pos + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byteAt(pos + i) < 0x80 || byteAt(pos + i) > 0xBF)
            return 0;
    return length;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (byte < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", byte);
        out += escape;
    } else {
        out += char(byte);
    }
}

void AppendValue(std::string& line, const TraceField& field)
{
    if (const auto* number = std::get_if<long long>(&field.value))
        line += std::to_string(*number);
    else if (const auto* text = std::get_if<std::string_view>(&field.value))
        line += JsonQuote(*text);
    else
        line += std::get<bool>(field.value) ? "true" : "false";
}

} // namespace

std::string JsonQuote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharacterLength(text, pos);
        if (length == 0) {
            out += "\\ufffd";
            ++pos;
        } else if (length == 1) {
            AppendEscaped(out, static_cast<unsigned char>(text[pos]));
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    out += '"';
    return out;
}

void OpenTrace(Backend& backend)
{
    auto& state = State();
    state.backend = &backend;
    // Closes the file of an earlier call first, so that reopening with the variable unset leaves
    // tracing off.
    state.file.reset();
    const char* path = std::getenv("KELVANE_TRACE");
    if (!path || !*path)
        return;
    state.file.reset(std::fopen(path, "wb")); // "\n" stays one byte on Windows too
    if (!state.file)
        std::fprintf(stderr, "kelvane: cannot write the trace file KELVANE_TRACE='%s'\n", path);
}

void CloseTrace()
{
    auto& state = State();
    state.file.reset();
    state.backend = nullptr;
}

void TraceEvent(std::string_view event, std::initializer_list<TraceField> fields)
{
    auto& state = State();
    // Events before OpenTrace, after CloseTrace or without a trace file are dropped here, so
    // callers need no check of their own.
    if (!state.file || !state.backend)
        return;
    // A beep of type 16 at 1200 ms gives {"t":1200,"event":"beep","type":16}. Fields follow in the
    // order given, and repeated names are not merged.
    std::string line = "{\"t\":" + std::to_string(state.backend->NowMs()) + ",\"event\":" + JsonQuote(event);
    for (const auto& field : fields) {
        line += ',';
        line += JsonQuote(field.name);
        line += ':';
        AppendValue(line, field);
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), state.file.get());
    std::fflush(state.file.get());
}

} // namespace kv
