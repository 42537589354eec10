/*
 * Loads the interface's text catalogues from compiled-in JSON resources, picks and remembers the
 * language, and answers key lookups with fallback, plural forms and placeholder filling. Each
 * instance loads every offered catalogue when constructed and joins a process-wide list, and
 * i18n() answers with the newest live one. A language choice is written to the settings store as a
 * JSON string; a real change is then signalled and broadcast as QEvent::LanguageChange. Until
 * init() or setLanguage() runs, the language is "en".
 */
#include "i18n/I18n.h"

#include "utils/SettingsStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <cstdlib>

// Resources of a static library must be registered by name, outside any namespace.
static void initCatalogueResources() {
    Q_INIT_RESOURCE(i18n);
}

namespace kelvaro {

namespace {

// Live instances, newest last: i18n() answers with the newest.
QList<I18n*>& liveInstances() {
    // A function-local static, so the list exists before any I18n is constructed, whatever the
    // order of static initialisation.
    static QList<I18n*> instances;
    return instances;
}

QString primarySubtag(const QString& code) {
    // "fr-FR" and "pt_BR" give "fr" and "pt"; a code with no separator is returned whole.
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return cut < 0 ? code : code.left(cut);
}

void flatten(const QJsonObject& node, const QString& prefix, QHash<QString, QString>& into) {
    for (auto it = node.constBegin(); it != node.constEnd(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        // Nested objects become dotted keys: {"nav": {"repairs": "Repairs"}} gives "nav.repairs".
        // Numbers, booleans, arrays and nulls are dropped.
        if (it.value().isObject()) {
            flatten(it.value().toObject(), key, into);
        } else if (it.value().isString()) {
            into.insert(key, it.value().toString());
        }
    }
}

QHash<QString, QString> loadCatalogue(const QString& code) {
    QFile file(QStringLiteral(":/i18n/locales/%1.json").arg(code));
    QHash<QString, QString> texts;
    // A missing or unparseable catalogue leaves that language empty, so its lookups fall through
    // to the next language in the chain.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Missing catalogue %s", qPrintable(code));
        return texts;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qWarning("Unreadable catalogue %s: %s", qPrintable(code), qPrintable(error.errorString()));
        return texts;
    }
    flatten(doc.object(), QString(), texts);
    return texts;
}

// CLDR cardinal categories for the languages we ship, as used for the "_one"/"_other" keys.
QString pluralCategory(const QString& language, qint64 n) {
    // Arabic worked cases: 0 is zero, 1 one, 2 two, 105 few (mod 100 is 5) and 111 many. 100, 101
    // and 102 are other, since their remainder is below 3. French puts 0 and 1 in one; every other
    // language puts only 1 there.
    n = std::llabs(n);
    if (language == QLatin1String("ar")) {
        const qint64 mod100 = n % 100;
        if (n == 0) {
            return QStringLiteral("zero");
        }
        if (n == 1) {
            return QStringLiteral("one");
        }
        if (n == 2) {
            return QStringLiteral("two");
        }
        if (mod100 >= 3 && mod100 <= 10) {
            return QStringLiteral("few");
        }
        if (mod100 >= 11) {
            return QStringLiteral("many");
        }
        return QStringLiteral("other");
    }
    if (language == QLatin1String("fr")) {
        return n <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    }
    return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

// A JSON string literal for `text` (QJsonDocument only writes arrays and objects).
QString jsonString(const QString& text) {
    // Serialises [text] compactly and strips the two brackets, keeping the quotes and any escapes,
    // so fr-FR comes back with its surrounding quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString readChoice(const SettingsStore* settings) {
    if (!settings) {
        return {};
    }
    const std::optional<QString> stored = settings->value(QString::fromLatin1(I18n::ChoiceKey));
    if (!stored) {
        return {};
    }
    // Stored as a JSON string; a bare code (hand-edited file) is accepted too. Anything that
    // is not a language tag counts as no choice.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + *stored + "]").toUtf8());
    const QString code = (doc.isArray() ? doc.array().at(0).toString() : *stored).trimmed();
    // Two or three letters, then any number of subtags of one to eight letters or digits, each
    // after - or _. "fr-FR" and "pt_BR" pass; "C" and an empty string do not.
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}([-_][A-Za-z0-9]{1,8})*$"));
    if (!tag.match(code).hasMatch()) {
        qWarning("Ignoring the stored language choice %s", qPrintable(*stored));
        return {};
    }
    return code;
}

} // namespace

I18n::I18n(SettingsStore* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    initCatalogueResources();
    for (const Language& language : languages()) {
        m_catalogues.insert(language.code, loadCatalogue(language.code));
    }
    // Appended last, so from here on i18n() returns this instance.
    liveInstances().append(this);
}

I18n::~I18n() {
    liveInstances().removeAll(this);
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
}

QStringList I18n::systemLanguages() {
    return QLocale::system().uiLanguages();
}

QList<I18n::Language> I18n::languages() {
    return {{QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("fr"), QStringLiteral("Français")},
            {QStringLiteral("ar"), QStringLiteral("العربية")}};
}

void I18n::init(const QStringList& preferredLanguages) {
    QString code = readChoice(m_settings);
    if (code.isEmpty() && !preferredLanguages.isEmpty()) {
        // Only the first preferred language is tried. "fr_FR" is normalised to "fr-FR", and the
        // code is not checked against the offered languages, since displayLanguage() does that
        // fallback.
        code = preferredLanguages.first().trimmed();
        code.replace(QLatin1Char('_'), QLatin1Char('-'));
    }
    // "C", the POSIX locale name, and no choice at all both mean English.
    if (code.isEmpty() || code == QLatin1String("C")) {
        code = QStringLiteral("en");
    }
    apply(code, true);
}

QString I18n::displayLanguage() const {
    // "fr-FR" has no catalogue, so "fr" is shown. "de-DE" falls to "de", which is absent, so "en"
    // is shown.
    if (m_catalogues.contains(m_language)) {
        return m_language;
    }
    const QString primary = primarySubtag(m_language);
    return m_catalogues.contains(primary) ? primary : QStringLiteral("en");
}

void I18n::setLanguage(const QString& code) {
    // A blank code is ignored; any other is accepted and stored, even one with no catalogue.
    if (code.trimmed().isEmpty()) {
        return;
    }
    apply(code.trimmed(), true);
}

void I18n::apply(const QString& code, bool store) {
    const bool changed = code != m_language;
    m_language = code;
    // The choice is stored even when it equals the current language, so init() records its pick on
    // a first run that stays on "en".
    if (store && m_settings) {
        m_settings->setValue(QString::fromLatin1(ChoiceKey), jsonString(code));
    }
    // An unchanged language sends no signal or event, so repeated calls do not retranslate every
    // widget.
    if (!changed) {
        return;
    }
    loadQtTranslations();
    emit languageChanged(m_language);
    // Every widget gets QEvent::LanguageChange (the application forwards it to each window).
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &event);
    }
}

