#pragma once

#include <QJsonObject>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace kelvaro::marketplace {
class ImageCache;
}

namespace kelvaro::pages {

// One of the shop's own offers (a ui::RecordListModel record) as a table row: picture, name
// with its discount badge, grade, price, stock badge, SKU, and the edit and delete buttons.
// Clicks on the buttons become `editRequested` / `deleteRequested`.
class OfferRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Column { Image, Name, Quality, Price, Stock, Sku, Actions };
    static constexpr int RowHeight = 64;
    // The fixed widths of every column but the name's, which takes the rest.
    static int columnWidth(Column column);

    explicit OfferRowDelegate(marketplace::ImageCache& images, QObject* parent = nullptr);

    // Where a column lies in a row drawn in `row` (mirrored for right-to-left).
    static QRect columnRect(const QRect& row, Column column, Qt::LayoutDirection direction);
    static QRect editRect(const QRect& row, Qt::LayoutDirection direction);
    static QRect deleteRect(const QRect& row, Qt::LayoutDirection direction);

    // The texts a row shows.
    static QString nameText(const QJsonObject& offer);
    static QString discountText(const QJsonObject& offer); // "-15%", empty without discount
    static QString priceText(const QJsonObject& offer);    // "12.50 TND"
    static QString stockText(const QJsonObject& offer);    // "7 en stock"
    static QString skuText(const QJsonObject& offer);      // "-" when empty

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void editRequested(const QJsonObject& offer);
    void deleteRequested(const QJsonObject& offer);

private:
    marketplace::ImageCache& m_images;
    QPersistentModelIndex m_pressed;
    int m_pressedButton = 0; // 1 edit, 2 delete
};

} // namespace kelvaro::pages
