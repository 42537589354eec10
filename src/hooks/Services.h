#pragma once

namespace kelvaro {

class SettingsStore;
class LocalAuthStore;

namespace db {
class LocalDatabase;
}

namespace hooks {
class QueryCache;
}

// The shared objects, made once at start-up and handed to screens and data-access modules.
// Each area adds its member here; a test fills in only what the code under test uses.
struct Services {
    SettingsStore* settings = nullptr;
    db::LocalDatabase* database = nullptr;
    hooks::QueryCache* queryCache = nullptr;
    LocalAuthStore* localAuth = nullptr;
};

} // namespace kelvaro
