#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace kelvaro::pages::catalog {

// A catalogue table: one row per record, fixed row height (so 20 000 rows lay out at once),
// the record's text drawn by TextDelegate, and the row's edit and delete actions drawn as two
// icon buttons in the actions column. The actions answer a click, Enter (edit) and Delete.
class CatalogTable : public QTableView {
    Q_OBJECT
public:
    explicit CatalogTable(QWidget* parent = nullptr);

    // The column drawn as the row's actions; -1 for none.
    void setActionsColumn(int column);
    int actionsColumn() const { return m_actionsColumn; }
    void setActionsEnabled(bool enabled);
    bool actionsEnabled() const { return m_actionsEnabled; }
    // Where the edit (0) or delete (1) button of a row's actions cell is drawn.
    static QRect actionRect(const QRect& cell, int action, Qt::LayoutDirection direction);
    // Asks for the same as a click on a row's button: for tests and the keyboard.
    void trigger(int row, int action);

signals:
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int actionAt(const QPoint& position, int* row) const;

    int m_actionsColumn = -1;
    bool m_actionsEnabled = true;
};

// Draws a cell's symbol or picture, its text, a muted second line (SecondaryTextRole) and a
// pill (TagRole); a DimmedRole row is faded.
class TextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace kelvaro::pages::catalog
