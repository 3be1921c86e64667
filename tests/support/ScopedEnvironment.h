// Sets or clears environment variables for one test and restores the earlier values after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            Put(it->name, it->value);
    }

    ScopedEnvironment& Set(const std::string& name, const std::string& value)
    {
        Save(name);
        Put(name, value);
        return *this;
    }

    ScopedEnvironment& Unset(const std::string& name)
    {
        Save(name);
        Put(name, std::nullopt);
        return *this;
    }

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };

    // The C runtime's copy is what getenv reads. On Windows an empty value removes the variable,
    // so a variable set to "" reads as unset there.
    static void Put(const std::string& name, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
#endif
    }

    void Save(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    std::vector<Saved> m_saved;
};

} // namespace kv::test
