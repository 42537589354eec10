/*
 * Drives the users page the way a logged-in administrator would, with real key clicks, mouse
 * clicks and form fills, then checks what the page shows and what the user repository stores. Each
 * test builds a fresh UsersFixture. The fixture opens a scratch database, seeds three accounts
 * (two administrators and one Technicien), logs in the first administrator and shows the page in a
 * sized window. Rows are found by object name and by their userId property, so tests wait with
 * QTRY_ before touching them. The data-driven form test checks that every refused submission
 * leaves the form open, the users table at three rows and the technician's name, e-mail and
 * password hash unchanged.
 */
#include "AuthFixture.h"

#include "components/ui/SearchInput.h"
#include "pages/users/UserFormModal.h"
#include "pages/users/UsersPage.h"

#include <QComboBox>
#include <QLabel>
#include <QStandardPaths>
#include <QToolButton>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// An administrator logged in on the users page of a shop with two more accounts.
struct UsersFixture : AuthFixture {
    UsersFixture() {
        // qFatal aborts the whole test process here, because a constructor cannot fail a check the
        // way a test slot can, and the test would otherwise go on without its seed data.
        if (!scratch.open()) {
            qFatal("database did not open");
        }
        admin = addUser(QStringLiteral("amira@atelier.tn"), UserRole::Admin, {},
                        QStringLiteral("Amira Ben Salah"));
        karim = addUser(QStringLiteral("karim@atelier.tn"), UserRole::Technicien, {},
                        QStringLiteral("Karim Trabelsi"));
        leila = addUser(QStringLiteral("leila@atelier.tn"), UserRole::Admin, {},
                        QStringLiteral("Leila Gharbi"));
        // The login happens before the page is constructed, so the page is created with the
        // administrator already signed in.
        logIn(admin);
        window.resize(1200, 800);
        // The page is a Qt child of window, so it is deleted along with the fixture's window; the
        // raw pointer does not own it.
        page = new pages::UsersPage(services, &window);
        page->resize(1200, 800);
        window.show();
    }
    // Matches rows by their userId property and skips rows hidden inside the page. It returns
    // nullptr when no visible row exists yet, which is why callers wrap it in QTRY_VERIFY while
    // the list fills.
    QWidget* row(const LocalUser& user) const {
        for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("userRow"))) {
            if (row->property("userId").toString() == user.id && row->isVisibleTo(page)) {
                return row;
            }
        }
        return nullptr;
    }
    pages::UserFormModal* form() const { return page->form(); }

    LocalUser admin;
    LocalUser karim;
    LocalUser leila;
    QWidget window;
    pages::UsersPage* page = nullptr;
};

// Types a new query, as a person would.
void search(QLineEdit* field, const QString& text) {
    // Selecting all text first makes the next keystrokes replace the old query instead of
    // appending to it. An empty query is typed as a single Backspace, which deletes the selection.
    field->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field, text);
    }
}

// Sorting makes the comparison independent of the order in which the page lists its users.
QStringList emails(const QList<LocalUser>& users) {
    QStringList list;
    for (const LocalUser& user : users) {
        list << user.email;
    }
    list.sort();
    return list;
}

} // namespace

class TestUsersPage : public QObject {
    Q_OBJECT
private slots:
    // Test mode moves QStandardPaths to test-specific locations, keeping these runs away from the
    // real user's data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void listSearchAndTheOwnRow() {
        UsersFixture f;
        // QTRY_COMPARE waits because the list may fill after construction.
        QTRY_COMPARE(f.page->shownUsers().size(), 3);
        QCOMPARE(f.page->findChild<QLabel*>(QStringLiteral("usersCount"))->text(),
                 QStringLiteral("3 user(s)"));
        auto* field = f.page->findChild<ui::SearchInput*>(QStringLiteral("userSearch"));
        // Search ignores case and matches the full name: an uppercase surname finds exactly one
        // user.
        search(field, QStringLiteral("TRABELSI"));
        QCOMPARE(emails(f.page->shownUsers()), QStringList{QStringLiteral("karim@atelier.tn")});
        // It also matches inside the e-mail: an uppercase prefix of one address finds only that
        // account.
        search(field, QStringLiteral("LEILA@"));
        QCOMPARE(emails(f.page->shownUsers()), QStringList{QStringLiteral("leila@atelier.tn")});
        // The count label keeps reporting all three accounts while a filter hides some of them.
        QCOMPARE(f.page->findChild<QLabel*>(QStringLiteral("usersCount"))->text(),
                 QStringLiteral("3 user(s)"));
        search(field, QStringLiteral("nobody"));
        QVERIFY(f.page->shownUsers().isEmpty());
        // With no match, the empty-state widget is shown in place of rows.
        QVERIFY(f.page->findChild<QWidget*>(QStringLiteral("usersEmpty"))->isVisibleTo(f.page));
        search(field, QString());
        QCOMPARE(f.page->shownUsers().size(), 3);

