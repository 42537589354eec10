/*
 * Builds the services step of a repair intake: pick lists of services and products, rows for the
 * chosen ones, priority buttons, notes, a pricing summary and an advance field. Every edit is sent
 * straight to the RepairStore. The store's changed signal drives sync(), which redraws the step
 * from the store's state. sync() does nothing while the step is hidden, so showEvent() runs it
 * again on entry. The services and priorities queries are created on first show and the products
 * query when the picker is first opened. Chosen-service and product rows are rebuilt only when a
 * signature of their lines changes, so a price field being typed in keeps its focus and text.
 */
#include "pages/intake/ServicesStep.h"

#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/Modal.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "hooks/QueryObserver.h"
#include "hooks/useDevices.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"
#include "pages/intake/IntakeTexts.h"
#include "pages/intake/MarketplaceSlot.h"
#include "pages/intake/RecordListView.h"
#include "store/Notices.h"
#include "store/RepairStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvaro::pages::intake {

namespace {

// A missing key or a non-string value gives an empty string, because QJsonValue::toString returns
// one for those; callers compare these strings as record identities.
QString field(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

double number(const QJsonValue& value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    return value.toString().toDouble();
}

// Every label made here shows plain text, so record titles are never read as rich text. An
// optional object name lets styles and lookups find the label.
QLabel* plainLabel(QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name != nullptr) {
        label->setObjectName(QLatin1String(name));
    }
    return label;
}

// Empties a layout completely, going down into nested layouts. It keeps calling takeAt(0) until
// the layout returns null.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding right away removes the widget from view at once, while the actual deletion
            // waits for the event loop.
            widget->hide();
            widget->deleteLater(); // a row's own button may be the one being clicked
        }
        if (QLayout* child = item->layout()) {
            // A nested layout is itself the QLayoutItem taken out, so after it is emptied and
            // deleted the loop skips the `delete item` below; deleting it twice would free the
            // same object twice.
            clear(child);
            delete child;
            continue;
        }
        delete item;
    }
}

// A row of two texts at the two ends of the line.
QWidget* amountRow(QWidget* parent, const QString& label, const QString& value, const char* name,
                   bool strong = false) {
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* left = plainLabel(row);
    left->setText(label);
    auto* right = plainLabel(row);
    right->setObjectName(QStringLiteral("amount"));
    right->setText(value);
    right->setWordWrap(false);
    // A strong row shows its value in the Amount role and its label in the Strong role. Other rows
    // show the value in the Body role and leave the label's role unset.
    ui::setTextRole(right, strong ? ui::TextRole::Amount : ui::TextRole::Body);
    if (strong) {
        ui::setTextRole(left, ui::TextRole::Strong);
    }
    // The stretch factor of 1 lets the label take the free width and push the value to the right
    // end. The value doesn't wrap, so an amount never breaks across lines.
    layout->addWidget(left, 1);
    layout->addWidget(right);
    return row;
}

QToolButton* iconButton(QWidget* parent, const QString& text, const QString& name,
                        const QString& accessible) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    // The tooltip and the accessible name share one text, because the visible text is only a
    // symbol such as a cross or a plus.
    button->setToolTip(accessible);
    button->setAccessibleName(accessible);
    // StrongFocus lets keyboard users reach these auto-raised buttons with Tab as well as by
    // clicking.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(true);
    return button;
}

// Turns a query's array into the record list the list models take. An entry that isn't an object
// becomes an empty object, since QJsonValue::toObject returns one.
QList<QJsonObject> objects(const QJsonArray& array) {
    QList<QJsonObject> list;
    list.reserve(array.size());
    for (const QJsonValue& value : array) {
        list.append(value.toObject());
    }
    return list;
}

} // namespace

