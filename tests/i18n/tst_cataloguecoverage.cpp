// Every text a screen shows in English is also written in French and Arabic: a key added to
// the English catalogue alone would show English inside a French or Arabic program.

#include "i18n/I18n.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using kelvaro::I18n;

namespace {

const QStringList Translations{QStringLiteral("fr"), QStringLiteral("ar")};

struct Lookup {
    QString key;
    QString where;   // file:line
    bool onlyTheKey; // t("key") with nothing else: no default to fall back on
};

// The keys the code looks up by literal: t("a.b"), t(QStringLiteral("a.b"), ...), whatever
// the receiver (i18n().t, tr.t, texts.t). Keys built at run time (item tables) are covered by
// the catalogue comparison instead.
QList<Lookup> lookupsInSources() {
    static const QRegularExpression call(QStringLiteral(
        R"re(\bt\(\s*(?:QStringLiteral\(\s*)?"([A-Za-z0-9_]+(?:\.[A-Za-z0-9_]+)+)"\s*\)?\s*([,)]))re"));
    QList<Lookup> lookups;
    const QDir root(QStringLiteral(KELVARO_SOURCE_DIR));
    for (const char* folder : {"src", "shell", "tools"}) {
        QDirIterator files(root.filePath(QLatin1String(folder)), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = call.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const int line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                lookups.append(
                    {match.captured(1),
                     root.relativeFilePath(path) + QLatin1Char(':') + QString::number(line),
                     match.captured(2) == QLatin1String(")")});
            }
        }
    }
    return lookups;
}

struct Literal {
    QString text;
    QString where; // file:line
};

// Texts written into the code where a widget, a notice or a dialog shows them: the literal
// given to a text setter, a notice, a labelled widget's constructor, or a line of a printed
// ticket or receipt. The words shown are then the same in every language.
QList<Literal> shownLiteralsInSources() {
    static const QRegularExpression setter(QStringLiteral(
        R"re(\b(?:setText|setPlaceholderText|setPlaceholder|setTitle|setToolTip|setAccessibleName|)re"
        R"re(setAccessibleDescription|setWindowTitle|setDescription|addItem|addTab|setTabText|)re"
        R"re(setTabToolTip|success|error|info|warning|confirm|addAction|addRow|setItemText|addTitle|)re"
        R"re(addCentered|addSection|addText|addFinePrint|centered|title|setMessage|)re"
        R"re(setPlainText)\()re"
        R"re(\s*(?:[\w:>.-]+\s*,\s*)?QStringLiteral\(\s*"((?:[^"\\]|\\.)*)"\s*\))re"));
    static const QRegularExpression constructor(QStringLiteral(
        R"re(new\s+(?:QLabel|QPushButton|QCheckBox|QRadioButton|QGroupBox|QToolButton|ui::Badge|)re"
        R"re(ui::Card|QAction)\(\s*QStringLiteral\(\s*"((?:[^"\\]|\\.)*)"\s*\))re"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z\\x{C0}-\\x{FF}]{3,}"));
    QList<Literal> literals;
    const QDir root(QStringLiteral(KELVARO_SOURCE_DIR));
    QDirIterator files(root.filePath(QStringLiteral("src")), {"*.cpp"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression* pattern : {&setter, &constructor}) {
            for (auto it = pattern->globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (!word.match(match.captured(1)).hasMatch()) {
                    continue;
                }
                const int line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                literals.append({match.captured(1), root.relativeFilePath(path) + QLatin1Char(':') +
                                                        QString::number(line)});
            }
        }
    }
    return literals;
}

// French written into the screens' code: a literal holding a letter only French uses here (é,
// à, ç...), unless it is the fallback given with a catalogue key ("a.b", "Défaut"), which the
// key check above covers. Catches what reaches a widget by any road (a helper's argument, a
// table of titles, a message prefilled for a vendor).
QList<Literal> frenchLiteralsInSources() {
    // A literal of one or several adjacent strings. Plain string literals: the source scanner of
    // the build does not follow raw strings here.
    static const QRegularExpression literal(
        QStringLiteral("QStringLiteral\\(\\s*((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)\\)"));
    static const QRegularExpression french(QStringLiteral("[éèêëàâçùûôîïœÉÈÊÀÇ]"));
    static const QRegularExpression afterKey(QStringLiteral(
        "(?:QStringLiteral\\(\\s*)?\"[A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)+\"\\s*\\)?\\s*,\\s*$"));
    QList<Literal> literals;
    const QDir root(QStringLiteral(KELVARO_SOURCE_DIR));
    for (const char* folder : {"src/pages", "src/components", "src/App"}) {
        QDirIterator files(root.filePath(QLatin1String(folder)), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = literal.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // The text of the pieces: "a" "b" reads "ab".
                static const QRegularExpression joint(QStringLiteral("\"\\s*\""));
                QString pieces = match.captured(1).trimmed();
                pieces.replace(joint, QString());
                const QString shown = pieces.mid(1, pieces.size() - 2);
                if (!french.match(shown).hasMatch()) {
                    continue;
                }
                const qsizetype from = std::max<qsizetype>(0, match.capturedStart() - 200);
                if (afterKey.match(text.mid(from, match.capturedStart() - from)).hasMatch()) {
                    continue;
                }
                const int line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                literals.append({shown, root.relativeFilePath(path) + QLatin1Char(':') +
                                            QString::number(line)});
            }
        }
    }
    return literals;
}

QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\{(\w+)\}\})"));
    QSet<QString> names;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        names.insert(it.next().captured(1));
    }
    return names;
}

} // namespace

