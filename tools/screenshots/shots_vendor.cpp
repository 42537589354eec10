// The referral and wallet screens, the top-up dialog, and the vendor portal (dashboard, own
// offers with their dialog, vendor settings), with data from the marketplace test server
// running in this process.
#include "MarketShots.h"

#include "components/ui/RecordListModel.h"
#include "pages/vendorportal/VendorDashboard.h"
#include "pages/vendorportal/VendorProductModal.h"
#include "pages/vendorportal/VendorProductsPage.h"
#include "pages/vendorportal/VendorSettingsPage.h"
#include "pages/wallet/RechargeModal.h"
#include "pages/wallet/ReferralPage.h"
#include "pages/wallet/WalletPage.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace kelvaro::shots {

namespace {

// Picks the entry showing `text` as the user would.
void choose(QComboBox* list, const QString& text) {
    const int at = list->findText(text);
    if (at >= 0) {
        list->setCurrentIndex(at);
        emit list->activated(at);
    }
}

// Builds the referral page on the market's context, places it in the holder and runs the event
// loop until its first load finishes, so the returned page already shows server data; the shot
// context is not used.
pages::ReferralPage* referralPage(ShotContext& c, Market& market, QWidget* holder) {
    Q_UNUSED(c);
    auto* page = new pages::ReferralPage(market.context());
    holderWith(page, holder);
    pumpUntil([page] { return !page->isLoading(); });
    return page;
}

// Shows the referral page with whatever referral state the test server starts with.
const Registration referral{"referral", [](ShotContext& c) -> QWidget* {
                                auto* holder = placedHolder(c);
                                Market market(c, holder);
                                referralPage(c, market, holder);
                                return nullptr;
                            }};

const Registration referralLocked{"referral-locked", [](ShotContext& c) -> QWidget* {
                                      auto* holder = placedHolder(c);
                                      Market market(c, holder);
                                      // The target and the LOCKED reward status are changed on the
                                      // server before the page is built, because the page starts
                                      // loading as soon as it is created; changing them afterwards
                                      // would leave the first load showing the default state.
                                      market.server->setReferralTarget(5);
                                      market.server->reward().insert(QStringLiteral("status"),
                                                                     QStringLiteral("LOCKED"));
                                      referralPage(c, market, holder);
                                      return nullptr;
                                  }};

// Shows the referral page after its claim button has been pressed.
const Registration referralClaimed{
    "referral-claimed", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        auto* page = referralPage(c, market, holder);
        // When no child named claimButton exists, nothing is clicked and the waits below end
        // without change.
        if (auto* claim = page->findChild<QPushButton*>(QStringLiteral("claimButton"))) {
            claim->click();
        }
        // The waits run in order: until the claim finishes, then a short pause, then until any
        // load running after the pause finishes, so the shot shows the page after the claim rather
        // than mid-request.
        pumpUntil([page] { return !page->isClaiming(); });
        pumpFor(100);
        pumpUntil([page] { return !page->isLoading(); });
        return nullptr;
    }};

const Registration referralSignIn{"referral-signin", [](ShotContext& c) -> QWidget* {
                                      auto* holder = placedHolder(c);
                                      // The third argument sets this market apart from the others;
                                      // unlike the other referral shots, the page is neither
                                      // handed back nor waited on, so it is captured as soon as it
                                      // is placed.
                                      Market market(c, holder, false);
                                      holderWith(new pages::ReferralPage(market.context()), holder);
                                      return nullptr;
                                  }};

// Same steps as the referral helper: build on the market's context, place in the holder, wait
// until loading ends.
pages::WalletPage* walletPage(Market& market, QWidget* holder) {
    auto* page = new pages::WalletPage(market.context());
    holderWith(page, holder);
    pumpUntil([page] { return !page->isLoading(); });
    return page;
}

const Registration wallet{"wallet", [](ShotContext& c) -> QWidget* {
                              auto* holder = placedHolder(c);
                              Market market(c, holder);
                              walletPage(market, holder);
                              return nullptr;
                          }};

