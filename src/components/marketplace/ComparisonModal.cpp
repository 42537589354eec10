/*
 * Builds a comparison grid inside a wide modal. Column 0 holds the row labels. Each compared id
 * gets its own stretched column, filled from the offer in results whose "id" matches. Each filled
 * column ends with a buy button that adds that offer's line to the cart. The modal deletes itself
 * once closed, so each comparison needs a new instance and no pointer to it is used after closing.
 */
#include "components/marketplace/ComparisonModal.h"

#include "api/MarketplaceLabels.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/RemotePicture.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/CartStore.h"
#include "store/Notices.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kelvaro::marketplace {

namespace {

// Plain text keeps offer names and vendor text from being read as rich text; word wrap lets long
// values fit narrow columns.
QLabel* cell(const QString& text, QWidget* parent, ui::TextRole role = ui::TextRole::Body) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ui::setTextRole(label, role);
    return label;
}

} // namespace

ComparisonModal::ComparisonModal(const MarketplaceContext& context, const QStringList& ids,
                                 const QList<QJsonObject>& results, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Xl4) {
    setObjectName(QStringLiteral("comparisonModal"));
    setTitle(i18n().t(QStringLiteral("marketScreen.compare")));
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // The order of these labels must match the grid rows filled below: row 0 is the offer header,
    // then price 1, quality 2, warranty 3, vendor 4 and action 5.
    const QStringList rows{i18n().t(QStringLiteral("common.price")),
                           i18n().t(QStringLiteral("marketScreen.quality")),
                           i18n().t(QStringLiteral("marketScreen.warranty")),
                           i18n().t(QStringLiteral("marketScreen.vendor")),
                           i18n().t(QStringLiteral("marketScreen.action"))};
    grid->addWidget(
        cell(i18n().t(QStringLiteral("marketScreen.feature")), content, ui::TextRole::Strong), 0, 0,
        Qt::AlignTop);
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(cell(rows[r], content, ui::TextRole::Muted), r + 1, 0);
    }
    for (int c = 0; c < ids.size(); ++c) {
        // Linear search per id. With ids {"a","b"} and results holding only "a", column 2 is
        // created but left empty.
        const auto found = std::find_if(results.begin(), results.end(), [&](const QJsonObject& o) {
            return o.value(QStringLiteral("id")).toString() == ids[c];
        });
        const int column = c + 1;
        // The stretch is set before the skip, so an empty column still takes its share of the
        // width.
        grid->setColumnStretch(column, 1);
        if (found == results.end()) {
            continue; // compared on another page: empty cells
        }
        const QJsonObject offer = *found;
        auto* head = new QWidget(content);
        auto* headColumn = new QVBoxLayout(head);
        headColumn->setContentsMargins(0, 0, 0, 0);
        auto* picture = new RemotePicture(context.imageCache(), symbols::Symbol::Package, 64, head);
        picture->setUrl(offerPicture(offer));
        headColumn->addWidget(picture);
        headColumn->addWidget(cell(partName(offer), head, ui::TextRole::Strong));
        headColumn->addWidget(cell(deviceLine(offer), head, ui::TextRole::Muted));
        grid->addWidget(head, 0, column, Qt::AlignTop);
        grid->addWidget(cell(api::formatPrice(offer.value(QStringLiteral("price"))), content,
                             ui::TextRole::Amount),
                        1, column);
        grid->addWidget(
            cell(api::qualityLabel(offer.value(QStringLiteral("quality")).toString()), content), 2,
            column);
        // A missing or non-numeric warrantyDays shows as 0 days.
        grid->addWidget(cell(i18n()
                                 .t(QStringLiteral("marketScreen.days"))
                                 .arg(offer.value(QStringLiteral("warrantyDays")).toInt(0)),
                             content),
                        3, column);
        const QJsonObject vendor = offer.value(QStringLiteral("vendor")).toObject();
        QString vendorText = vendor.value(QStringLiteral("companyName")).toString();
        // The rating is appended only when ratingText returns text; "4.5" turns "Name" into "Name
        // (★ 4.5)".
        const QString rating = ratingText(vendor.value(QStringLiteral("rating")));
        if (!rating.isEmpty()) {
            vendorText += QStringLiteral(" (★ ") + rating + QLatin1Char(')');
        }
        grid->addWidget(cell(vendorText, content), 4, column);
        auto* buy = new QPushButton(i18n().t(QStringLiteral("marketScreen.buy")), content);
        buy->setObjectName(QStringLiteral("buyButton"));
        buy->setAccessibleName(buy->text());
        ui::setButtonKind(buy, ui::ButtonKind::Secondary);
        grid->addWidget(buy, 5, column);
        CartStore* cart = context.cart;
        // The lambda captures its own copy of the offer and the cart pointer; with no cart, a
        // click does nothing and shows no notice.
        connect(buy, &QPushButton::clicked, this, [cart, offer] {
            if (cart != nullptr) {
                cart->addItem(lineFromOffer(offer));
                notify::success(i18n().t(QStringLiteral("marketScreen.added")));
            }
        });
    }
    setContent(content);
    // Self-deletion on close ties the modal's lifetime to a single showing.
    connect(this, &ui::Modal::closed, this, &QObject::deleteLater);
}

} // namespace kelvaro::marketplace
