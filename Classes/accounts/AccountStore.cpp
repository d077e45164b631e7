/*
 * Keeps one account on the device, split between two stores: the phone number in the settings, the
 * password and device token in the credential store. A later save replaces the earlier account.
 */
#include "accounts/AccountStore.h"

#include "engine/CredentialStore.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "frame/MyLog.h"

std::string AccountStore::getAccount() {
    return engine::UserDefault::getInstance().getStringForKey(kAccountKey);
}

std::string AccountStore::getPassword() {
    return engine::CredentialStore::getInstance().get(kPasswordName).value_or("");
}

void AccountStore::save(const std::string& account, const std::string& password) {
    MyLog("in AccountStore::save");
    engine::UserDefault::getInstance().setStringForKey(kAccountKey, account);
    engine::CredentialStore& credentials = engine::CredentialStore::getInstance();
    // Removing the entry keeps an older account's password from staying beside the new phone
    // number.
    if (password.empty())
        credentials.remove(kPasswordName);
    else
        credentials.set(kPasswordName, password);
    MyLog("in AccountStore::save end");
}

void AccountStore::keepDeviceToken() {
    engine::HttpClient::getInstance().keepCookie(kDeviceCookie, kDeviceTokenName);
}