ServicesStep::ServicesStep(const Services& services, RepairStore& store, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_store(store) {
    setObjectName(QStringLiteral("servicesStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Cards are stacked top to bottom in this order: services, selected services, all devices'
    // services, products, selected products, priority, notes, pricing and advance.
    layout->setSpacing(16);

    // Services of the current device.
    m_servicesCard = new ui::Card(this);
    m_tabs = new QTabBar(m_servicesCard);
    m_tabs->setObjectName(QStringLiteral("servicesTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    // The device tabs go at index 0 of the card body, above the search field added next.
    m_servicesCard->body()->insertWidget(0, m_tabs);
    m_serviceSearch = new ui::SearchInput(m_servicesCard);
    m_serviceSearch->setObjectName(QStringLiteral("serviceSearch"));
    m_servicesCard->body()->addWidget(m_serviceSearch);
    m_serviceList = new RecordListView(m_servicesCard);
    m_serviceList->setObjectName(QStringLiteral("serviceList"));
    // The filter matches only the defect title, which is also the first line of each row.
    m_serviceList->records()->setSearchKeys({QStringLiteral("defect_title")});
    m_serviceList->setLines([](const QJsonObject& d) { return field(d, "defect_title"); },
                            [](const QJsonObject& d) {
                                return money::format(
                                    number(d.value(QStringLiteral("selling_price"))),
                                    money::Currency::Interface);
                            });
    // A service record counts as chosen when its "name" equals the `defect` of a line on the
    // current device. Switching devices therefore changes the marks once refreshMarks() runs in
    // sync().
    m_serviceList->setChosen([this](const QJsonObject& defect) {
        const QString name = field(defect, "name");
        for (const ServiceLine& line : m_store.getCurrentDevice().defects) {
            if (line.defect == name) {
                return true;
            }
        }
        return false;
    });
    m_serviceList->setVisibleRows(5);
    m_servicesCard->body()->addWidget(m_serviceList);
    m_noServices = plainLabel(m_servicesCard, "noServices");
    ui::setTextRole(m_noServices, ui::TextRole::Muted);
    m_servicesCard->body()->addWidget(m_noServices);
    layout->addWidget(m_servicesCard);

    m_selectedServicesCard = new ui::Card(this);
    m_selectedServicesCard->setObjectName(QStringLiteral("selectedServices"));
    // The rows of chosen services are rebuilt inside this layout by syncServiceRows(). The price
    // error label stays below it, outside the layout, so clearing the rows never removes the
    // label.
    m_serviceRows = new QVBoxLayout;
    m_selectedServicesCard->body()->addLayout(m_serviceRows);
    m_priceErrorLabel = plainLabel(m_selectedServicesCard, "priceError");
    ui::setTextRole(m_priceErrorLabel, ui::TextRole::Error);
    m_priceErrorLabel->hide();
    m_selectedServicesCard->body()->addWidget(m_priceErrorLabel);
    layout->addWidget(m_selectedServicesCard);

    m_allServicesCard = new ui::Card(this);
    m_allServicesCard->setObjectName(QStringLiteral("allDevicesServices"));
    m_allServicesRows = new QVBoxLayout;
    m_allServicesCard->body()->addLayout(m_allServicesRows);
    layout->addWidget(m_allServicesCard);

    // Products.
    m_productsCard = new ui::Card(this);
    auto* productButtons = new QHBoxLayout;
    m_marketplace = new QPushButton(m_productsCard);
    m_marketplace->setObjectName(QStringLiteral("marketplaceButton"));
    m_toggleProducts = new QPushButton(m_productsCard);
    m_toggleProducts->setObjectName(QStringLiteral("toggleProductsButton"));
    productButtons->addWidget(m_marketplace);
    productButtons->addWidget(m_toggleProducts);
    productButtons->addStretch(1);
    m_productsCard->body()->addLayout(productButtons);
    m_picker = new QWidget(m_productsCard);
    auto* pickerLayout = new QVBoxLayout(m_picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    m_productSearch = new ui::SearchInput(m_picker);
    m_productSearch->setObjectName(QStringLiteral("productSearch"));
    pickerLayout->addWidget(m_productSearch);
    m_productList = new RecordListView(m_picker);
    m_productList->setObjectName(QStringLiteral("productList"));
    // Products are searched by display name and by item code ("name").
    m_productList->records()->setSearchKeys({QStringLiteral("item_name"), QStringLiteral("name")});
    m_productList->setLines([](const QJsonObject& i) { return field(i, "item_name"); },
                            [](const QJsonObject& i) {
                                return money::format(
                                    number(i.value(QStringLiteral("standard_rate"))),
                                    money::Currency::Interface);
                            });
    // A product is chosen when its item code ("name") matches a selected product line. Products
    // are kept for the whole repair, not per device, so the marks don't depend on the current
    // device.
    m_productList->setChosen([this](const QJsonObject& item) {
        const QString code = field(item, "name");
        for (const ProductLine& line : m_store.state().selectedProducts) {
            if (line.item_code == code) {
                return true;
            }
        }
        return false;
    });
    m_productList->setVisibleRows(5);
    pickerLayout->addWidget(m_productList);
    m_noProducts = plainLabel(m_picker, "noProducts");
    ui::setTextRole(m_noProducts, ui::TextRole::Muted);
    pickerLayout->addWidget(m_noProducts);
    // The picker starts hidden. setProductsShown() shows it and, the first time, creates the
    // products query.
    m_picker->hide();
    m_productsCard->body()->addWidget(m_picker);
    layout->addWidget(m_productsCard);

    m_selectedProductsCard = new ui::Card(this);
    m_selectedProductsCard->setObjectName(QStringLiteral("selectedProducts"));
    m_productRows = new QVBoxLayout;
    m_selectedProductsCard->body()->addLayout(m_productRows);
    layout->addWidget(m_selectedProductsCard);

    // Priority.
    m_priorityCard = new ui::Card(this);
    m_priorityButtons = new QWidget(m_priorityCard);
    // The layout installs itself on the widget when constructed, so the code below reaches it
    // through layout(). showPriorities() refills it with one checkable button per priority.
    new QHBoxLayout(m_priorityButtons);
    m_priorityButtons->layout()->setContentsMargins(0, 0, 0, 0);
    m_priorityCard->body()->addWidget(m_priorityButtons);
    layout->addWidget(m_priorityCard);

    // Notes.
    m_notesCard = new ui::Card(this);
    m_notes = new QPlainTextEdit(m_notesCard);
    m_notes->setObjectName(QStringLiteral("additionalNotes"));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(90);
    m_notesCard->body()->addWidget(m_notes);
    layout->addWidget(m_notesCard);

    // Pricing summary.
    m_pricingCard = new ui::Card(this);
    m_pricingCard->setObjectName(QStringLiteral("pricingSummary"));
    m_pricingRows = new QVBoxLayout;
    m_pricingCard->body()->addLayout(m_pricingRows);
    layout->addWidget(m_pricingCard);

    // Advance.
    m_advanceCard = new ui::Card(this);
    auto* advanceRow = new QHBoxLayout;
    m_advanceLabel = plainLabel(m_advanceCard);
    m_advance = new QLineEdit(m_advanceCard);
    m_advance->setObjectName(QStringLiteral("advanceAmount"));
    // This is only an input hint. Whatever is typed is still checked by money::read in
    // advanceEdited().
    m_advance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_advanceSuffix = plainLabel(m_advanceCard);
    m_advanceSuffix->setWordWrap(false);
    advanceRow->addWidget(m_advanceLabel, 1);
    advanceRow->addWidget(m_advance, 1);
    advanceRow->addWidget(m_advanceSuffix);
    m_advanceCard->body()->addLayout(advanceRow);
    m_advanceErrorLabel = plainLabel(m_advanceCard, "advanceError");
    ui::setTextRole(m_advanceErrorLabel, ui::TextRole::Error);
    m_advanceErrorLabel->hide();
    m_advanceCard->body()->addWidget(m_advanceErrorLabel);
    auto* methodRow = new QHBoxLayout;
    m_methodLabel = plainLabel(m_advanceCard);
    m_cash = new QPushButton(m_advanceCard);
    m_cash->setObjectName(QStringLiteral("payCashButton"));
    m_card = new QPushButton(m_advanceCard);
    m_card->setObjectName(QStringLiteral("payCardButton"));
    // Both buttons are checkable so they can show the current method. A click only tells the
    // store, and sync() then sets the checked states from the store's paymentMethod.
    m_cash->setCheckable(true);
    m_card->setCheckable(true);
    methodRow->addWidget(m_methodLabel, 1);
    methodRow->addWidget(m_cash);
    methodRow->addWidget(m_card);
    m_advanceCard->body()->addLayout(methodRow);
    m_balance = plainLabel(m_advanceCard, "balanceOnDelivery");
    ui::setTextRole(m_balance, ui::TextRole::Strong);
    m_advanceCard->body()->addWidget(m_balance);
    layout->addWidget(m_advanceCard);
    layout->addStretch(1);

    // Tab positions count only complete devices, so m_tabEntries maps a tab index back to the
    // device index in the store. An index outside the map, such as -1 when the tabs are emptied,
    // is ignored.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0 && tab < m_tabEntries.size()) {
            m_store.setCurrentDevice(m_tabEntries.at(tab));
        }
    });
    connect(m_serviceSearch, &ui::SearchInput::valueChanged, this, [this](const QString& text) {
        m_serviceList->records()->setFilterText(text);
        // The "no services" text appears only after the data has loaded and the filter leaves no
        // rows. While loading, an empty list shows no message.
        m_noServices->setVisible(m_defects && m_defects->hasData() &&
                                 m_serviceList->records()->rowCount() == 0);
    });
    // A pick toggles the service: picking a chosen one removes it from the current device.
    connect(m_serviceList, &RecordListView::picked, this, &ServicesStep::toggleDefect);
    connect(m_productSearch, &ui::SearchInput::valueChanged, this, [this](const QString& text) {
        m_productList->records()->setFilterText(text);
        m_noProducts->setVisible(m_items && m_items->hasData() &&
                                 m_productList->records()->rowCount() == 0);
    });
    // Picking a product adds it. The AddResult is ignored here, so picking a product that is
    // already listed gives no notice, unlike marketplace offers.
    connect(m_productList, &RecordListView::picked, this,
            [this](const QJsonObject& item) { m_store.addProduct(item); });
    connect(m_toggleProducts, &QPushButton::clicked, this,
            [this] { setProductsShown(!m_productsShown); });
    connect(m_marketplace, &QPushButton::clicked, this, &ServicesStep::openMarketplace);
    // Notes are written to the store on each change. sync() blocks this signal when it writes the
    // store's notes back, so that round trip can't loop.
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_store.setAdditionalNotes(m_notes->toPlainText()); });
    // textEdited fires only on user edits, not on setText(), so showEvent() can restore the stored
    // amount without running validation.
    connect(m_advance, &QLineEdit::textEdited, this, &ServicesStep::advanceEdited);
    connect(m_cash, &QPushButton::clicked, this,
            [this] { m_store.setPaymentMethod(QStringLiteral("cash")); });
    connect(m_card, &QPushButton::clicked, this,
            [this] { m_store.setPaymentMethod(QStringLiteral("card")); });
    // Every store change redraws the step through sync(). This includes the changes this step
    // makes itself.
    connect(&m_store, &RepairStore::changed, this, &ServicesStep::sync);

    // Sets all texts once. Its sync() call returns at once because the widget isn't visible yet.
    retranslateUi();
}

// An advance error takes priority over a service price error. An empty result means the inputs on
// this step can be used.
QString ServicesStep::inputError() const {
    return !m_advanceError.isEmpty() ? m_advanceError : m_priceError;
}

void ServicesStep::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void ServicesStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The services query needs both the query cache and the backends, and the priorities query
    // only the cache. The null checks on m_defects and m_priorities mean each is created once and
    // then updates the step through its changed signal.
    if (!m_defects && m_services.queryCache != nullptr && m_services.backends != nullptr) {
        m_defects = hooks::useAllDefects(m_services, this);
        connect(m_defects, &hooks::QueryObserver::changed, this, &ServicesStep::showDefects);
        showDefects();
    }
    if (!m_priorities && m_services.queryCache != nullptr) {
        m_priorities = hooks::useRepairPriorities(m_services, this);
        connect(m_priorities, &hooks::QueryObserver::changed, this, &ServicesStep::showPriorities);
        showPriorities();
    }
    // The advance field shows the stored amount when the step is entered again.
    if (m_advanceError.isEmpty()) {
        const double advance = m_store.state().advancePayment;
        const QString shown = advance > 0 ? money::plain(advance) : QString();
        // The field is rewritten only when its text reads as a different amount than the stored
        // one, so a typed form of the same number stays untouched. Unreadable text falls back to
        // -1 and is replaced. A stored 0 shows as an empty field.
        if (money::read(m_advance->text(), money::Optional).amount.value_or(-1) != advance) {
            m_advance->setText(shown);
        }
    }
    // Clearing both signatures forces syncServiceRows() and syncProductRows() to rebuild their
    // rows on entry, even when the lines haven't changed.
    m_serviceRowsFor.clear();
    m_productRowsFor.clear();
    sync();
}

