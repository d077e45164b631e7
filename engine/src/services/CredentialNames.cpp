// The names of CredentialStore's secrets, one rule for the desktop's file and the
// browser's page store alike.

#include "engine/CredentialStore.h"

namespace engine {

bool CredentialStore::isValidName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace engine
