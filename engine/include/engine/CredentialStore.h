#pragma once
// Protected storage of secrets the game must give back later (the account password): one
// file, "credentials", in FileUtils' writable directory, created with mode 0600 and
// replaced atomically on every change. On read the file must belong to this user and be
// readable by nobody else, or it is refused (and logged, without its content). Secrets are
// never logged and never go to the settings store. Process-wide; any thread may call it.

#include <mutex>
#include <optional>
#include <string>

namespace engine {

class CredentialStore {
public:
    static CredentialStore& getInstance();

    // The secret under `name`; std::nullopt when none is stored, or when the file is
    // missing, damaged, not this user's or open to others.
    std::optional<std::string> get(const std::string& name);
    // Stores `secret` under `name` (see isValidName). False (logged) for a bad name or
    // when the file cannot be written; the old file stays.
    bool set(const std::string& name, const std::string& secret);
    // Forgets the secret under `name`; true when none is stored afterwards.
    bool remove(const std::string& name);

    // The file's full path (writable directory + "credentials").
    static std::string path();
    // Whether set() takes `name`: letters, digits, '_', '-', '.'; 1..64 characters. The
    // same on every platform, so a name the game uses is stored everywhere.
    static bool isValidName(const std::string& name);

private:
    CredentialStore() = default;
    bool readAll(std::string* content);
    std::mutex m_mutex;
};

}  // namespace engine