void ServicesStep::retranslateUi() {
    const I18n& tr = i18n();
    m_serviceSearch->setPlaceholder(tr.t(QStringLiteral("newRepair.services.searchServices")));
    m_serviceList->setAccessibleName(tr.t(QStringLiteral("newRepair.services.selectServices")));
    m_noServices->setText(tr.t(QStringLiteral("newRepair.services.noServices")));
    m_productsCard->setTitle(tr.t(QStringLiteral("newRepair.services.addProducts")));
    m_marketplace->setText(QStringLiteral("Marketplace Gsm"));
    m_productSearch->setPlaceholder(tr.t(QStringLiteral("newRepair.services.searchProducts")));
    m_productList->setAccessibleName(tr.t(QStringLiteral("newRepair.services.addProducts")));
    m_noProducts->setText(tr.t(QStringLiteral("newRepair.services.noProducts")));
    m_selectedProductsCard->setTitle(tr.t(QStringLiteral("newRepair.services.selectedProducts")));
    m_priorityCard->setTitle(tr.t(QStringLiteral("repairs.priority")));
    m_notesCard->setTitle(tr.t(QStringLiteral("newRepair.services.additionalNotes")));
    m_notes->setPlaceholderText(tr.t(QStringLiteral("newRepair.services.notesPlaceholder")));
    m_notes->setAccessibleName(m_notesCard->title());
    m_pricingCard->setTitle(tr.t(QStringLiteral("newRepair.services.pricingSummary")));
    m_allServicesCard->setTitle(tr.t(QStringLiteral("newRepair.services.allDevicesServices")));
    m_advanceCard->setTitle(
        tr.t(QStringLiteral("newRepair.services.advancePayment"), QStringLiteral("Avance Payée")));
    m_advanceLabel->setText(tr.t(QStringLiteral("intake.advanceAmount")));
    m_advance->setAccessibleName(m_advanceLabel->text());
    m_advanceLabel->setBuddy(m_advance);
    m_advanceSuffix->setText(tr.t(QStringLiteral("common.currency")));
    m_methodLabel->setText(tr.t(QStringLiteral("intake.paymentMethod")));
    m_cash->setText(labels::paymentMethod(QStringLiteral("cash")));
    m_card->setText(labels::paymentMethod(QStringLiteral("card")));
    for (QPushButton* button : {m_marketplace, m_cash, m_card}) {
        button->setAccessibleName(button->text());
    }
    // An error already on screen is translated again into the new language. No error is created
    // here.
    if (!m_advanceError.isEmpty()) {
        m_advanceError = tr.t(QStringLiteral("newRepair.validation.invalidAdvance"));
        m_advanceErrorLabel->setText(m_advanceError);
    }
    showPriceRefusals();
    // Called with the current state only to reset the toggle button's translated text. It can also
    // create the products query if the picker is open.
    setProductsShown(m_productsShown);
    // Rows, priority buttons and summaries hold texts translated when they were built. Clearing
    // the signatures and the button list makes the following calls rebuild them all. sync() still
    // does nothing while the step is hidden; showEvent() covers that case.
    m_serviceRowsFor.clear();
    m_productRowsFor.clear();
    m_priorityList.clear();
    showPriorities();
    sync();
}

