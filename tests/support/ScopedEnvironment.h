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
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->value)
                ::setenv(it->name.c_str(), it->value->c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

    ScopedEnvironment& Set(const std::string& name, const std::string& value)
    {
        Save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }

    ScopedEnvironment& Unset(const std::string& name)
    {
        Save(name);
        ::unsetenv(name.c_str());
        return *this;
    }

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };

    void Save(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    std::vector<Saved> m_saved;
};

} // namespace kv::test
