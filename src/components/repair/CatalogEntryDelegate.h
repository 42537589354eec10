#pragma once

#include <QJsonObject>
#include <QStyledItemDelegate>

#include <functional>

namespace kelvaro::repair {

// One catalogue entry of the picker, painted: its name, its identifier below, and its price
// at the end of the row (all plain text).
class CatalogEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Lines {
        std::function<QString(const QJsonObject&)> name;
        std::function<QString(const QJsonObject&)> identifier;
        std::function<QString(const QJsonObject&)> price;
    };

    explicit CatalogEntryDelegate(QObject* parent = nullptr);
    void setLines(Lines lines) { m_lines = std::move(lines); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Lines m_lines;
};

} // namespace kelvaro::repair
