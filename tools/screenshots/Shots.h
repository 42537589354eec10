#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

#include <memory>

namespace kelvaro {
class SettingsStore;
namespace db {
class LocalDatabase;
}
} // namespace kelvaro

namespace kelvaro::shots {

// What a shot may use: a throw-away settings store, a fresh migrated database of its own (made
// on first use; fill it with what the screen should show), and the window it is drawn in
// (1200 x 800, its direction already set for the language, like the main layout's).
class ShotContext {
public:
    ShotContext(SettingsStore& settings, QWidget& window, QString language, QString dataFolder);
    ~ShotContext();

    SettingsStore& settings;
    QWidget& window;
    const QString language;
    const QString dataFolder;

    db::LocalDatabase& database();

private:
    std::unique_ptr<db::LocalDatabase> m_database;
};

// Builds the content of the window for one shot; the window takes ownership. A shot may also
// open modals or post notices over `window` before returning.
using ShotFactory = std::function<QWidget*(ShotContext&)>;

struct Shot {
    QString name; // file name stem: "<area>-<what>", e.g. "ui-modal"
    ShotFactory build;
    // Screens that read left to right in every language (the start-up error, whose texts are
    // fixed English ones).
    bool leftToRightOnly = false;
};

// Every shot registered so far, in registration order.
QList<Shot>& registry();

// Add a shot from any file of the tool:
//     static const shots::Registration modal{"ui-modal", [](ShotContext& c) { ... }};
struct Registration {
    Registration(const char* name, ShotFactory build, bool leftToRightOnly = false) {
        registry().append({QString::fromLatin1(name), std::move(build), leftToRightOnly});
    }
};

} // namespace kelvaro::shots
