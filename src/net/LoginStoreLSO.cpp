// The login store over the app's local store and its protected items.
#include "net/LoginStoreLSO.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/LSOManager.h"
#include "platform/dyn/ByteArray.h"

// Forwards plain values to LSOManager and turns secrets into byte arrays, and back into strings,
// for its protected items.
pf::Value LoginStoreLSO::get(std::string_view key) { return LSOManager::get(key); }

void LoginStoreLSO::put(std::string_view key, const pf::Value& value) { LSOManager::put(key, value); }

void LoginStoreLSO::del(std::string_view key) { LSOManager::del(key); }

std::optional<std::string> LoginStoreLSO::getSecret(std::string_view key) {
    const auto bytes = LSOManager::getItem_Encrypted(key).asByteArray();
    // An answer that is not a byte array counts as no secret, while an empty array gives an empty
    // string.
    if (!bytes) return std::nullopt;
    const auto& raw = bytes->bytes();
    return std::string(raw.begin(), raw.end());
}

bool LoginStoreLSO::putSecret(std::string_view key, std::string_view secret) {
    auto bytes = std::make_shared<pf::ByteArray>(std::vector<std::uint8_t>(secret.begin(), secret.end()));
    LSOManager::setItem_Encrypted(key, pf::Value(std::move(bytes)));
    // A missing item equals no string, so even an empty secret counts as stored only if an item
    // comes back.
    return getSecret(key) == secret;
}