class TestCatalogueCoverage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // French and Arabic hold every English key, each with a text of its own that keeps the
    // English text's placeholders (a lost "{{count}}" would drop the number).
    void everyEnglishKeyIsTranslated() {
        I18n i18n(nullptr);
        QStringList missing;
        for (const QString& key : i18n.keys(QStringLiteral("en"))) {
            i18n.setLanguage(QStringLiteral("en"));
            const QSet<QString> english = placeholders(i18n.t(key));
            for (const QString& language : Translations) {
                if (!i18n.hasKey(language, key)) {
                    missing << language + QLatin1Char(' ') + key;
                    continue;
                }
                i18n.setLanguage(language);
                const QString text = i18n.t(key);
                if (text.trimmed().isEmpty() || placeholders(text) != english) {
                    missing << language + QLatin1Char(' ') + key + QStringLiteral(" (text)");
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // Translations add no keys of their own (French keeps its unused nav.catalog).
    void translationsHoldNoKeyEnglishLacks() {
        I18n i18n(nullptr);
        const QStringList english = i18n.keys(QStringLiteral("en"));
        QStringList extra;
        for (const QString& language : Translations) {
            for (const QString& key : i18n.keys(language)) {
                if (!english.contains(key) && key != QLatin1String("nav.catalog")) {
                    extra << language + QLatin1Char(' ') + key;
                }
            }
        }
        QVERIFY2(extra.isEmpty(), qPrintable(extra.join(QStringLiteral(", "))));
    }

    // What the code looks up is in every catalogue: a key no catalogue has shows the caller's
    // default, which reads the same in every language, or else the bare key.
    void everyKeyTheCodeLooksUpIsTranslated() {
        const QList<Lookup> lookups = lookupsInSources();
        QVERIFY2(lookups.size() > 50, "the source scan found almost no lookups");
        I18n i18n(nullptr);
        QStringList faults;
        for (const Lookup& lookup : lookups) {
            if (!i18n.hasKey(QStringLiteral("en"), lookup.key)) {
                faults << lookup.where + QStringLiteral(": ") + lookup.key +
                              (lookup.onlyTheKey ? QStringLiteral(" is in no catalogue")
                                                 : QStringLiteral(" is in no catalogue; its "
                                                                  "default reads the same in "
                                                                  "every language"));
                continue;
            }
            for (const QString& language : Translations) {
                if (!i18n.hasKey(language, lookup.key)) {
                    faults << lookup.where + QStringLiteral(": ") + lookup.key +
                                  QStringLiteral(" has no ") + language + QStringLiteral(" text");
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A text shown to users or printed for them is looked up in the catalogues, not written
    // into the code: a literal reads the same in every language. Names read the same in every
    // language.
    void noShownTextIsWrittenIntoTheCode() {
        static const QStringList names{
            QStringLiteral("Kelvaro"),
            QStringLiteral("Marketplace"),
            QStringLiteral("Marketplace Gsm"),
            QStringLiteral("WhatsApp"),
            QStringLiteral("ERPNext"),
            QStringLiteral("TND"),
            QStringLiteral("0 TND"),
            QStringLiteral("https://..."),
            QStringLiteral("atelier@exemple.tn"),
            QStringLiteral("https://erp.votre-atelier.tn"),

        };
        const QList<Literal> literals = shownLiteralsInSources();
        QStringList faults;
        for (const Literal& literal : literals) {
            if (names.contains(literal.text)) {
                continue;
            }
            faults << literal.where + QStringLiteral(": \"") + literal.text + QLatin1Char('"');
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // No French text is written into the screens' code, whatever road takes it to the user:
    // the English and Arabic programs would show it as it is.
    void noFrenchIsWrittenIntoTheScreens() {
        // A language's own name, as the language list shows it in every language.
        static const QStringList names{QStringLiteral("Français")};
        // Not shown on a screen: the sales export's payment column (a file the shop reads in
        // French) and the note a manual recharge sends to the marketplace server.
        static const QStringList notShown{
            QStringLiteral("src/pages/sales/SalesHistoryLogic.cpp Espèces"),
            QStringLiteral("src/pages/wallet/RechargeModal.cpp Dépôt manuel par virement"),
        };
        QStringList faults;
        for (const Literal& literal : frenchLiteralsInSources()) {
            if (!names.contains(literal.text) &&
                !notShown.contains(literal.where.section(QLatin1Char(':'), 0, 0) +
                                   QLatin1Char(' ') + literal.text)) {
                faults << literal.where + QStringLiteral(": \"") + literal.text + QLatin1Char('"');
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCoverage)
#include "tst_cataloguecoverage.moc"