void I18n::loadQtTranslations() {
    // Qt's own texts (file dialogs, the fields' context menus) in the shown language. Only the
    // live instance of an application installs them.
    if (!QCoreApplication::instance() || liveInstances().isEmpty() ||
        liveInstances().constLast() != this) {
        return;
    }
    // An earlier translator is removed before a new one loads, so two languages' Qt texts never
    // stack.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    const QString shown = displayLanguage();
    if (shown == QLatin1String("en")) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // Searches Qt's translations folder for qtbase files matching the shown locale. If none loads,
    // nothing is installed.
    if (translator->load(QLocale(shown), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_qtTranslator = std::move(translator);
    }
}

Qt::LayoutDirection I18n::layoutDirection() const {
    return QLocale(displayLanguage()).textDirection();
}

QStringList I18n::lookupChain() const {
    // "fr-FR" gives [fr-FR, fr, en], "en-GB" gives [en-GB, en] and "en" just [en]. t() skips codes
    // that have no catalogue.
    QStringList chain{m_language};
    const QString primary = primarySubtag(m_language);
    if (primary != m_language) {
        chain.append(primary);
    }
    if (!chain.contains(QLatin1String("en"))) {
        chain.append(QStringLiteral("en"));
    }
    return chain;
}

QString I18n::t(const QString& key, const QVariantMap& values, const QString& defaultText) const {
    const auto countIt = values.constFind(QStringLiteral("count"));
    // Plural lookup is on whenever a "count" value converts to a 64-bit integer.
    const bool plural = countIt != values.cend() && countIt->canConvert<qlonglong>();
    QString text;
    bool found = false;
    for (const QString& code : lookupChain()) {
        const auto catalogue = m_catalogues.constFind(code);
        if (catalogue == m_catalogues.cend()) {
            continue;
        }
        // Each language is tried with its own plural form first, then the plain key, before moving
        // on. With count 5 in "ar", this tries key_few, then key, and only then English's
        // key_other and key.
        if (plural) {
            const QString pluralKey =
                key + QLatin1Char('_') + pluralCategory(code, countIt->toLongLong());
            const auto it = catalogue->constFind(pluralKey);
            if (it != catalogue->cend()) {
                text = *it;
                found = true;
                break;
            }
        }
        const auto it = catalogue->constFind(key);
        if (it != catalogue->cend()) {
            text = *it;
            found = true;
            break;
        }
    }
    // The default text, or else the key, still goes through placeholder filling below.
    if (!found) {
        text = defaultText.isEmpty() ? key : defaultText;
    }
    if (values.isEmpty() || !text.contains(QLatin1String("{{"))) {
        return text;
    }
    // One pass over the text, so a value that itself holds "{{x}}" is never expanded again.
    static const QRegularExpression placeholder(
        QStringLiteral("\\{\\{\\s*([A-Za-z0-9_]+)\\s*\\}\\}"));
    QString result;
    qsizetype last = 0;
    for (auto match = placeholder.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        const auto value = values.constFind(m.captured(1));
        // A placeholder with no matching value is kept verbatim, braces included.
        result += value != values.cend() ? value->toString() : m.captured(0);
        last = m.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

bool I18n::hasKey(const QString& languageCode, const QString& key) const {
    // value() gives an empty hash for an unknown language, so the answer is false, and keys()
    // gives an empty list.
    return m_catalogues.value(languageCode).contains(key);
}

QStringList I18n::keys(const QString& languageCode) const {
    return m_catalogues.value(languageCode).keys();
}

I18n& i18n() {
    if (!liveInstances().isEmpty()) {
        return *liveInstances().constLast();
    }
    // Built once with no settings store, so nothing is stored. Its language stays "en" because
    // init() is never called on it. It is never deleted here, and it is returned again whenever no
    // real instance is alive.
    static I18n* fallback = [] {
        auto* english = new I18n(nullptr);
        liveInstances().removeAll(english); // never takes the place of a real instance
        return english;
    }();
    return *fallback;
}

} // namespace kelvaro
