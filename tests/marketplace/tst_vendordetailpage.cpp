/*
 * Tests the vendor detail screen, built from the fixture context and a vendor slug, against the
 * fake server. It covers the sign-in prompt without a token, the header name, location and product
 * figures, and local filtering by text and category with its reset. It also covers adding an offer
 * to the cart through the card delegate's cart area, reviews, and the error text shown for unknown
 * or slash-containing slugs. Each test gets a new signed-in fixture, and cleanup drops the page
 * before the fixture.
 */
#include "MarketplaceFixture.h"

#include "components/marketplace/OfferCardDelegate.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "pages/marketplace/VendorDetailPage.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::marketplace;
using kelvaro::test::MarketplaceFixture;

class TestVendorDetailPage : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    std::unique_ptr<pages::VendorDetailPage> m_page;

    // The wait for loading to end also applies to slugs that fail, so error labels can be checked
    // right after this returns.
    void openVendor(const QString& slug) {
        m_page = std::make_unique<pages::VendorDetailPage>(m_fx->context(), slug);
        m_page->resize(1100, 800);
        m_page->show();
        QTRY_VERIFY(!m_page->isLoading());
    }

    template <typename T>
    T* child(const char* name) const {
        return m_page->findChild<T*>(QLatin1String(name));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        m_page.reset();
        m_fx.reset();
    }

    void withoutTokenShowsThePrompt() {
        m_fx->auth->setMarketplaceToken(std::nullopt);
        openVendor(QStringLiteral("techparts-tunis"));
        QVERIFY(child<QWidget>("signInPrompt")->isVisible());
        // The back button routes to /marketplace. The zero count proves the page sent nothing at
        // any point.
        QTest::mouseClick(child<QPushButton>("backToMarketplace"), Qt::LeftButton);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/marketplace"));
        QCOMPARE(m_fx->server->requests().size(), 0);
    }

    void headerFiltersAndCart() {
        openVendor(QStringLiteral("techparts-tunis"));
        QCOMPARE(child<QLabel>("vendorName")->text(), QStringLiteral("TechParts Tunis"));
        QCOMPARE(child<QLabel>("vendorLocation")->text(), QStringLiteral("Tunis, Tunisie"));
        // totalCount is the unfiltered number of products, while rowCount is what remains after
        // filtering. Requiring more than three leaves room for the filters to visibly narrow the
        // list.
        const int all = m_page->products()->totalCount();
        QVERIFY(all > 3);
        QVERIFY(child<QLabel>("vendorFigures")
                    ->text()
                    .endsWith(QStringLiteral("%1 produits").arg(all)));
        QCOMPARE(child<QLabel>("productCount")->text(), QStringLiteral("Produits (%1)").arg(all));
        // Text matches part, device or brand names, ignoring case.
        child<ui::SearchInput>("vendorSearch")->setValue(QStringLiteral("APPLE"));
        // Filtering follows valueChanged, which the test emits directly after setValue so that the
        // filter is applied to the new text.
        emit child<ui::SearchInput>("vendorSearch")->valueChanged(QStringLiteral("APPLE"));
        const int apple = m_page->products()->rowCount();
        QVERIFY(apple > 0 && apple < all);
        auto* category = child<QComboBox>("vendorCategory");
        // Combining a category with text that matches nothing gives zero rows and the empty label.
        // The reset button then clears both filters and brings back every product.
        category->setCurrentIndex(category->findData(QStringLiteral("SPEAKER")));
        child<ui::SearchInput>("vendorSearch")->setValue(QStringLiteral("nothing like this"));
        emit child<ui::SearchInput>("vendorSearch")
            ->valueChanged(QStringLiteral("nothing like this"));
        QCOMPARE(m_page->products()->rowCount(), 0);
        QVERIFY(child<QLabel>("noVendorProducts")->isVisible());
        QTest::mouseClick(child<QPushButton>("resetVendorFilters"), Qt::LeftButton);
        QCOMPARE(m_page->products()->rowCount(), all);
        // The card's cart button adds the offer with the vendor's id and name only.
        QListView* view = m_page->productView();
        // The view's delegate is taken to be an OfferCardDelegate. partRect gives the cart
        // button's area inside the cell for the view's layout direction, and the click lands on
        // its center in viewport coordinates.
        auto* delegate = static_cast<OfferCardDelegate*>(view->itemDelegate());
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {},
            delegate->partRect(cell, OfferCardDelegate::Part::Cart, view->layoutDirection())
                .center());
        QCOMPARE(m_fx->cart->lineCount(), 1);
        const QJsonObject vendor =
            m_fx->cart->items()[0].toObject().value(QStringLiteral("vendor")).toObject();
        // QJsonObject::keys returns keys sorted, so this checks that exactly companyName and id
        // were copied and no other vendor field.
        QCOMPARE(vendor.keys(), (QStringList{QStringLiteral("companyName"), QStringLiteral("id")}));
    }

    void reviewsAndAVendorWithoutCity() {
        openVendor(QStringLiteral("kairouan-phone-parts"));
        // A vendor without a city gets no vendorLocation label at all; findChild returns null
        // rather than a hidden label.
        QVERIFY(!child<QLabel>("vendorLocation"));
        // The stars string shows filled stars for the rating and empty ones up to five.
        QCOMPARE(child<QLabel>("reviewStars")->text(), QString::fromUtf8("★★★☆☆"));
        // No comment label is created at all for a review without a comment.
        QVERIFY(!child<QLabel>("reviewComment")); // a review without comment: name and stars
    }

    void failuresShowTheirText_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown vendor")
            << QStringLiteral("nobody") << QStringLiteral("Vendor not found");
        // A slug containing a slash ends in the same not-found text as an unknown vendor.
        QTest::newRow("slash in slug")
            << QStringLiteral("a/b") << QStringLiteral("Vendor not found");
    }

    void failuresShowTheirText() {
        QFETCH(QString, slug);
        QFETCH(QString, text);
        openVendor(slug);
        QCOMPARE(child<QLabel>("vendorError")->text(), text);
        QVERIFY(child<QLabel>("vendorError")->isVisible());
    }
};

QTEST_MAIN(TestVendorDetailPage)
#include "tst_vendordetailpage.moc"
