/*
 * Runs the data-access functions behind the counter, history, sign-in and catalogue screens
 * against a real fixture database, each wired through a Services value. Reads return an empty
 * optional when they fail. Writes return futures checked with KVERIFY_OK or KVERIFY_FAILS, and the
 * reads that follow must already show each write. One test uses a fixture that is never opened to
 * check which failed reads post a notice and which stay quiet.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useCustomers.h"
#include "hooks/useDevices.h"
#include "hooks/useLocalAuth.h"
#include "hooks/useLocalCatalogue.h"
#include "hooks/useSales.h"
#include "store/Notices.h"
#include "utils/Crypto.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::hooks;

namespace {

// The id and the display name of the cart line are the same string.
CartItemData cartLine(const QString& name, double price, qint64 quantity) {
    CartItemData line;
    line.id = name;
    line.name = name;
    line.price = price;
    line.quantity = quantity;
    return line;
}

} // namespace

// The reads and writes the counter, the history, the sign-in and the catalogue screens make
// through their data-access modules, on a real database.
class TestScreenHooks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void counterReadsFollowItsWrites() {
        test::RepositoryFixture t;
        QueryCache cache(&t.settings);
        // Settings, database and cache are set and the last member is left null; these tests do
        // not need it.
        const Services services{&t.settings, &t.database, &cache, nullptr};
        KVERIFY_OK(LoyaltyRepository(t.database).setLoyaltyEnabled(true));
        // The customer starts with 600 points, enough for the 500 spent further down.
        t.addCustomer(QStringLiteral("c1"), 600);

        const std::optional<LoyaltySettings> loyalty = readLoyaltySettings(services);
        QVERIFY(loyalty && loyalty->enabled);
        QCOMPARE(readLoyaltyBalance(services, QStringLiteral("c1")), 600);

        // Held carts: hold, read back whole, resume (delete).
        QCOMPARE(readHeldCarts(services)->size(), 0);
        HeldCart held;
        held.name = QStringLiteral("Table 2");
        held.customerId = QStringLiteral("c1");
        held.customerName = QStringLiteral("Customer c1");
        held.items = {cartLine(QStringLiteral("Cable"), 10, 2),
                      cartLine(QStringLiteral("Case"), 5, 1)};
        held.notes = QStringLiteral("back at 5");
        // The held cart is stored whole, including its customer, notes and lines, and is read back
        // in the same form.
        auto stored = useHoldCart(services, held);
        KVERIFY_OK(stored);
        const std::optional<QList<HeldCart>> carts = readHeldCarts(services);
        QVERIFY(carts && carts->size() == 1);
        const HeldCart& read = carts->first();
        QCOMPARE(read.id, stored.result().id);
        QCOMPARE(read.customerId, held.customerId);
        QCOMPARE(read.notes, held.notes);
        QCOMPARE(read.items.size(), 2);
        QCOMPARE(read.items.at(0).name, QStringLiteral("Cable"));
        QCOMPARE(read.items.at(0).quantity, 2);
        // The subtotal is derived from the lines: 10 × 2 + 5 × 1 = 25.
        QCOMPARE(read.subtotal, 25.0);
        // Resuming a held cart deletes it, so the list goes back to empty.
        KVERIFY_OK(useDeleteHeldCart(services, read.id));
        QCOMPARE(readHeldCarts(services)->size(), 0);

        // A sale spending 500 points: the day's figures and the balance follow at once.
        CreateSaleData sale;
        sale.customerId = QStringLiteral("c1");
        CreateSaleItem cable;
        cable.itemName = QStringLiteral("Cable");
        cable.unitPrice = 25;
        cable.quantity = 2;
        sale.items = {cable};
        sale.taxRate = 0;
        sale.paymentMethod = QStringLiteral("cash");
        sale.paidAmount = 50;
        sale.loyaltyPointsUsed = 500; // 5.00 off
        auto made = useCreateSale(services, sale);
        KVERIFY_OK(made);
        const std::optional<DailySummary> day = readDailySummary(services);
        QVERIFY(day);
        QCOMPARE(day->transactionCount, 1);
        // The lines come to 25 × 2 = 50, and redeeming 500 points takes off 5, so the day's sales
        // total is 45.
        QCOMPARE(day->totalSales, 45.0);
        QCOMPARE(day->itemsSold, 2);
        // The balance loses the 500 points spent and gains whatever points this sale earned.
        const qint64 balance = 600 - 500 + made.result().loyaltyPointsEarned;
        QCOMPARE(readLoyaltyBalance(services, QStringLiteral("c1")), balance);
        const std::optional<Customer> customer = readCustomer(services, QStringLiteral("c1"));
        QVERIFY(customer);
        QCOMPARE(customer->loyalty_points, balance);
        QVERIFY(!readCustomer(services, QStringLiteral("nobody")));

        // The totals rule the cart shows is the one the sale stored.
        const std::optional<SaleTotals> totals = saleTotals(sale, loyalty->rates.redeemRate);
        QVERIFY(totals);
        QCOMPARE(totals->total, made.result().total);
        // A sale with no line has no totals at all, not a zero total.
        QVERIFY(!saleTotals(CreateSaleData{}, 0.01)); // no line
    }

    void failedReadsGiveNothingAndTheUserIsToldWhenTheyAsked() {
        // The database is never opened, so every read here fails.
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later}; // never opened
        const Services services{&t.settings, &t.database, nullptr, nullptr};
        QSignalSpy notices(&Notices::instance(), &Notices::posted);

        QVERIFY(!readHeldCarts(services));
        QCOMPARE(readLoyaltySettings(services).has_value(), false);
        QVERIFY(!readCustomer(services, QStringLiteral("c1")));
        QVERIFY(!readProductCategories(services));
        QCOMPARE(readHasAnyUser(services), std::nullopt);
        // A check that cannot run lets the write's own refusal speak.
        QVERIFY(!isSkuTaken(services, QStringLiteral("SKU-1"), std::nullopt));
        QCOMPARE(notices.count(), 0); // background reads stay quiet

        QCOMPARE(readDailySummary(services).has_value(), false); // opened with a button
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).value<NoticeKind>(), NoticeKind::Error);
        // The notice carries a non-empty message for the user.
        QVERIFY(!notices.first().at(1).toString().isEmpty());
    }

    // Amira is an active admin and Sami's account is deactivated right after it is created.
    void signInAcceptsOnlyAnActiveAccountWithItsPassword() {
        test::RepositoryFixture t;
        QueryCache cache(&t.settings);
        const Services services{&t.settings, &t.database, &cache, nullptr};
        QCOMPARE(readHasAnyUser(services), false);
        UserRepository users(t.database);
        auto amira = users.create({QStringLiteral("amira@shop.tn"),
                                   hashPasswordNow(QStringLiteral("secret1")),
                                   QStringLiteral("Amira"), UserRole::Admin});
        KVERIFY_OK(amira);
        auto sami = users.create({QStringLiteral("sami@shop.tn"),
                                  hashPasswordNow(QStringLiteral("secret2")),
                                  QStringLiteral("Sami"), UserRole::Technicien});
        KVERIFY_OK(sami);
        KVERIFY_OK(users.update(sami.result().id, {.isActive = false}));
        QCOMPARE(readHasAnyUser(services), true);

        const struct {
            const char* email;
            const char* password;
        } refused[] = {
            {"amira@shop.tn", "wrong"}, {"nobody@shop.tn", "secret1"}, {"sami@shop.tn", "secret2"}};
        // Each refused attempt still resolves without error, but carries no sign-in: a wrong
        // password, an unknown email, and an inactive account with its correct password.
        for (const auto& attempt : refused) {
            auto answer = useLocalSignIn(services, QString::fromUtf8(attempt.email),
                                         QString::fromUtf8(attempt.password));
            KVERIFY_OK(answer);
            QVERIFY2(!answer.result().has_value(), attempt.email);
        }

        auto signedIn =
            useLocalSignIn(services, QStringLiteral("AMIRA@shop.tn"), QStringLiteral("secret1"));
        KVERIFY_OK(signedIn);
        QVERIFY(signedIn.result().has_value());
        const LocalSignIn signIn = *signedIn.result();
        QCOMPARE(signIn.user.id, amira.result().id);
        // A session is valid only together with the user it was issued to.
        QCOMPARE(readLocalSessionValid(services, signIn.sessionId, signIn.user.id), true);
        QCOMPARE(readLocalSessionValid(services, signIn.sessionId, sami.result().id), false);
        // A successful sign-in stamps the account's last login time.
        QVERIFY(users.findById(signIn.user.id)->lastLoginAt.has_value());
        QVERIFY(isEmailTaken(services, QStringLiteral("amira@shop.tn"), std::nullopt));
        // Passing the account's own id leaves that account out of the check, so editing a user
        // keeps its own email.
        QVERIFY(!isEmailTaken(services, QStringLiteral("amira@shop.tn"), amira.result().id));
    }

    void catalogueWritesShowInTheCachedLists() {
        test::RepositoryFixture t;
        QueryCache cache(&t.settings);
        const Services services{&t.settings, &t.database, &cache, nullptr};
        QObject screen;
        // The observer is parented to screen, so it stays alive for the whole test and refetches
        // when the cache marks its list stale.
        QueryObserver* brands = useLocalBrands(services, &screen);
        QTRY_VERIFY(brands->isSuccess());
        QVERIFY(brands->data<QList<DeviceBrand>>().isEmpty());

        auto created = useCreateLocalBrand(services, QStringLiteral("Apple"), std::nullopt);
        KVERIFY_OK(created);
        QTRY_COMPARE(brands->data<QList<DeviceBrand>>().size(), 1);
        QVERIFY(isBrandNameTaken(services, QStringLiteral("Apple"), std::nullopt));
        // Excluding the brand's own id lets a rename keep the same name.
        QVERIFY(!isBrandNameTaken(services, QStringLiteral("Apple"), created.result().id));
        KVERIFY_OK(useCreateLocalModel(services, created.result().id, QStringLiteral("iPhone 15"),
                                       QStringLiteral("smartphone")));
        // A brand with models stays.
        KVERIFY_FAILS(useDeleteLocalBrand(services, created.result().id), "");
        // The refused delete removed neither the brand nor its model.
        QCOMPARE(readLocalModels(services)->size(), 1);
        QCOMPARE(readLocalBrands(services)->size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScreenHooks)
#include "tst_screenhooks.moc"
