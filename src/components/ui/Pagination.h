#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kelvaro::ui {

// Previous, page and next buttons under a list, with the line "Showing 11 to 20 of 23
// results" (in the current language) when the number of items is known. Shows nothing at all
// for one page or none. The arrows point the reading way: in Arabic, previous points right.
class Pagination : public QWidget {
    Q_OBJECT
public:
    // The page buttons for `current` of `pages`: page numbers, Ellipsis for "...".
    static constexpr int Ellipsis = 0;
    static QList<int> pageButtons(int current, int pages);
    // "Showing {first} to {last} of {total} results", in the current language.
    static QString summary(int current, int itemsPerPage, int totalItems);

    explicit Pagination(QWidget* parent = nullptr);

    // totalItems < 1 means unknown: no summary line.
    void setPages(int current, int pages, int totalItems = 0, int itemsPerPage = 10);
    int currentPage() const { return m_current; }
    int pageCount() const { return m_pages; }

signals:
    // A button asked for this page; the owner sets it with setPages.
    void pageChanged(int page);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslateUi();

    int m_current = 1;
    int m_pages = 0;
    int m_totalItems = 0;
    int m_itemsPerPage = 10;
    QLabel* m_summary;
    QToolButton* m_previous;
    QToolButton* m_next;
    QList<QToolButton*> m_pageButtons; // a fixed pool: at most seven are ever needed
};

} // namespace kelvaro::ui