        QTRY_VERIFY(f.row(f.admin));
        QWidget* own = f.row(f.admin);
        // The signed-in account's own row offers no enable/disable toggle and gets a "(you)"
        // suffix on its name. Another administrator's row keeps the toggle.
        QVERIFY(!own->findChild<QToolButton*>(QStringLiteral("toggleUserButton")));
        QCOMPARE(own->findChild<QLabel*>(QStringLiteral("userName"))->text(),
                 QStringLiteral("Amira Ben Salah (you)"));
        QVERIFY(f.row(f.leila)->findChild<QToolButton*>(QStringLiteral("toggleUserButton")));
    }

    // Disabling is checked in the repository, not just on screen: the account becomes inactive and
    // getPasswordHash returns nothing for its e-mail. The test takes that empty lookup as the sign
    // that login is refused.
    void disablingAnotherAdministratorStopsTheirLogin() {
        UsersFixture f;
        QTRY_VERIFY(f.row(f.leila));
        QTest::mouseClick(
            f.row(f.leila)->findChild<QToolButton*>(QStringLiteral("toggleUserButton")),
            Qt::LeftButton);
        QTRY_COMPARE(f.lastNotice(), QStringLiteral("User disabled"));
        QVERIFY(!UserRepository(f.scratch.database).findById(f.leila.id)->isActive);
        QVERIFY(!UserRepository(f.scratch.database).getPasswordHash(f.leila.email));
        // The row is fetched afresh after the click rather than reused from before it; the
        // disabled badge marks it.
        QTRY_VERIFY(f.row(f.leila) &&
                    f.row(f.leila)->findChild<QLabel*>(QStringLiteral("disabledBadge")));

        // Clicking the same toggle a second time turns the account back on.
        QTest::mouseClick(
            f.row(f.leila)->findChild<QToolButton*>(QStringLiteral("toggleUserButton")),
            Qt::LeftButton);
        QTRY_COMPARE(f.lastNotice(), QStringLiteral("User enabled"));
        QVERIFY(UserRepository(f.scratch.database).findById(f.leila.id)->isActive);
    }

    // Each row is one refused submission and the notice expected for it. Edit rows open the form
    // on the technician's existing account; the others open an empty form. Blank or spaces-only
    // names and e-mails share the fill-in notice. An e-mail that differs from an existing one only
    // in case still counts as in use. In edit mode an empty password is accepted, so those rows
    // reach the e-mail or length check instead.
    void formRefusesBadInput_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("notice");
        const QString fill = QStringLiteral("Please fill in all fields");
        QTest::newRow("empty name") << false << ""
                                    << "new@atelier.tn"
                                    << "secret1"
                                    << "secret1" << fill;
        QTest::newRow("spaces-only name") << false << "  "
                                          << "new@atelier.tn"
                                          << "secret1"
                                          << "secret1" << fill;
        QTest::newRow("spaces-only e-mail") << false << "N"
                                            << "   "
                                            << "secret1"
                                            << "secret1" << fill;
        QTest::newRow("invalid e-mail") << false << "N"
                                        << "new@"
                                        << "secret1"
                                        << "secret1"
                                        << "Please enter a valid email address.";
        QTest::newRow("no password") << false << "N"
                                     << "new@atelier.tn"
                                     << ""
                                     << ""
                                     << "Password is required";
        QTest::newRow("spaces-only password") << false << "N"
                                              << "new@atelier.tn"
                                              << "      "
                                              << "      "
                                              << "Password is required";
        QTest::newRow("five characters") << false << "N"
                                         << "new@atelier.tn"
                                         << "12345"
                                         << "12345"
                                         << "Password must be at least 6 characters";
        QTest::newRow("mismatch") << false << "N"
                                  << "new@atelier.tn"
                                  << "secret1"
                                  << "secret2"
                                  << "Passwords do not match";
        QTest::newRow("e-mail in use, other case") << false << "N"
                                                   << "KARIM@Atelier.tn"
                                                   << "secret1"
                                                   << "secret1"
                                                   << "This email is already in use";
        QTest::newRow("edit to a used e-mail") << true << "Karim"
                                               << "leila@atelier.tn"
                                               << ""
                                               << ""
                                               << "This email is already in use";
        QTest::newRow("edit, five characters") << true << "Karim"
                                               << "karim@atelier.tn"
                                               << "12345"
                                               << "12345"
                                               << "Password must be at least 6 characters";
    }

    void formRefusesBadInput() {
        QFETCH(bool, edit);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, notice);
        UsersFixture f;
        QTRY_COMPARE(f.page->shownUsers().size(), 3);
        // The hash is read before submitting so the end of the test can show that no refused
        // attempt changed the password. value_or keeps the comparison well defined if no hash
        // exists.
        const QString before =
            UserRepository(f.scratch.database).getPasswordHash(f.karim.email).value_or(QString());
        // Passing the account opens the form for editing it; nullopt opens it for a new account.
        f.form()->openFor(edit ? std::optional(f.karim) : std::nullopt);
        fill(f.form(), QStringLiteral("fullNameInput"), name);
        fill(f.form(), QStringLiteral("emailInput"), email);
        fill(f.form(), QStringLiteral("passwordInput"), password);
        fill(f.form(), QStringLiteral("confirmPasswordInput"), confirmation);
        click(f.form(), QStringLiteral("submitButton"));
        // The notice is compared without QTRY, so it must already be set by the time the submit
        // click returns.
        QCOMPARE(f.lastNotice(), notice);
        QVERIFY(f.form()->isOpen());
        // A refusal adds no row to the users table.
        QCOMPARE(f.count(QStringLiteral("users")), 3);
        const auto karim = UserRepository(f.scratch.database).findById(f.karim.id);
        QCOMPARE(karim->fullName, f.karim.fullName);
        QCOMPARE(karim->email, f.karim.email);
        QCOMPARE(
            UserRepository(f.scratch.database).getPasswordHash(f.karim.email).value_or(QString()),
            before);
    }

    // The creation half checks the form's default role and how the stored e-mail is normalised.
    // The edit half checks that a blank password leaves the stored hash untouched.
    void creatingAndEditingAccounts() {
        UsersFixture f;
        QTRY_COMPARE(f.page->shownUsers().size(), 3);
        click(f.page, QStringLiteral("addUserButton"));
        QVERIFY(f.form()->isOpen());
        // A new account starts on the technicien role value.
        QCOMPARE(f.form()->findChild<QComboBox*>(QStringLiteral("roleInput"))->currentData(),
                 QVariant(QStringLiteral("technicien")));
        fill(f.form(), QStringLiteral("fullNameInput"), QStringLiteral("Nour"));
        // The surrounding spaces and capitals in the typed e-mail are dropped on save: the lookup
        // below finds the trimmed, lowercased form.
        fill(f.form(), QStringLiteral("emailInput"), QStringLiteral(" Nour@Atelier.TN "));
        fill(f.form(), QStringLiteral("passwordInput"), QStringLiteral("secret9"));
        fill(f.form(), QStringLiteral("confirmPasswordInput"), QStringLiteral("secret9"));
        click(f.form(), QStringLiteral("submitButton"));
        QTRY_VERIFY(!f.form()->isOpen());
        QCOMPARE(f.lastNotice(), QStringLiteral("User created"));
        QTRY_COMPARE(f.page->shownUsers().size(), 4);
        const auto nour =
            UserRepository(f.scratch.database).findByEmail(QStringLiteral("nour@atelier.tn"));
        QVERIFY(nour);
        QCOMPARE(nour->email, QStringLiteral("nour@atelier.tn"));
        QCOMPARE(nour->role, UserRole::Technicien);

        // An edit without a password keeps the old one; the confirmation shows only once a new
        // password is typed.
        const QString hash = *UserRepository(f.scratch.database).getPasswordHash(f.karim.email);
        f.form()->openFor(f.karim);
        auto* confirm = f.form()->findChild<QLineEdit*>(QStringLiteral("confirmPasswordInput"));
        QVERIFY(!confirm->isVisibleTo(f.form()));
        // Typing one character reveals the confirmation field. Clearing the password again puts
        // the form back into keep-the-old-password mode before the submit.
        fill(f.form(), QStringLiteral("passwordInput"), QStringLiteral("x"));
        QVERIFY(confirm->isVisibleTo(f.form()));
        fill(f.form(), QStringLiteral("passwordInput"), QString());
        fill(f.form(), QStringLiteral("fullNameInput"), QStringLiteral("Karim T."));
        auto* role = f.form()->findChild<QComboBox*>(QStringLiteral("roleInput"));
        // The role is chosen by item data rather than by visible text, so the step does not depend
        // on the displayed label.
        role->setCurrentIndex(role->findData(QStringLiteral("admin")));
        click(f.form(), QStringLiteral("submitButton"));
        QTRY_VERIFY(!f.form()->isOpen());
        QCOMPARE(f.lastNotice(), QStringLiteral("User updated"));
        const auto karim = UserRepository(f.scratch.database).findById(f.karim.id);
        QCOMPARE(karim->fullName, QStringLiteral("Karim T."));
        QCOMPARE(karim->role, UserRole::Admin);
        // An identical full hash shows the password was not rewritten by the edit.
        QCOMPARE(*UserRepository(f.scratch.database).getPasswordHash(f.karim.email), hash);
        // The row's displayed name updates after the save, so the test waits for it.
        QTRY_VERIFY(f.row(f.karim) &&
                    f.row(f.karim)->findChild<QLabel*>(QStringLiteral("userName"))->text() ==
                        QStringLiteral("Karim T."));
    }
};

QTEST_MAIN(TestUsersPage)
#include "tst_userspage.moc"
