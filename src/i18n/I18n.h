#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTranslator;

namespace kelvaro {

class SettingsStore;

// The interface's languages and the lookup of its texts by key ("nav.repairs").
//
// One instance is made at start-up; while it lives, kelvaro::i18n() returns it, so a widget
// looks a text up with i18n().t("common.save"). Tests make their own instance on their own
// settings store. Changing the language emits languageChanged() and sends
// QEvent::LanguageChange to every widget: widgets set their texts in a retranslateUi()
// method that they call from their constructor and from changeEvent().
class I18n : public QObject {
    Q_OBJECT
public:
    struct Language {
        QString code; // "en"
        QString name; // as shown in the switcher, in its own language
    };

    // The settings-store entry holding the language choice (a JSON string such as "fr-FR").
    static constexpr auto ChoiceKey = "kelvaro-language";

    // `settings` may be null: the choice is then not remembered.
    explicit I18n(SettingsStore* settings, QObject* parent = nullptr);
    ~I18n() override;

    // The start-up choice: the stored choice, else the first of `preferredLanguages`, else
    // "en"; the result is stored as the choice.
    void init(const QStringList& preferredLanguages = systemLanguages());
    // The operating system's preferred languages, hyphenated ("fr-FR").
    static QStringList systemLanguages();

    // The languages offered, in the switcher's order: en, fr, ar.
    static QList<Language> languages();

    // The current language code, as chosen ("fr-FR", "ar", "de-DE").
    QString language() const { return m_language; }
    // The offered language whose texts are shown first: the current code, its primary subtag,
    // else "en" (an unsupported language reads English).
    QString displayLanguage() const;
    // Sets and stores the language; every widget is retranslated.
    void setLanguage(const QString& code);

    // Right to left while the displayed language is written so (Arabic).
    Qt::LayoutDirection layoutDirection() const;
    bool isRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    // The text for `key` in the current language, then its primary subtag, then English; else
    // `defaultText`; else the key itself. "{{name}}" placeholders take `values["name"]` as
    // plain text. With a "count" value the plural form "key_<category>" is tried first.
    QString t(const QString& key, const QVariantMap& values = {},
              const QString& defaultText = {}) const;
    QString t(const QString& key, const QString& defaultText) const {
        return t(key, QVariantMap{}, defaultText);
    }

    // Whether a catalogue holds the key (tests, coverage checks).
    bool hasKey(const QString& languageCode, const QString& key) const;
    QStringList keys(const QString& languageCode) const;

signals:
    void languageChanged(const QString& code);

private:
    void apply(const QString& code, bool store);
    void loadQtTranslations();
    QStringList lookupChain() const;

    SettingsStore* m_settings;
    QString m_language = QStringLiteral("en");
    QHash<QString, QHash<QString, QString>> m_catalogues;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

// The live I18n instance (the most recently made one still alive); before any is made, an
// English instance that remembers nothing.
I18n& i18n();

} // namespace kelvaro
