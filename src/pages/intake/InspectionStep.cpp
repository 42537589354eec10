/*
 * Builds the inspection step: one tab per complete device entry, the current entry's checklist
 * rows with Pass, Fail and N/A buttons, and a summary card counting the results of every complete
 * entry. All data lives in RepairStore, and every store change calls sync(). sync() rebuilds the
 * tabs and may fetch a checklist through a query observer and write it into the store. It rebuilds
 * rows only when the entry id or item count changes, then refreshes the checked buttons and the
 * summary. Clicks write to the store and never to widgets, so the view is always redrawn from the
 * store's changed signal.
 */
#include "pages/intake/InspectionStep.h"

#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "hooks/QueryObserver.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "pages/intake/IntakeTexts.h"
#include "store/RepairStore.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvaro::pages::intake {

namespace {

// Order matters: index b of each row's buttons, of the translated texts in rebuildItems and of
// this list must match, and these strings are stored verbatim in InspectionItem::status.
const QStringList Statuses{QStringLiteral("Pass"), QStringLiteral("Fail"), QStringLiteral("N/A")};

// Plain text keeps item names coming from checklist data from being read as rich text; the
// optional name becomes the objectName used for styling.
QLabel* plainLabel(QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name != nullptr) {
        label->setObjectName(QLatin1String(name));
    }
    return label;
}

// takeAt(0) returns null once the layout is empty, which ends the loop; each item's widget, nested
// layout and the item itself are deleted.
void clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
}

} // namespace

