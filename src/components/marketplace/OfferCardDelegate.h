#pragma once

#include <QJsonObject>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>

namespace kelvaro::marketplace {

class ImageCache;

// Draws one offer of a ui::RecordListModel as a card in a grid view (QListView in icon mode)
// and turns clicks on its buttons into `pressed`. A record with "placeholder": true is drawn
// as an empty grey card (while a search runs).
//
// Search cards: picture, name, wish-list and compare buttons, device line, quality and warranty
// badges, the vendor block, the price, the cart button, and "Sélectionner" when the panel
// hands offers to a caller. Vendor cards (the vendor page): picture, name, device line, quality,
// category and warranty badges, price, stock and the cart button.
class OfferCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Mode { Search, Vendor };
    enum class Part { None, Card, Wishlist, Compare, Vendor, Cart, Select };

    OfferCardDelegate(ImageCache& images, Mode mode, QObject* parent = nullptr);

    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool selectable() const { return m_selectable; }
    void setWishlistTest(std::function<bool(const QString&)> test) {
        m_inWishlist = std::move(test);
    }
    void setCompareTest(std::function<bool(const QString&)> test) { m_inCompare = std::move(test); }

    static QSize cardSize(Mode mode, bool selectable);
    // Where a part lies in a card drawn in `card` (mirrored for right-to-left).
    QRect partRect(const QRect& card, Part part, Qt::LayoutDirection direction) const;
    Part partAt(const QRect& card, const QPoint& pos, Qt::LayoutDirection direction) const;
    // The tooltip of a button part, empty for the others.
    static QString partHint(Part part);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void pressed(kelvaro::marketplace::OfferCardDelegate::Part part, const QJsonObject& offer);

private:
    QRect cardRect(const QRect& cell) const;

    ImageCache& m_images;
    Mode m_mode;
    bool m_selectable = false;
    std::function<bool(const QString&)> m_inWishlist;
    std::function<bool(const QString&)> m_inCompare;
    QPersistentModelIndex m_pressedIndex;
    Part m_pressedPart = Part::None;
};

} // namespace kelvaro::marketplace
