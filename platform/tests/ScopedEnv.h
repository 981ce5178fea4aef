#pragma once
// Test helper: environment variables set for one test and put back afterwards.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testenv {

// Sets environment variables (a null value unsets one) and, when it goes away or on
// Restore(), puts back the values the process had before: a test's private registry or
// home never outlives the test, and the run's own folders are in force again for the next.
class Env {
public:
    Env() = default;
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
    ~Env() { Restore(); }

    void Set(const std::string& name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name.c_str(), value, 1);
        else ::unsetenv(name.c_str());
    }
    void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }

    void Restore() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        saved_.clear();
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace testenv
