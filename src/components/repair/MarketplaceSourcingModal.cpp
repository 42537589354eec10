/*
 * Lets the user choose a marketplace offer and adds it to a repair as a sourced part. The
 * constructor builds only the title and intro; openFor records the repair and creates the embedded
 * search on first use, wiring its offerSelected to pick. pick turns the offer into a line with
 * sourcingLine and sends it through the repair layer, keeping the search and close control
 * disabled until the write ends. Success closes the modal and emits sourced; failure shows an
 * error notice and leaves it open.
 */
#include "components/repair/MarketplaceSourcingModal.h"

#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/ui/Style.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro::repair {

MarketplaceSourcingModal::MarketplaceSourcingModal(const Services& services,
                                                   const marketplace::MarketplaceContext& context,
                                                   QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Xl4)
    , m_services(services)
    , m_context(context) {
    setObjectName(QStringLiteral("marketplaceSourcingModal"));
    setTitle(i18n().t(QStringLiteral("repairScreen.sourcingTitle")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    m_intro = new QLabel(content);
    m_intro->setObjectName(QStringLiteral("sourcingIntro"));
    m_intro->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_intro, ui::TextRole::Muted);
    // A fixed French line: it keeps to the reading side in a right-to-left window too.
    column->addWidget(m_intro, 0, Qt::AlignLeading);
    setContent(content);
}

void MarketplaceSourcingModal::openFor(const QString& repairId) {
    m_repairId = repairId;
    // The search is created once and reused by later openings.
    if (m_search == nullptr) {
        // Made at the first opening, so a detail screen that never sources asks the server
        // nothing.
        m_search = new marketplace::MarketplaceSearch(
            m_context, marketplace::MarketplaceSearch::Options{false, true}, content());
        m_search->setObjectName(QStringLiteral("sourcingSearch"));
        content()->layout()->addWidget(m_search);
        connect(m_search, &marketplace::MarketplaceSearch::offerSelected, this,
                &MarketplaceSourcingModal::pick);
    }
    // The intro names the repair id, so it is rebuilt on each opening as well as on a language
    // change.
    retranslateUi();
    open();
}

QJsonObject MarketplaceSourcingModal::sourcingLine(const QJsonObject& offer) {
    const QJsonValue priceValue = offer.value(QStringLiteral("price"));
    // The price may be a JSON string or number; an unparseable string or missing key gives 0.
    const double price =
        priceValue.isString() ? priceValue.toString().toDouble() : priceValue.toDouble();
    // Falls back to the offer's "name" when partName gives nothing.
    QString name = marketplace::partName(offer);
    if (name.isEmpty()) {
        name = offer.value(QStringLiteral("name")).toString();
    }
    // The item name carries the quality in parentheses, as "Screen (OEM)", and the selling price
    // is the supplier price times SellingFactor.
    return {{QStringLiteral("item_id"), offer.value(QStringLiteral("id")).toString()},
            {QStringLiteral("item_name"),
             QString(name + QStringLiteral(" (") +
                     offer.value(QStringLiteral("quality")).toString() + QLatin1Char(')'))},
            {QStringLiteral("supplier_price"), price},
            {QStringLiteral("selling_price"), price * SellingFactor}};
}

void MarketplaceSourcingModal::pick(const QJsonObject& offer) {
    // Ignores a second offer while a write is pending, and any offer before openFor has given a
    // repair.
    if (m_saving || m_repairId.isEmpty()) {
        return;
    }
    m_saving = true;
    setCloseEnabled(false);
    m_search->setEnabled(false);
    whenFinished(
        this, hooks::useAddMarketplaceOrder(m_services, m_repairId, sourcingLine(offer)),
        [this](const QJsonObject& repair) {
            m_saving = false;
            setCloseEnabled(true);
            m_search->setEnabled(true);
            close();
            emit sourced(repair);
        },
        [this](const QString& message) {
            qWarning().noquote() << "Failed to source product from marketplace:" << message;
            notify::error(i18n().t(QStringLiteral("repairScreen.orderError")));
            m_saving = false;
            setCloseEnabled(true);
            m_search->setEnabled(true);
        });
}

void MarketplaceSourcingModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void MarketplaceSourcingModal::retranslateUi() {
    m_intro->setText(i18n().t(QStringLiteral("repairScreen.sourcingIntro"),
                              {{QStringLiteral("id"), m_repairId}}));
}

} // namespace kelvaro::repair