InspectionStep::InspectionStep(const Services& services, RepairStore& store, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_store(store) {
    setObjectName(QStringLiteral("inspectionStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_itemsCard = new ui::Card(this);
    m_tabs = new QTabBar(m_itemsCard);
    m_tabs->setObjectName(QStringLiteral("inspectionTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    m_itemsCard->body()->addWidget(m_tabs);
    auto* head = new QHBoxLayout;
    m_title = plainLabel(m_itemsCard, "inspectionTitle");
    ui::setTextRole(m_title, ui::TextRole::SectionTitle);
    head->addWidget(m_title, 1);
    m_allPass = new QPushButton(m_itemsCard);
    m_allPass->setObjectName(QStringLiteral("allPassButton"));
    m_allNa = new QPushButton(m_itemsCard);
    m_allNa->setObjectName(QStringLiteral("allNaButton"));
    head->addWidget(m_allPass);
    head->addWidget(m_allNa);
    m_itemsCard->body()->addLayout(head);
    m_itemRows = new QVBoxLayout;
    m_itemRows->setSpacing(4);
    m_itemsCard->body()->addLayout(m_itemRows);
    m_emptyTitle = plainLabel(m_itemsCard, "inspectionEmptyTitle");
    ui::setTextRole(m_emptyTitle, ui::TextRole::Strong);
    m_empty = plainLabel(m_itemsCard, "inspectionEmpty");
    ui::setTextRole(m_empty, ui::TextRole::Muted);
    m_itemsCard->body()->addWidget(m_emptyTitle);
    m_itemsCard->body()->addWidget(m_empty);
    layout->addWidget(m_itemsCard);

    m_summary = new ui::Card(this);
    m_summary->setObjectName(QStringLiteral("inspectionSummary"));
    m_summaryRows = new QVBoxLayout;
    m_summary->body()->addLayout(m_summaryRows);
    m_addDevice = new QPushButton(m_summary);
    m_addDevice->setObjectName(QStringLiteral("inspectionAddDeviceButton"));
    m_summary->body()->addWidget(m_addDevice, 0, Qt::AlignLeading);
    m_addHint = plainLabel(m_summary, "inspectionAddDeviceHint");
    ui::setTextRole(m_addHint, ui::TextRole::Muted);
    m_summary->body()->addWidget(m_addHint);
    layout->addWidget(m_summary);
    layout->addStretch(1);

    // m_tabEntries maps a tab position to a device index. Tab changes made inside sync() are
    // blocked, so only user clicks reach this, and -1 (no tabs) is ignored.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0 && tab < m_tabEntries.size()) {
            m_store.setCurrentDevice(m_tabEntries.at(tab));
        }
    });
    connect(m_allPass, &QPushButton::clicked, this, [this] { setAll(QStringLiteral("Pass")); });
    connect(m_allNa, &QPushButton::clicked, this, [this] { setAll(QStringLiteral("N/A")); });
    // The new entry is created first, so the wizard finds it when it goes back to the devices.
    connect(m_addDevice, &QPushButton::clicked, this, [this] {
        m_store.addDevice();
        emit addDeviceRequested();
    });
    // Any store change, including ones caused by this widget's own buttons, redraws through
    // sync().
    connect(&m_store, &RepairStore::changed, this, &InspectionStep::sync);

    // Sets every text and runs the first sync.
    retranslateUi();
}

void InspectionStep::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void InspectionStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // sync() skips work while hidden, so changes made meanwhile are drawn here.
    sync();
}

void InspectionStep::retranslateUi() {
    const I18n& tr = i18n();
    m_allPass->setText(tr.t(QStringLiteral("newRepair.inspection.allPass")));
    m_allNa->setText(tr.t(QStringLiteral("newRepair.inspection.allNA")));
    m_emptyTitle->setText(tr.t(QStringLiteral("newRepair.inspection.checklist")));
    m_empty->setText(tr.t(QStringLiteral("common.noData")));
    m_summary->setTitle(tr.t(QStringLiteral("newRepair.inspection.allDevicesSummary")));
    m_addDevice->setText(tr.t(QStringLiteral("newRepair.inspection.addAnotherDevice")));
    m_addHint->setText(tr.t(QStringLiteral("newRepair.inspection.addDeviceHint")));
    for (QPushButton* button : {m_allPass, m_allNa, m_addDevice}) {
        button->setAccessibleName(button->text());
    }
    // Rows carry translated texts and accessible names that are set only when built; clearing the
    // key forces rebuildItems on the next sync.
    m_rowsFor.clear(); // the rows' texts are rebuilt in the new language
    sync();
}

void InspectionStep::sync() {
    if (!isVisible()) {
        // Layout rebuilding is skipped for a hidden page; showEvent catches up.
        return; // rebuilt when shown
    }
    const NewRepairState& s = m_store.state();
    // Tabs of the complete entries.
    QList<int> entries;
    QStringList labels;
    for (qsizetype i = 0; i < s.devices.size(); ++i) {
        if (s.devices.at(i).isComplete()) {
            entries.append(int(i));
            labels.append(completeEntryLabel(s.devices.at(i)));
        }
    }
    {
        // Without blocking, removeTab, addTab and setCurrentIndex would emit currentChanged, call
        // setCurrentDevice and re-enter sync through the store.
        const QSignalBlocker blocker(m_tabs);
        // Tabs are recreated only when the set of indices changes; otherwise texts are updated in
        // place so a renamed model shows without resetting the bar.
        if (entries != m_tabEntries || labels.size() != m_tabs->count()) {
            while (m_tabs->count() > 0) {
                m_tabs->removeTab(0);
            }
            for (const QString& label : labels) {
                m_tabs->addTab(label);
            }
            m_tabEntries = entries;
        }
        for (qsizetype i = 0; i < labels.size(); ++i) {
            m_tabs->setTabText(int(i), labels.at(i));
        }
        // A current device that is not complete gives indexOf -1, leaving no tab selected.
        m_tabs->setCurrentIndex(int(m_tabEntries.indexOf(s.currentDeviceIndex)));
    }
    // A lone tab has nothing to switch to, so it is hidden.
    m_tabs->setVisible(entries.size() > 1);

    if (loadChecklist()) {
        return; // the entry took its checklist: that change has redrawn everything
    }
    const DeviceEntry& entry = m_store.getCurrentDevice();
    m_title->setText(i18n().t(QStringLiteral("newRepair.inspection.title")) +
                     QStringLiteral(" - ") + completeEntryLabel(entry));
    // Example key "abc/12": rows are rebuilt when the entry or its item count changes; a status
    // change alone keeps the rows and only syncItems updates them.
    const QString rowsFor =
        entry.id + QLatin1Char('/') + QString::number(entry.inspectionItems.size());
    if (rowsFor != m_rowsFor) {
        m_rowsFor = rowsFor;
        rebuildItems();
    }
    syncItems();
    syncSummary();
}

// Nothing can be fetched without a device record or a query cache.
bool InspectionStep::loadChecklist() {
    const DeviceEntry& entry = m_store.getCurrentDevice();
    if (!entry.device || m_services.queryCache == nullptr) {
        return false;
    }
    // One observer per entry id; moving to another entry deletes the old one and queries by model
    // name and device type.
    if (m_checklistFor != entry.id) {
        m_checklistFor = entry.id;
        delete m_checklist;
        m_checklist = hooks::useInspectionChecklist(
            m_services, this, entry.device->value(QStringLiteral("name")).toString(),
            entry.deviceType);
        if (m_checklist) {
            // When the query's data arrives this fires sync(), which calls back here to copy it.
            connect(m_checklist, &hooks::QueryObserver::changed, this, &InspectionStep::sync);
        }
    }
    // An entry that already has items keeps them and their results.
    if (m_checklist && m_checklist->hasData() && entry.inspectionItems.isEmpty()) {
        QList<InspectionItem> items;
        const QJsonArray list =
            m_checklist->data<QJsonObject>().value(QStringLiteral("items")).toArray();
        // Integer flags map to bool by non-zero; missing keys give empty strings and false.
        for (const QJsonValue& value : list) {
            const QJsonObject item = value.toObject();
            items.append({item.value(QStringLiteral("item_name")).toString(),
                          item.value(QStringLiteral("category")).toString(),
                          item.value(QStringLiteral("status")).toString(),
                          item.value(QStringLiteral("is_defective")).toInt() != 0,
                          item.value(QStringLiteral("is_mandatory")).toInt() != 0,
                          item.value(QStringLiteral("notes")).toString()});
        }
        // An empty result writes nothing, so the empty hint stays and later syncs look at the
        // query again.
        if (!items.isEmpty()) {
            m_store.setInspectionItems(items); // re-enters sync() with the items
            return true;
        }
    }
    return false;
}

// Rows are rebuilt from scratch; m_rows[i] matches inspectionItems[i], which syncItems and the
// click handlers rely on.
void InspectionStep::rebuildItems() {
    clear(m_itemRows);
    m_rows.clear();
    const DeviceEntry& entry = m_store.getCurrentDevice();
    const I18n& tr = i18n();
    const QStringList texts{tr.t(QStringLiteral("newRepair.inspection.pass")),
                            tr.t(QStringLiteral("newRepair.inspection.fail")),
                            tr.t(QStringLiteral("newRepair.inspection.na"))};
    for (qsizetype i = 0; i < entry.inspectionItems.size(); ++i) {
        const InspectionItem& item = entry.inspectionItems.at(i);
        auto* row = new QWidget(m_itemsCard);
        row->setObjectName(QStringLiteral("inspectionRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        ItemRow itemRow;
        itemRow.name = plainLabel(row, "inspectionItemName");
        const QString name = inspectionItemLabel(item.item_name);
        // Mandatory items are marked with a leading "* ".
        itemRow.name->setText(item.is_mandatory ? QStringLiteral("* ") + name : name);
        itemRow.category = plainLabel(row, "inspectionItemCategory");
        ui::setTextRole(itemRow.category, ui::TextRole::Muted);
        itemRow.category->setText(inspectionCategoryLabel(item.category));
        text->addWidget(itemRow.name);
        text->addWidget(itemRow.category);
        rowLayout->addLayout(text, 1);
        itemRow.group = new QButtonGroup(row);
        // Not exclusive: which button is checked is set by syncItems from the stored status, not
        // by the group.
        itemRow.group->setExclusive(false);
        for (qsizetype b = 0; b < Statuses.size(); ++b) {
            auto* button = new QPushButton(texts.at(b), row);
            button->setObjectName(QStringLiteral("inspection_") + Statuses.at(b));
            button->setCheckable(true);
            button->setAccessibleName(texts.at(b) + QStringLiteral(": ") + name);
            rowLayout->addWidget(button);
            itemRow.buttons.append(button);
            const QString status = Statuses.at(b);
            // Captures the item index and status by value; Fail marks the item defective and the
            // other two statuses clear that flag.
            connect(button, &QPushButton::clicked, this, [this, index = int(i), status] {
                m_store.updateInspectionItem(index, [&](InspectionItem& changed) {
                    changed.status = status;
                    changed.is_defective = status == QLatin1String("Fail");
                });
            });
        }
        m_itemRows->addWidget(row);
        m_rows.append(itemRow);
    }
}

// Shows the empty hint and disables the bulk buttons when the entry has no items.
void InspectionStep::syncItems() {
    const DeviceEntry& entry = m_store.getCurrentDevice();
    const bool empty = entry.inspectionItems.isEmpty();
    m_emptyTitle->setVisible(empty);
    m_empty->setVisible(empty);
    m_allPass->setEnabled(!empty);
    m_allNa->setEnabled(!empty);
    // Bounded by both sizes so rows and items of different lengths never index out of range; an
    // item whose status matches none of the three has no button checked.
    for (qsizetype i = 0; i < m_rows.size() && i < entry.inspectionItems.size(); ++i) {
        for (qsizetype b = 0; b < Statuses.size(); ++b) {
            m_rows[i].buttons[b]->setChecked(entry.inspectionItems.at(i).status == Statuses.at(b));
        }
    }
}

// Recreated on every sync, one title and one count line per complete device.
void InspectionStep::syncSummary() {
    clear(m_summaryRows);
    const I18n& tr = i18n();
    for (const DeviceEntry& entry : m_store.completeDevices()) {
        auto* title = plainLabel(m_summary, "inspectionSummaryDevice");
        ui::setTextRole(title, ui::TextRole::Strong);
        title->setText(completeEntryLabel(entry));
        m_summaryRows->addWidget(title);
        auto* detail = plainLabel(m_summary, "inspectionSummaryCounts");
        ui::setTextRole(detail, ui::TextRole::Muted);
        QString line = entry.brand + QStringLiteral(" • ") + deviceTypeLabel(entry.deviceType);
        if (entry.inspectionItems.isEmpty()) {
            line +=
                QStringLiteral(" — ") + tr.t(QStringLiteral("newRepair.inspection.noChecklist"));
        } else {
            // The empty status counts items not yet tested. Example: 3 Pass and 2 empty give " —
            // <pass>: 3 — <not tested>: 2"; zero counts are left out and other statuses are not
            // counted.
            const std::pair<const char*, QString> counts[]{
                {"newRepair.inspection.pass", QStringLiteral("Pass")},
                {"newRepair.inspection.fail", QStringLiteral("Fail")},
                {"newRepair.inspection.na", QStringLiteral("N/A")},
                {"newRepair.inspection.notTested", QString()}};
            for (const auto& [key, status] : counts) {
                const auto n = std::count_if(
                    entry.inspectionItems.begin(), entry.inspectionItems.end(),
                    [&](const InspectionItem& item) { return item.status == status; });
                if (n > 0) {
                    line += QStringLiteral(" — ") + tr.t(QLatin1String(key)) +
                            QStringLiteral(": ") + QString::number(n);
                }
            }
        }
        detail->setText(line);
        m_summaryRows->addWidget(detail);
    }
}

// Pass and N/A both mean no failure, so is_defective is cleared; the whole list goes back in one
// setInspectionItems call.
void InspectionStep::setAll(const QString& status) {
    const DeviceEntry& entry = m_store.getCurrentDevice();
    QList<InspectionItem> items = entry.inspectionItems;
    for (InspectionItem& item : items) {
        item.status = status;
        item.is_defective = false;
    }
    m_store.setInspectionItems(items);
}

} // namespace kelvaro::pages::intake
