#pragma once

#include "hooks/Services.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace kelvaro {
class RepairStore;
namespace hooks {
class QueryObserver;
}
namespace ui {
class Card;
}
} // namespace kelvaro

namespace kelvaro::pages::intake {

// Step 3: the intake checklist of each complete device, every item passed, failed or not
// applicable (all optional).
class InspectionStep : public QWidget {
    Q_OBJECT
public:
    InspectionStep(const Services& services, RepairStore& store, QWidget* parent = nullptr);

signals:
    // "Add Another Device": an entry was added; the wizard goes back to the devices.
    void addDeviceRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void sync();
    // Gives the current entry its checklist when it has none; true when it did.
    bool loadChecklist();
    void rebuildItems();
    void syncItems();
    void syncSummary();
    void setAll(const QString& status);

    struct ItemRow {
        QLabel* name;
        QLabel* category;
        QButtonGroup* group;
        QList<QPushButton*> buttons; // Pass, Fail, N/A
    };

    Services m_services;
    RepairStore& m_store;
    QPointer<hooks::QueryObserver> m_checklist;
    QString m_checklistFor;  // the entry id the checklist query serves
    QString m_rowsFor;       // "<entry id>/<item count>" the rows were built for
    QList<int> m_tabEntries; // device index of each tab

    QTabBar* m_tabs;
    QLabel* m_title;
    QPushButton* m_allPass;
    QPushButton* m_allNa;
    ui::Card* m_itemsCard;
    QVBoxLayout* m_itemRows;
    QList<ItemRow> m_rows;
    QLabel* m_emptyTitle;
    QLabel* m_empty;
    ui::Card* m_summary;
    QVBoxLayout* m_summaryRows;
    QPushButton* m_addDevice;
    QLabel* m_addHint;
};

} // namespace kelvaro::pages::intake