// The transfer form with an uploaded receipt, or with its upload under way.
void rechargeShot(ShotContext& c, bool uploading) {
    auto* holder = placedHolder(c);
    Market market(c, holder);
    auto* page = walletPage(market, holder);
    page->openRecharge();
    pages::RechargeModal* modal = page->rechargeModal();
    modal->setMethod(pages::RechargeModal::Method::Transfer);
    // The dialog's amount field is looked up by object name and used directly, so that child must
    // exist.
    modal->findChild<QLineEdit*>(QStringLiteral("amountInput"))->setText(QStringLiteral("150"));
    // The receipt is a drawn 320 by 420 image written into the data folder: a 64 pixel band on
    // top, then nine grey bars starting at y 96 and spaced 32 apart (the last at 352); bars 2, 5
    // and 8 are 140 wide and the others 272.
    const QString file = QDir(c.dataFolder).filePath(QStringLiteral("recu.png"));
    QImage receipt(320, 420, QImage::Format_RGB32);
    receipt.fill(Qt::white);
    {
        // The painter lives in its own block so it is destroyed and finishes drawing before the
        // image is saved.
        QPainter painter(&receipt);
        painter.fillRect(QRect(0, 0, 320, 64), QColor(0x1e, 0x3a, 0x8a));
        for (int line = 0; line < 9; ++line) {
            painter.fillRect(QRect(24, 96 + line * 32, line % 3 == 2 ? 140 : 272, 10),
                             QColor(0x9c, 0xa3, 0xaf));
        }
    }
    receipt.save(file);
    // For the uploading shot, the server delays the image upload request by 10000 before the
    // upload starts, so the transfer is still running when the shot is taken.
    if (uploading) {
        market.server->injectFault("POST", QStringLiteral("/api/upload/image"),
                                   test::Fault::delay(10000));
    }
    modal->uploadFile(file);
    if (uploading) {
        // A 300 pause lets the dialog show its in-progress state; the delayed request is still
        // pending.
        pumpFor(300);
    } else {
        // Otherwise the wait ends once the dialog holds the uploaded proof URL, and the window's
        // pictures are then loaded so the receipt preview appears.
        pumpUntil([modal] { return !modal->proofUrl().isEmpty(); });
        loadPictures(c.window);
    }
}

const Registration recharge{"wallet-recharge", [](ShotContext& c) -> QWidget* {
                                rechargeShot(c, false);
                                return nullptr;
                            }};

const Registration rechargeUpload{"wallet-recharge-uploading", [](ShotContext& c) -> QWidget* {
                                      rechargeShot(c, true);
                                      return nullptr;
                                  }};

const Registration dashboard{"vendor-dashboard", [](ShotContext& c) -> QWidget* {
                                 auto* holder = placedHolder(c);
                                 Market market(c, holder);
                                 // The user with a full name is set on the auth object before the
                                 // dashboard is built, so its first render can use that name.
                                 RemoteUser user;
                                 user.full_name = QStringLiteral("Sami Ben Salah");
                                 market.auth->setUser(user);
                                 auto* page = new pages::VendorDashboard(market.context());
                                 holderWith(page, holder);
                                 pumpUntil([page] { return !page->isLoading(); });
                                 return nullptr;
                             }};

// Like the wallet helper, but it also loads the window's pictures once the offers are in, so
// product images are drawn.
pages::VendorProductsPage* productsPage(ShotContext& c, Market& market, QWidget* holder) {
    auto* page = new pages::VendorProductsPage(market.context());
    holderWith(page, holder);
    pumpUntil([page] { return !page->isLoading(); });
    loadPictures(c.window);
    return page;
}

const Registration products{"vendor-products", [](ShotContext& c) -> QWidget* {
                                auto* holder = placedHolder(c);
                                Market market(c, holder);
                                productsPage(c, market, holder);
                                return nullptr;
                            }};

const Registration productAdd{
    "vendor-product-add", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        auto* page = productsPage(c, market, holder);
        // After the short pause the offer dialog opens in add mode.
        pumpFor(100);
        page->addOffer();
        pages::VendorProductModal* modal = page->modal();
        // Each choice starts loading the next list, so every wait must end before the next choice;
        // choose does nothing if the entry is not there yet, leaving the later lists empty.
        choose(modal->findChild<QComboBox*>(QStringLiteral("brandList")), QStringLiteral("Apple"));
        pumpUntil([modal] { return !modal->isLoadingDevices(); });
        choose(modal->findChild<QComboBox*>(QStringLiteral("deviceList")),
               QStringLiteral("iPhone 13"));
        pumpUntil([modal] { return !modal->isLoadingParts(); });
        choose(modal->findChild<QComboBox*>(QStringLiteral("partList")),
               QStringLiteral("Écran iPhone 13"));
        // The price is typed with a comma as the decimal separator, as a user would enter it.
        modal->findChild<QLineEdit*>(QStringLiteral("priceInput"))
            ->setText(QStringLiteral("389,5"));
        modal->findChild<QLineEdit*>(QStringLiteral("stockInput"))->setText(QStringLiteral("4"));
        return nullptr;
    }};

const Registration productEdit{"vendor-product-edit", [](ShotContext& c) -> QWidget* {
                                   auto* holder = placedHolder(c);
                                   Market market(c, holder);
                                   auto* page = productsPage(c, market, holder);
                                   // Opens the dialog for the second listed offer, which fills
                                   // brand, device and part from that record; the wait covers both
                                   // follow-up loads.
                                   page->changeOffer(page->offers()->record(1));
                                   pumpUntil([page] {
                                       return !page->modal()->isLoadingDevices() &&
                                              !page->modal()->isLoadingParts();
                                   });
                                   pumpFor(100);
                                   return nullptr;
                               }};

// Shows the vendor settings page once its first load has finished.
const Registration settings{"vendor-settings", [](ShotContext& c) -> QWidget* {
                                auto* holder = placedHolder(c);
                                Market market(c, holder);
                                auto* page = new pages::VendorSettingsPage(market.context());
                                holderWith(page, holder);
                                pumpUntil([page] { return !page->isLoading(); });
                                return nullptr;
                            }};

} // namespace

} // namespace kelvaro::shots
