#include "platform/keychain/system_keychain.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <mutex>

#include "platform/keychain/keychain_error.hpp"

namespace velmo {
namespace {

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using ItemList = std::unique_ptr<GList, ItemListFree>;
using Value = std::unique_ptr<SecretValue, ValueUnref>;
using OwnedText = std::unique_ptr<gchar, GFree>;

// libsecret's shared service proxy caches its collections and items without promising
// anything about threads; one call at a time keeps every caller safe.
std::mutex& keyringMutex() {
    static std::mutex mutex;
    return mutex;
}

// The schema name goes into every item and every search ("xdg:schema"), so searches never
// reach another application's items.
const SecretSchema& itemSchema() {
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = "velmo.Keychain";
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[2] = {"access-group", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return schema;
}

// The table borrows the query's texts; it must not outlive the query.
Attributes attributesOf(const KeychainQuery& query) {
    Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
    const auto put = [&table](const char* name, const std::string& value) {
        g_hash_table_insert(table.get(), const_cast<char*>(name), const_cast<char*>(value.c_str()));
    };
    put("service", query.service);
    put("account", query.account);
    if (query.accessGroup) put("access-group", *query.accessGroup);
    return table;
}

// A call that fails without an error is one whose unlock prompt was dismissed.
[[noreturn]] void fail(GError* error, const char* operation) {
    if (error == nullptr) {
        throw KeychainError(KeychainError::interactionNotAllowed, std::string(operation) + ": the keyring was not unlocked");
    }
    std::int32_t status = KeychainError::internalError;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        status = KeychainError::interactionNotAllowed;
    } else if (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR || error->domain == G_SPAWN_ERROR) {
        status = KeychainError::notAvailable;
    }
    std::string detail = std::string(operation) + ": " + g_quark_to_string(error->domain) + " " +
                         std::to_string(error->code) + ", " + error->message;
    g_error_free(error);
    throw KeychainError(status, std::move(detail));
}

ItemList search(const KeychainQuery& query, SecretSearchFlags flags, const char* operation) {
    const Attributes attributes = attributesOf(query);
    GError* error = nullptr;
    ItemList items(secret_service_search_sync(nullptr, &itemSchema(), attributes.get(), flags, nullptr, &error));
    if (error != nullptr) fail(error, operation);
    return items;
}

void requireUnlocked(SecretItem* item, const char* operation) {
    if (secret_item_get_locked(item)) {
        throw KeychainError(KeychainError::interactionNotAllowed, std::string(operation) + ": the keyring is locked");
    }
}

Value systemKeychainValueOf(std::string_view data) {
    return Value(secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream"));
}

}  // namespace

std::optional<std::string> SystemKeychain::read(const KeychainQuery& query) {
    std::lock_guard lock(keyringMutex());
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    const ItemList items = search(query, flags, "read");
    if (!items) return std::nullopt;
    auto* item = static_cast<SecretItem*>(items->data);
    requireUnlocked(item, "read");
    const Value value(secret_item_get_secret(item));
    if (!value) throw KeychainError(KeychainError::internalError, "read: the item's secret did not load");
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::string(bytes, length);
}

std::optional<std::string> SystemKeychain::label(const KeychainQuery& query) {
    std::lock_guard lock(keyringMutex());
    const ItemList items = search(query, SECRET_SEARCH_UNLOCK, "label");
    if (!items) return std::nullopt;
    const OwnedText text(secret_item_get_label(static_cast<SecretItem*>(items->data)));
    return std::string(text ? text.get() : "");
}

bool SystemKeychain::update(const KeychainQuery& query, std::string_view data) {
    std::lock_guard lock(keyringMutex());
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    const ItemList items = search(query, flags, "update");
    const Value value = systemKeychainValueOf(data);
    for (GList* entry = items.get(); entry != nullptr; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        requireUnlocked(item, "update");
        GError* error = nullptr;
        if (!secret_item_set_secret_sync(item, value.get(), nullptr, &error)) fail(error, "update");
    }
    return items != nullptr;
}

void SystemKeychain::add(const KeychainQuery& query, std::string_view data, std::string_view label) {
    std::lock_guard lock(keyringMutex());
    const Attributes attributes = attributesOf(query);
    const Value value = systemKeychainValueOf(data);
    const std::string labelText(label);
    GError* error = nullptr;
    if (!secret_service_store_sync(nullptr, &itemSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                   labelText.c_str(), value.get(), nullptr, &error)) {
        fail(error, "add");
    }
}

bool SystemKeychain::remove(const KeychainQuery& query) {
    std::lock_guard lock(keyringMutex());
    const Attributes attributes = attributesOf(query);
    GError* error = nullptr;
    const bool removed = secret_service_clear_sync(nullptr, &itemSchema(), attributes.get(), nullptr, &error);
    if (error != nullptr) fail(error, "remove");
    return removed;
}

}  // namespace velmo
