#pragma once

#include <QList>
#include <QWidget>

namespace kelvaro::pages {
class FlowLayout;
}

namespace kelvaro::pages::catalog {

// The categories (or brands) of a tab as chips that wrap: each shows its label and, while
// editing is allowed, an edit and a delete button.
class CategoryChips : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QString id;
        QString label;
    };

    explicit CategoryChips(QWidget* parent = nullptr);

    void setChips(const QList<Chip>& chips);
    void setEditable(bool editable);

signals:
    void editRequested(const QString& id);
    void deleteRequested(const QString& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QList<Chip> m_chips;
    bool m_editable = true;
    FlowLayout* m_flow;
};

} // namespace kelvaro::pages::catalog
