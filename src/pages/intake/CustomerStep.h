#pragma once

#include "hooks/Services.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvaro {
class RepairStore;
namespace hooks {
class CustomerSearch;
class QueryObserver;
} // namespace hooks
namespace ui {
class Card;
class SearchInput;
} // namespace ui
} // namespace kelvaro

namespace kelvaro::pages::intake {

class RecordListView;

// Step 1: an existing customer found by search, or a new one typed in.
class CustomerStep : public QWidget {
    Q_OBJECT
public:
    CustomerStep(const Services& services, RepairStore& store, QWidget* parent = nullptr);

    // Existing customer chosen, or a new one with a name and a phone.
    static bool isDone(const RepairStore& store);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void sync();
    void search(const QString& text);
    void showCustomers();
    void showRecords(const QJsonArray& customers);

    Services m_services;
    RepairStore& m_store;
    QPointer<hooks::QueryObserver> m_query;      // the newest customers, while no text is typed
    hooks::CustomerSearch* m_searcher = nullptr; // a typed search, stretch by stretch
    QString m_shownError;
    QLabel* m_title;
    QPushButton* m_existing;
    QPushButton* m_new;
    QStackedWidget* m_modes;
    ui::SearchInput* m_search;
    RecordListView* m_list;
    QLabel* m_noCustomers;
    QLabel* m_nameLabel;
    QLabel* m_phoneLabel;
    QLabel* m_emailLabel;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    ui::Card* m_chosen;
    QLabel* m_chosenName;
    QLabel* m_chosenPhone;
    QLabel* m_chosenEmail;
};

} // namespace kelvaro::pages::intake