void ServicesStep::sync() {
    // While hidden, store changes are not drawn. showEvent() calls sync() again, so nothing is
    // lost.
    if (!isVisible()) {
        return;
    }
    // The step works on complete entries; an incomplete current one gives way to the first.
    const NewRepairState& s = m_store.state();
    const QList<DeviceEntry> complete = m_store.completeDevices();
    // This check is skipped when no device is complete. The step then shows the current entry as
    // it is.
    if (!complete.isEmpty() && !m_store.getCurrentDevice().isComplete()) {
        for (qsizetype i = 0; i < s.devices.size(); ++i) {
            if (s.devices.at(i).isComplete()) {
                // The store's changed signal calls sync() again with the new current device, so
                // this pass stops here to avoid drawing the old one.
                m_store.setCurrentDevice(int(i)); // re-enters sync()
                return;
            }
        }
    }
    // The marketplace button is shown only when a panel factory has been registered.
    m_marketplace->setVisible(bool(marketplacePanelFactory()));
    syncTabs();
    const QString model = completeEntryLabel(m_store.getCurrentDevice());
    const I18n& tr = i18n();
    m_servicesCard->setTitle(tr.t(QStringLiteral("newRepair.services.selectServices")) +
                             QStringLiteral(" - ") + model);
    m_selectedServicesCard->setTitle(tr.t(QStringLiteral("newRepair.services.selectedServices")) +
                                     QStringLiteral(" (") + model + QLatin1Char(')'));
    // The chosen marks depend on the store, not on the list models, so both lists are repainted
    // after every change.
    m_serviceList->refreshMarks();
    m_productList->refreshMarks();
    syncServiceRows();
    syncProductRows();
    syncPriorities();
    syncSummaries();
    m_cash->setChecked(s.paymentMethod == QLatin1String("cash"));
    m_card->setChecked(s.paymentMethod == QLatin1String("card"));
    if (m_notes->toPlainText() != s.additionalNotes) {
        // Without the blocker, setPlainText would emit textChanged and write the same text back to
        // the store, which would call sync() again.
        const QSignalBlocker blocker(m_notes);
        m_notes->setPlainText(s.additionalNotes);
    }
}

