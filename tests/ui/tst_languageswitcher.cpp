/*
 * Tests LanguageSwitcher together with I18n. The shown flag follows the primary subtag of the
 * initial language. Choosing a menu action switches the texts, the layout direction, the saved
 * choice and Qt's own translations. Screen is a minimal widget following the
 * retranslate-on-LanguageChange pattern, so the test can see a switch reach an ordinary screen and
 * its open dialog.
 */
#include "components/ui/LanguageSwitcher.h"
#include "components/ui/Modal.h"
#include "i18n/I18n.h"
#include "utils/SettingsStore.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using kelvaro::I18n;
using kelvaro::i18n;
using kelvaro::ui::LanguageSwitcher;

namespace {

// The pattern every screen follows: texts set in retranslateUi(), run again on LanguageChange.
class Screen : public QWidget {
public:
    // retranslateUi runs once here so the label has text before any language change arrives.
    Screen() {
        auto* layout = new QVBoxLayout(this);
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("title"));
        layout->addWidget(m_title);
        layout->addWidget(new LanguageSwitcher(this));
        retranslateUi();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            retranslateUi();
        }
        // The base handler still runs, so other change events keep their usual handling.
        QWidget::changeEvent(event);
    }

private:
    void retranslateUi() { m_title->setText(i18n().t(QStringLiteral("nav.repairs"))); }
    QLabel* m_title;
};

} // namespace

class TestLanguageSwitcher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void flagFollowsPrimarySubtag_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("checked");
        QTest::newRow("fr-FR") << "fr-FR"
                               << "fr"
                               << "fr";
        QTest::newRow("ar-TN") << "ar-TN"
                               << "ar"
                               << "ar";
        QTest::newRow("de-DE: English flag, nothing checked") << "de-DE"
                                                              << "en"
                                                              << "";
    }

    void flagFollowsPrimarySubtag() {
        QFETCH(QString, language);
        QFETCH(QString, flag);
        QFETCH(QString, checked);
        // Built without settings, so no choice is saved; init takes the list of preferred
        // languages.
        I18n i18n(nullptr);
        i18n.init({language});
        LanguageSwitcher switcher;
        QCOMPARE(switcher.shownLanguage(), flag);
        QString checkedCode;
        // Takes the language code from the data of the checked action; it stays empty when none is
        // checked.
        for (QAction* action : switcher.menu()->actions()) {
            if (action->isChecked()) {
                checkedCode = action->data().toString();
            }
        }
        QCOMPARE(checkedCode, checked);
        // The menu lists three languages with Arabic third, labelled in Arabic, whatever the
        // initial language was.
        QCOMPARE(switcher.menu()->actions().size(), 3);
        QCOMPARE(switcher.menu()->actions().at(2)->text(), QStringLiteral("العربية"));
    }

    void choosingALanguageChangesTextsAndDirectionAtOnce() {
        QTemporaryDir dir;
        kelvaro::SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        I18n i18n(&settings);
        i18n.init({QStringLiteral("en-US")});
        Screen screen;
        // Owned by the screen and opened, to show that an open dialog takes the new direction too.
        auto* modal = new kelvaro::ui::Modal(&screen); // a dialog of the screen follows it
        screen.show();
        modal->open();
        auto* title = screen.findChild<QLabel*>(QStringLiteral("title"));
        auto* switcher = screen.findChild<LanguageSwitcher*>();
        QCOMPARE(title->text(), QStringLiteral("Repairs"));
        QCOMPARE(screen.layoutDirection(), Qt::LeftToRight);

        // Each action is found by the object name "language-" followed by its code.
        switcher->menu()->findChild<QAction*>(QStringLiteral("language-ar"))->trigger();
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(modal->layoutDirection(), Qt::RightToLeft);
        // QTRY_COMPARE waits because the retranslated text arrives through LanguageChange, which
        // may come after trigger returns.
        QTRY_COMPARE(title->text(), QStringLiteral("الإصلاحات"));
        QCOMPARE(switcher->accessibleName(), QStringLiteral("اللغة"));
        // The choice is stored as JSON text, so the value is the quoted string "ar".
        QCOMPARE(settings.value(QString::fromLatin1(I18n::ChoiceKey)).value(),
                 QStringLiteral("\"ar\""));

        switcher->menu()->findChild<QAction*>(QStringLiteral("language-fr"))->trigger();
        QCOMPARE(screen.layoutDirection(), Qt::LeftToRight);
        QTRY_COMPARE(title->text(), QStringLiteral("Réparations"));
        // Qt's own texts (file dialogs, context menus) follow too.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Annuler"));
    }
};

QTEST_MAIN(TestLanguageSwitcher)
#include "tst_languageswitcher.moc"
