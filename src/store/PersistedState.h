#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace kelvaro {

class SettingsStore;

// The non-template half of an application state: its settings-store entry and its change
// signal (a class template cannot declare signals). Use PersistedStore<Fields> below.
class PersistedState : public QObject {
    Q_OBJECT
public:
    // Turns a stored state of an older version into the current form; nullopt drops it.
    using Migration = std::function<std::optional<QJsonObject>(QJsonObject state, int fromVersion)>;

    QString key() const { return m_key; }
    int version() const { return m_version; }

signals:
    // After every change of the fields, once the new entry has been handed to the store.
    void changed();

protected:
    PersistedState(SettingsStore& settings, QString key, int version, Migration migrate,
                   QObject* parent);

    // The stored `state` laid over `defaults`, field by field. A missing, unreadable or
    // unmigratable entry gives the defaults; a stored field whose JSON type differs from its
    // default's is ignored, so one bad field never costs the others.
    QJsonObject restore(const QJsonObject& defaults) const;
    // Writes {"state": state, "version": N} under the key and emits changed().
    void persist(const QJsonObject& state);

private:
    SettingsStore& m_settings;
    QString m_key;
    int m_version;
    Migration m_migrate;
};

// An application state: a value struct `Fields` kept in memory, rewritten to the settings store
// after every change and restored over its defaults at start.
//
// `Fields` needs `QJsonObject toJson() const` (what is persisted), `static Fields
// fromJson(const QJsonObject&)` and `operator==` (usually `= default`). A state is a small
// subclass that names its key and adds the operations its screens call:
//
//     class CartStore : public PersistedStore<Cart> {
//     public:
//         explicit CartStore(SettingsStore& s) : PersistedStore(s, "repair-app-cart") {}
//         void add(const CartItem& item) { update([&](Cart& c) { c.items.append(item); }); }
//     };
template <typename Fields>
class PersistedStore : public PersistedState {
public:
    PersistedStore(SettingsStore& settings, QString key, Fields defaults = {}, int version = 0,
                   Migration migrate = {}, QObject* parent = nullptr)
        : PersistedState(settings, std::move(key), version, std::move(migrate), parent)
        , m_defaults(std::move(defaults))
        , m_fields(Fields::fromJson(restore(m_defaults.toJson()))) {}

    const Fields& state() const { return m_fields; }
    const Fields& defaults() const { return m_defaults; }

    // Replaces every field; nothing is written when the value is unchanged.
    void set(Fields fields) {
        if (fields == m_fields) {
            return;
        }
        m_fields = std::move(fields);
        persist(m_fields.toJson());
    }

    // Changes some fields in place: update([](Fields& f) { f.count += 1; }).
    template <typename Change>
    void update(Change&& change) {
        Fields next = m_fields;
        std::forward<Change>(change)(next);
        set(std::move(next));
    }

    void reset() { set(m_defaults); }

private:
    Fields m_defaults;
    Fields m_fields;
};

} // namespace kelvaro
