// CredentialStore in the browser. A browser has no protected store of the desktop's kind,
// and whatever the page writes (IndexedDB, localStorage) any script of the origin and
// anyone with the device can read, so secrets are kept in memory only, for the life of
// the page, and never reach the persistent data folder. After a reload the stored
// password is gone: the title page's auto-login then sends the account with an empty
// password and rides on the server's HttpOnly session cookie, which the browser keeps.

#include <map>

#include "engine/CredentialStore.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

std::map<std::string, std::string>& secrets() {
    static std::map<std::string, std::string> held;
    return held;
}

}  // namespace

CredentialStore& CredentialStore::getInstance() {
    static CredentialStore instance;
    return instance;
}

std::string CredentialStore::path() {
    return FileUtils::getInstance().getWritablePath() + "credentials";
}

std::optional<std::string> CredentialStore::get(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = secrets().find(name);
    if (found == secrets().end()) return std::nullopt;
    return found->second;
}

bool CredentialStore::set(const std::string& name, const std::string& secret) {
    if (!isValidName(name)) {
        log("CredentialStore: refusing the secret name \"%s\"", name.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    secrets()[name] = secret;
    return true;
}

bool CredentialStore::remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    secrets().erase(name);
    return true;
}

bool CredentialStore::readAll(std::string*) {
    return false;  // no file in the browser
}

}  // namespace engine
