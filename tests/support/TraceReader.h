// Reads a run's JSON-lines trace: one flat object per line whose values are numbers, strings or
// booleans. Enough JSON for the trace and no more; a line it cannot read fails the test.
#pragma once

#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kv::test {

// Turns trace text into entries a test can query by event name and field. ReadTrace loads the file
// and ParseTrace cuts it into lines; a TraceLineParser fills one TraceEntry from each line, and
// the accepted entries go into a Trace in file order. Problems are recorded as test failures
// rather than thrown: an unreadable line is left out, and a missing or wrongly typed field gives a
// default value, so the test runs on. The parser keeps only a view of its line, so the text must
// outlive it.
class TraceEntry {
public:
    using Value = std::variant<long long, std::string, bool>;

    const std::string& Event() const { return Text("event"); }
    long long Time() const { return Int("t"); }
    bool Has(std::string_view name) const { return m_fields.find(name) != m_fields.end(); }
    long long Int(std::string_view name) const { return Get<long long>(name); }
    const std::string& Text(std::string_view name) const { return Get<std::string>(name); }
    bool Bool(std::string_view name) const { return Get<bool>(name); }

    // A name that occurs twice in a line keeps its last value.
    void Set(std::string name, Value value) { m_fields[std::move(name)] = std::move(value); }

private:
    template <class T> const T& Get(std::string_view name) const
    {
        // Get returns a reference, so the fallback must outlive the call; each type has its own:
        // 0, an empty string or false.
        static const T none {};
        const auto field = m_fields.find(name);
        if (field == m_fields.end()) {
            ADD_FAILURE() << "trace entry has no field " << name;
            return none;
        }
        // The stored type must match exactly: Bool on a field holding 1 fails instead of
        // converting it.
        if (const T* value = std::get_if<T>(&field->second))
            return *value;
        ADD_FAILURE() << "trace field " << name << " has another type";
        return none;
    }

    // std::less<> lets find take a string_view without building a std::string for each look-up.
    std::map<std::string, Value, std::less<>> m_fields;
};

// Parses one line; returns false when it is no flat JSON object.
class TraceLineParser {
public:
    explicit TraceLineParser(std::string_view line)
        : m_text(line)
    {
    }

    // On false, `entry` may already hold the fields read before the error, so the caller has to
    // discard it.
    bool Parse(TraceEntry& entry)
    {
        SkipSpace();
        if (!Take('{'))
            return false;
        SkipSpace();
        if (Take('}'))
            return AtEnd();
        // Each round needs a quoted name, also after a comma, so {"t":1,} is refused.
        for (;;) {
            std::string name;
            SkipSpace();
            if (!ReadString(name))
                return false;
            SkipSpace();
            if (!Take(':'))
                return false;
            SkipSpace();
            TraceEntry::Value value;
            if (!ReadValue(value))
                return false;
            entry.Set(std::move(name), std::move(value));
            SkipSpace();
            if (Take(','))
                continue;
            return Take('}') && AtEnd();
        }
    }

private:
    bool AtEnd()
    {
        SkipSpace();
        return m_pos == m_text.size();
    }
    // "\r" counts as space because lines are cut at "\n" alone, which leaves it at the end of a
    // CRLF line.
    void SkipSpace()
    {
        while (
            m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    // Moves on only when the character matches, so a caller can try one possibility after another
    // from the same place.
    bool Take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Near the end of the line substr gives a shorter piece, which compares unequal, so no length
    // test is needed.
    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // The first character picks the type. Nested objects, arrays and null match no branch and end
    // up with no digits, which is refused.
    bool ReadValue(TraceEntry::Value& value)
    {
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        if (c == '"') {
            std::string text;
            if (!ReadString(text))
                return false;
            value = std::move(text);
            return true;
        }
        if (TakeWord("true")) {
            value = true;
            return true;
        }
        if (TakeWord("false")) {
            value = false;
            return true;
        }
        const std::size_t start = m_pos;
        if (c == '-')
            ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        // No digits at all, or a lone "-". A fraction such as 1.5 gets past this as 1, but Parse
        // then finds "." where it needs "," or "}" and refuses the line.
        if (m_pos == start || (c == '-' && m_pos == start + 1))
            return false;
        value = std::stoll(std::string(m_text.substr(start, m_pos - start)));
        return true;
    }

    // Shifts bind tighter than |, so each lead byte is its length mark plus the top bits. Code
    // 0xE9 takes two bytes: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void AppendUtf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18);
            out += char(0x80 | (code >> 12 & 0x3F));
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool ReadHex4(std::uint32_t& code)
    {
        // The subtraction cannot wrap, as m_pos does not pass the end of the text.
        if (m_text.size() - m_pos < 4)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= std::uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= std::uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= std::uint32_t(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Strings keep their UTF-8 bytes; escapes, \u pairs included, become UTF-8.
    bool ReadString(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const char escape = m_text[m_pos++];
            switch (escape) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t code = 0;
                if (!ReadHex4(code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (!TakeWord("\\u") || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        // The line ended before the closing quote.
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

class Trace {
public:
    std::vector<TraceEntry> entries;

    // Every entry of that event, in order.
    std::vector<TraceEntry> Events(std::string_view event) const
    {
        std::vector<TraceEntry> found;
        for (const TraceEntry& entry : entries)
            if (entry.Event() == event)
                found.push_back(entry);
        return found;
    }
    std::size_t Count(std::string_view event) const { return Events(event).size(); }
    // The index of the first entry of that event at or after `from`; entries.size() when none.
    std::size_t IndexOf(std::string_view event, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < entries.size(); ++i)
            if (entries[i].Event() == event)
                return i;
        return entries.size();
    }
    // Counts from `from` up to but not including `to`. An end past the last entry is cut off, so
    // the entries.size() that IndexOf gives for "none" works as `to`.
    std::size_t CountBetween(std::string_view event, std::size_t from, std::size_t to) const
    {
        std::size_t count = 0;
        for (std::size_t i = from; i < to && i < entries.size(); ++i)
            count += entries[i].Event() == event;
        return count;
    }
};

inline Trace ParseTrace(std::string_view text)
{
    Trace trace;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its "\n"; npos + 1 would wrap to 0 and hand back the same text
        // for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines are counted too, so the number in a failure message is the line's place in
        // the text.
        ++lineNumber;
        if (line.empty())
            continue;
        TraceEntry entry;
        // Event() and Time() rely on these two fields, so a line without them is dropped here.
        // Only their presence is checked, not their type.
        if (!TraceLineParser(line).Parse(entry) || !entry.Has("event") || !entry.Has("t")) {
            ADD_FAILURE() << "trace line " << lineNumber << " is no event object: " << line;
            continue;
        }
        trace.entries.push_back(std::move(entry));
    }
    return trace;
}

inline Trace ReadTrace(const std::string& path)
{
    std::ifstream file(Utf8Path(path), std::ios::binary);
    // A file that cannot be opened fails the test and gives an empty trace, so a caller for whom a
    // missing trace is normal has to check first, as FinishProgram does.
    if (!file) {
        ADD_FAILURE() << "no trace at " << path;
        return {};
    }
    // The extra parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseTrace(text);
}

} // namespace kv::test