// Keeps one tab per complete device in store order. For example, devices [complete, incomplete,
// complete] give m_tabEntries [0, 2], and current device 2 selects tab 1.
void ServicesStep::syncTabs() {
    const NewRepairState& s = m_store.state();
    QList<int> entries;
    QStringList labels;
    for (qsizetype i = 0; i < s.devices.size(); ++i) {
        const DeviceEntry& entry = s.devices.at(i);
        if (!entry.isComplete()) {
            continue;
        }
        entries.append(int(i));
        QString label = completeEntryLabel(entry);
        if (!entry.defects.isEmpty()) {
            // A device with services shows their count, for example "Model (2)".
            label +=
                QStringLiteral(" (") + QString::number(entry.defects.size()) + QLatin1Char(')');
        }
        labels.append(label);
    }
    // Removing, adding and selecting tabs would emit currentChanged and call setCurrentDevice from
    // inside sync(). Blocking signals prevents that.
    const QSignalBlocker blocker(m_tabs);
    // Tabs are rebuilt only when the set of complete devices changes. Otherwise only their texts
    // are updated below, for example when a service count changes.
    if (entries != m_tabEntries || m_tabs->count() != labels.size()) {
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
    // If the current device isn't among the complete ones, indexOf gives -1 and no tab is
    // selected.
    m_tabs->setCurrentIndex(int(m_tabEntries.indexOf(s.currentDeviceIndex)));
    // A single complete device needs no tabs.
    m_tabs->setVisible(entries.size() > 1);
}

// Rebuilds the price rows of the current device's services only when its signature changes. The
// signature is the entry id followed by "|name" for each service, for example "d1|screen|battery".
// Typed prices don't change the signature, so the fields survive while a price is being edited.
void ServicesStep::syncServiceRows() {
    const DeviceEntry& entry = m_store.getCurrentDevice();
    QString signature = entry.id;
    for (const ServiceLine& line : entry.defects) {
        signature += QLatin1Char('|') + line.defect;
    }
    // The card's visibility is updated even when the rows are kept, so an empty device hides it.
    m_selectedServicesCard->setVisible(!entry.defects.isEmpty());
    if (signature == m_serviceRowsFor) {
        return; // prices are typed in place
    }
    m_serviceRowsFor = signature;
    clear(m_serviceRows);
    // Refusals are keyed by row index. New rows start with the stored prices, so earlier refusals
    // no longer apply.
    m_priceRefusals.clear();
    showPriceRefusals();
    const I18n& tr = i18n();
    for (qsizetype i = 0; i < entry.defects.size(); ++i) {
        const ServiceLine& line = entry.defects.at(i);
        auto* row = new QWidget(m_selectedServicesCard);
        row->setObjectName(QStringLiteral("serviceRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* title = plainLabel(row, "serviceTitle");
        title->setText(line.defect_title);
        rowLayout->addWidget(title, 1);
        // The stored price is shown with two decimals, for example 45 as "45.00". Later edits are
        // written to the store without changing this text.
        auto* price = new QLineEdit(QString::number(line.selling_price, 'f', 2), row);
        price->setObjectName(QStringLiteral("servicePrice"));
        price->setAccessibleName(tr.t(QStringLiteral("common.price")) + QStringLiteral(": ") +
                                 line.defect_title);
        price->setMaximumWidth(120);
        price->setAlignment(Qt::AlignRight);
        price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        rowLayout->addWidget(price);
        auto* currency = plainLabel(row);
        currency->setWordWrap(false);
        currency->setText(tr.t(QStringLiteral("common.currency")));
        rowLayout->addWidget(currency);
        auto* remove = iconButton(row, QStringLiteral("✕"), QStringLiteral("removeServiceButton"),
                                  tr.t(QStringLiteral("common.delete")) + QStringLiteral(": ") +
                                      line.defect_title);
        rowLayout->addWidget(remove);
        // The row index is captured by value. It stays valid because any change in order or
        // membership changes the signature and rebuilds every row.
        connect(price, &QLineEdit::textEdited, this, [this, index = int(i)](const QString& text) {
            const money::Reading price = money::read(text, money::Optional);
            if (price.ok()) {
                // An accepted price clears this row's refusal before the store is updated, so the
                // error label drops the message at once.
                m_priceRefusals.remove(index);
                m_store.updateDefectPrice(index, *price.amount);
            } else {
                // The line keeps its last accepted price; creating waits for this row.
                m_priceRefusals.insert(index, price.refusal);
            }
            showPriceRefusals();
        });
        connect(remove, &QToolButton::clicked, this,
                [this, index = int(i)] { m_store.removeDefect(index); });
        m_serviceRows->addWidget(row);
    }
}

// Product rows are rebuilt only when the list of item codes or their marketplace flags change. The
// signature is code plus 'm' or 'c' plus '|' for each line, for example "A12c|B7m|". Price,
// quantity and amount texts are refreshed on every call by the loop at the end.
void ServicesStep::syncProductRows() {
    const QList<ProductLine>& lines = m_store.state().selectedProducts;
    QString signature;
    for (const ProductLine& line : lines) {
        signature +=
            line.item_code + QLatin1Char(line.is_marketplace ? 'm' : 'c') + QLatin1Char('|');
    }
    m_selectedProductsCard->setVisible(!lines.isEmpty());
    const I18n& tr = i18n();
    if (signature != m_productRowsFor) {
        m_productRowsFor = signature;
        clear(m_productRows);
        m_productRowWidgets.clear();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const ProductLine& line = lines.at(i);
            auto* row = new QWidget(m_selectedProductsCard);
            row->setObjectName(QStringLiteral("productRow"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* text = new QVBoxLayout;
            text->setSpacing(0);
            auto* name = plainLabel(row, "productName");
            name->setText(line.item_name);
            text->addWidget(name);
            auto* detail = new QHBoxLayout;
            detail->setSpacing(8);
            // Marketplace lines carry an "ordered" badge and their quantity can't be changed: both
            // buttons below are disabled.
            if (line.is_marketplace) {
                auto* tag =
                    new ui::Badge(i18n().t(QStringLiteral("intake.ordered")), ui::Tone::Info, row);
                tag->setObjectName(QStringLiteral("orderedTag"));
                detail->addWidget(tag);
            }
            auto* price = plainLabel(row, "productPrice");
            ui::setTextRole(price, ui::TextRole::Muted);
            detail->addWidget(price, 1);
            text->addLayout(detail);
            rowLayout->addLayout(text, 1);
            const QString minusName = tr.t(QStringLiteral("newRepair.services.decrease")) +
                                      QStringLiteral(": ") + line.item_name;
            const QString plusName = tr.t(QStringLiteral("newRepair.services.increase")) +
                                     QStringLiteral(": ") + line.item_name;
            auto* minus = iconButton(row, QStringLiteral("−"),
                                     QStringLiteral("decreaseQuantityButton"), minusName);
            auto* quantity = plainLabel(row, "productQuantity");
            quantity->setWordWrap(false);
            quantity->setAlignment(Qt::AlignCenter);
            quantity->setMinimumWidth(24);
            auto* plus = iconButton(row, QStringLiteral("+"),
                                    QStringLiteral("increaseQuantityButton"), plusName);
            minus->setEnabled(!line.is_marketplace);
            plus->setEnabled(!line.is_marketplace);
            auto* amount = plainLabel(row, "productAmount");
            amount->setWordWrap(false);
            amount->setMinimumWidth(90);
            amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ui::setTextRole(amount, ui::TextRole::Amount);
            auto* remove = iconButton(
                row, QStringLiteral("✕"), QStringLiteral("removeProductButton"),
                tr.t(QStringLiteral("common.delete")) + QStringLiteral(": ") + line.item_name);
            rowLayout->addWidget(minus);
            rowLayout->addWidget(quantity);
            rowLayout->addWidget(plus);
            rowLayout->addWidget(amount);
            rowLayout->addWidget(remove);
            const QString code = line.item_code;
            // Looks up the line's position by item code at click time instead of using the
            // build-time index. If the code is no longer listed, it gives -1 and the handlers do
            // nothing.
            auto indexOf = [this, code] {
                const QList<ProductLine>& now = m_store.state().selectedProducts;
                for (qsizetype k = 0; k < now.size(); ++k) {
                    if (now.at(k).item_code == code) {
                        return int(k);
                    }
                }
                return -1;
            };
            connect(minus, &QToolButton::clicked, this, [this, indexOf] {
                const int index = indexOf();
                if (index >= 0) {
                    // The store receives the quantity minus one. What happens when this reaches
                    // zero depends on updateProductQuantity.
                    m_store.updateProductQuantity(
                        index, m_store.state().selectedProducts.at(index).quantity - 1);
                }
            });
            connect(plus, &QToolButton::clicked, this, [this, indexOf] {
                const int index = indexOf();
                if (index >= 0) {
                    m_store.updateProductQuantity(
                        index, m_store.state().selectedProducts.at(index).quantity + 1);
                }
            });
            connect(remove, &QToolButton::clicked, this, [this, indexOf] {
                if (const int index = indexOf(); index >= 0) {
                    m_store.removeProduct(index);
                }
            });
            m_productRows->addWidget(row);
            // These widgets are kept in line order, so the loop below can update their texts
            // without rebuilding the rows.
            m_productRowWidgets.append({price, quantity, amount});
        }
    }
    // Both bounds are checked so the loop stays in range if the line list and the kept widgets
    // ever differ in length.
    for (qsizetype i = 0; i < lines.size() && i < m_productRowWidgets.size(); ++i) {
        const ProductLine& line = lines.at(i);
        const ProductRow& row = m_productRowWidgets.at(i);
        // Marketplace lines show a "price on receipt" text and "---" as their amount instead of a
        // rate. Other lines show the rate with "each" and the line amount.
        row.price->setText(line.is_marketplace
                               ? tr.t(QStringLiteral("intake.priceOnReceipt"))
                               : money::format(line.rate, money::Currency::Interface) +
                                     QLatin1Char(' ') +
                                     tr.t(QStringLiteral("newRepair.services.each")));
        row.quantity->setText(QString::number(line.quantity));
        row.amount->setText(line.is_marketplace
                                ? QStringLiteral("---")
                                : money::format(line.amount, money::Currency::Interface));
    }
}

// Builds one checkable button per priority once data has loaded. Buttons are rebuilt only when the
// number of priorities differs from the number of buttons, so a change that keeps the count keeps
// the old buttons. retranslateUi() clears the button list to force a rebuild.
void ServicesStep::showPriorities() {
    if (!m_priorities || !m_priorities->hasData()) {
        return;
    }
    const QJsonArray list = m_priorities->data<QJsonArray>();
    if (m_priorityList.size() == list.size()) {
        return;
    }
    clear(m_priorityButtons->layout());
    m_priorityList.clear();
    for (const QJsonValue& value : list) {
        const QJsonObject priority = value.toObject();
        const QString name = field(priority, "name");
        double charge = 0;
        // "extra_charge" is tried before "charge". A record with neither has no charge, and its
        // button shows the name alone.
        for (const char* key : {"extra_charge", "charge"}) {
            if (priority.contains(QLatin1String(key))) {
                charge = number(priority.value(QLatin1String(key)));
                break;
            }
        }
        auto* button = new QPushButton(m_priorityButtons);
        button->setObjectName(QStringLiteral("priority_") + name);
        button->setCheckable(true);
        // syncPriorities() compares this stored name, not the translated text, against the store's
        // selected priority.
        button->setProperty("priority", name);
        // The stored name is kept for the order; the button shows it in the interface language.
        const QString shown = labels::priority(name);
        // A charge goes on a second line of the button text, for example "Urgent", a line break,
        // then "+20". The accessible name uses a space instead of the line break.
        button->setText(charge > 0 ? shown + QStringLiteral("\n+") +
                                         money::format(charge, money::Currency::Interface)
                                   : shown);
        button->setAccessibleName(charge > 0 ? shown + QStringLiteral(" +") +
                                                   money::format(charge, money::Currency::Interface)
                                             : shown);
        button->setMinimumHeight(48);
        connect(button, &QPushButton::clicked, this,
                [this, name, charge] { m_store.setSelectedPriority(name, charge); });
        m_priorityButtons->layout()->addWidget(button);
        m_priorityList.append(button);
    }
    syncPriorities();
}

// At most one button is checked: the one whose stored name equals the selected priority. With no
// selection, none is checked.
void ServicesStep::syncPriorities() {
    for (QPushButton* button : m_priorityList) {
        button->setChecked(button->property("priority").toString() ==
                           m_store.state().selectedPriority);
    }
}

// Rebuilds the per-device totals and the pricing rows on each call, and updates the advance hint
// and balance.
void ServicesStep::syncSummaries() {
    const I18n& tr = i18n();
    const NewRepairState& s = m_store.state();
    // Services of all devices.
    clear(m_allServicesRows);
    const QList<DeviceEntry> complete = m_store.completeDevices();
    const QList<ServiceLine> allLines = m_store.getAllDefects();
    // The per-device breakdown appears only with more than one complete device and at least one
    // service in total.
    m_allServicesCard->setVisible(complete.size() > 1 && !allLines.isEmpty());
    // isVisibleTo(this) reads the flag just set even while the step itself is hidden.
    if (m_allServicesCard->isVisibleTo(this)) {
        for (const DeviceEntry& entry : complete) {
            if (entry.defects.isEmpty()) {
                continue;
            }
            // Each device's total is the sum of its services' selling prices. Devices without
            // services are skipped.
            double sum = 0;
            for (const ServiceLine& line : entry.defects) {
                sum += line.selling_price;
            }
            m_allServicesRows->addWidget(amountRow(
                m_allServicesCard,
                completeEntryLabel(entry) + QStringLiteral(" (") +
                    QString::number(entry.defects.size()) + QLatin1Char(' ') +
                    tr.t(QStringLiteral("newRepair.services.services")) + QLatin1Char(')'),
                money::format(sum, money::Currency::Interface), "allServicesRow"));
        }
    }

    // Pricing summary.
    clear(m_pricingRows);
    m_pricingRows->addWidget(amountRow(
        m_pricingCard,
        tr.t(QStringLiteral("newRepair.services.servicesCount")) + QStringLiteral(" (") +
            QString::number(allLines.size()) + QLatin1Char(')'),
        money::format(m_store.getSubtotal(), money::Currency::Interface), "pricingServices"));
    if (!s.selectedProducts.isEmpty()) {
        m_pricingRows->addWidget(amountRow(
            m_pricingCard,
            tr.t(QStringLiteral("newRepair.services.productsCount")) + QStringLiteral(" (") +
                QString::number(s.selectedProducts.size()) + QLatin1Char(')'),
            money::format(m_store.getProductsTotal(), money::Currency::Interface),
            "pricingProducts"));
    }
    // The priority row appears only for a positive charge and shows the stored priority name.
    if (s.priorityCharge > 0) {
        m_pricingRows->addWidget(amountRow(
            m_pricingCard,
            tr.t(QStringLiteral("newRepair.services.priorityCharge")) + QStringLiteral(" (") +
                s.selectedPriority + QLatin1Char(')'),
            QLatin1Char('+') + money::format(s.priorityCharge, money::Currency::Interface),
            "pricingPriority"));
    }
    m_pricingRows->addWidget(amountRow(
        m_pricingCard, tr.t(QStringLiteral("common.total")),
        money::format(m_store.getTotalAmount(), money::Currency::Interface), "pricingTotal", true));
    // The hint is added under the zero totals when nothing is selected on any device.
    if (allLines.isEmpty() && s.selectedProducts.isEmpty()) {
        auto* hint = plainLabel(m_pricingCard, "noItemsHint");
        ui::setTextRole(hint, ui::TextRole::Muted);
        hint->setText(tr.t(QStringLiteral("newRepair.services.noItemsSelected")));
        m_pricingRows->addWidget(hint);
    }

    // Advance: the total as the field's upper hint, the balance once an advance is typed.
    m_advance->setPlaceholderText(QString::number(m_store.getTotalAmount(), 'f', 2));
    // The balance is the total minus the stored advance, for example 150 minus 50 gives 100. It is
    // hidden when no positive advance is stored or while the typed advance is refused.
    m_balance->setVisible(s.advancePayment > 0 && m_advanceError.isEmpty());
    m_balance->setText(i18n().t(
        QStringLiteral("intake.balanceOnDelivery"),
        {{QStringLiteral("amount"), money::format(m_store.getTotalAmount() - s.advancePayment,
                                                  money::Currency::Interface)}}));
}

// Runs on every change of the services query. It replaces the list's records. The empty message
// here ignores the search filter, since it reads the row count after setRecords.
void ServicesStep::showDefects() {
    if (m_defects && m_defects->hasData()) {
        m_serviceList->records()->setRecords(objects(m_defects->data<QJsonArray>()));
        m_noServices->setVisible(m_serviceList->records()->rowCount() == 0);
    } else {
        m_noServices->hide();
    }
}

// Runs on every change of the products query and mirrors showDefects().
void ServicesStep::showItems() {
    if (m_items && m_items->hasData()) {
        m_productList->records()->setRecords(objects(m_items->data<QJsonArray>()));
        m_noProducts->setVisible(m_productList->records()->rowCount() == 0);
    } else {
        m_noProducts->hide();
    }
}

// The first line whose defect equals the record's "name" is removed. Without a match, the record
// is added to the current device.
void ServicesStep::toggleDefect(const QJsonObject& defect) {
    const QString name = field(defect, "name");
    const QList<ServiceLine>& lines = m_store.getCurrentDevice().defects;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).defect == name) {
            m_store.removeDefect(int(i));
            return;
        }
    }
    m_store.addDefect(defect);
}

void ServicesStep::setProductsShown(bool shown) {
    m_productsShown = shown;
    m_picker->setVisible(shown);
    m_toggleProducts->setText(i18n().t(shown ? QStringLiteral("newRepair.services.hideProducts")
                                             : QStringLiteral("newRepair.services.showProducts")));
    m_toggleProducts->setAccessibleName(m_toggleProducts->text());
    // The products query is created on the first show of the picker, and only when the cache and
    // backends are available. Hiding the picker keeps the query.
    if (shown && !m_items && m_services.queryCache != nullptr && m_services.backends != nullptr) {
        m_items = hooks::useAllItems(m_services, this);
        connect(m_items, &hooks::QueryObserver::changed, this, &ServicesStep::showItems);
        showItems();
    }
}

void ServicesStep::openMarketplace() {
    const MarketplacePanelFactory& factory = marketplacePanelFactory();
    if (!factory) {
        return;
    }
    // Any previous modal is deleted before a new one is built, so only one marketplace modal
    // exists at a time.
    delete m_marketplaceModal;
    m_marketplaceModal = new ui::Modal(this, ui::Modal::Size::Xl4);
    m_marketplaceModal->setObjectName(QStringLiteral("marketplaceModal"));
    m_marketplaceModal->setTitle(i18n().t(QStringLiteral("intake.marketplaceTitle")));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* note = plainLabel(content);
    ui::setTextRole(note, ui::TextRole::Muted);
    note->setText(i18n().t(QStringLiteral("intake.marketplaceNote")));
    layout->addWidget(note);
    // The callback is handed to the panel and may run after this step is gone. The QPointer turns
    // such a call into a no-op.
    QPointer<ServicesStep> self(this);
    layout->addWidget(factory(
        m_services,
        [self](const QJsonObject& offer) {
            if (self) {
                self->addMarketplaceOffer(offer);
            }
        },
        content));
    m_marketplaceModal->setContent(content);
    m_marketplaceModal->open();
}

void ServicesStep::addMarketplaceOffer(const QJsonObject& offer) {
    // The offer is turned into an item record for the store. The name shown in the notices comes
    // from the offer's canonicalPart.name, which is empty if that is missing.
    const QJsonObject item = marketplaceItem(offer);
    const QString part = offer.value(QStringLiteral("canonicalPart"))
                             .toObject()
                             .value(QStringLiteral("name"))
                             .toString();
    // A part that is already listed gets an info notice instead of a success notice. The modal
    // closes in both cases.
    if (m_store.addProduct(item) == RepairStore::AddResult::AlreadyListed) {
        notify::info(i18n().t(QStringLiteral("newRepair.services.partAlreadyAdded"),
                              {{QStringLiteral("name"), part}}));
    } else {
        notify::success(
            i18n().t(QStringLiteral("intake.partAdded"), {{QStringLiteral("name"), part}}));
    }
    if (m_marketplaceModal) {
        m_marketplaceModal->close();
    }
}

// An unreadable advance is shown as an error, and the store keeps its last accepted amount. The
// balance is hidden because it would show that old amount.
void ServicesStep::advanceEdited(const QString& text) {
    const std::optional<double> value = money::read(text, money::Optional).amount;
    if (!value) {
        m_advanceError = i18n().t(QStringLiteral("newRepair.validation.invalidAdvance"));
        m_advanceErrorLabel->setText(m_advanceError);
        m_advanceErrorLabel->show();
        m_balance->hide();
        return;
    }
    m_advanceError.clear();
    m_advanceErrorLabel->hide();
    // Only an accepted amount reaches the store. The summaries are redrawn here so the balance
    // follows each keystroke.
    m_store.setAdvancePayment(*value);
    syncSummaries();
}

// Builds one message per refused price row, in key order. m_priceError holds only the first
// message for inputError(), while the label shows them all, one per line.
void ServicesStep::showPriceRefusals() {
    const QList<ServiceLine>& lines = m_store.getCurrentDevice().defects;
    QStringList messages;
    for (auto it = m_priceRefusals.cbegin(); it != m_priceRefusals.cend(); ++it) {
        // A key past the current line count gets an empty title instead of reading out of range.
        const QString title = it.key() < lines.size() ? lines.at(it.key()).defect_title : QString();
        messages.append(money::refusalText(it.value(), title));
    }
    m_priceError = messages.value(0);
    m_priceErrorLabel->setText(messages.join(QLatin1Char('\n')));
    m_priceErrorLabel->setVisible(!messages.isEmpty());
}

} // namespace kelvaro::pages::intake
