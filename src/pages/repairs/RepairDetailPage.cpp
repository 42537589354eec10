/*
 * Shows one repair order as a scrollable page of cards and lets staff act on it: change its
 * status, take payment, add POS services or products, source parts, print a ticket or a device
 * label, and notify the customer. The constructor builds every widget once. After that, a query
 * observer feeds the record into m_repair, and onChanged() picks one of three stack pages (loader,
 * not-found text or content) and calls render(), which refills the labels and rebuilds the list
 * rows from the JSON. A second observer, made once the record's id is known, feeds the notice rows
 * of the timeline card. The modals are created on first use and reused, and m_savingStatus lets
 * only one status write run at a time.
 */
#include "pages/repairs/RepairDetailPage.h"

#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/MarketplaceContext.h"
#include "components/repair/AddPosItemModal.h"
#include "components/repair/DeviceLabel.h"
#include "components/repair/MarketplaceSourcingModal.h"
#include "components/repair/RepairFormat.h"
#include "components/repair/RepairNoticeModal.h"
#include "components/repair/RepairPaymentModal.h"
#include "components/repair/RepairTicketModal.h"
#include "components/repair/StatusMark.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/QueryObserver.h"
#include "hooks/useRepairNotices.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"
#include "notices/NoticeSettings.h"
#include "pages/common/TextAlignment.h"
#include "pages/intake/IntakeTexts.h"
#include "pages/repairs/RepairsLogic.h"
#include "pages/sourcing/SourcingTable.h"
#include "records/Repair.h"
#include "store/Router.h"
#include "utils/Futures.h"

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro::pages {

namespace {

// Returns the value only when it is a JSON string. Numbers, booleans, null and missing keys all
// give an empty QString, so callers test isEmpty() to mean the field is absent.
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue value = o.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Accepts both numeric JSON and numeric strings, so "12.5" and 12.5 both give 12.5. A missing key
// or a string that does not parse gives 0, so amounts missing from the record format as zero.
double number(const QJsonObject& o, const char* key) {
    const QJsonValue value = o.value(QLatin1String(key));
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// Every label is plain text, so record values containing '<' are never read as markup. The default
// empty name leaves objectName unset, but name itself must not be null because it is dereferenced.
QLabel* label(QWidget* parent, const char* name = "", ui::TextRole role = ui::TextRole::Body) {
    auto* l = new QLabel(parent);
    if (*name != '\0') {
        l->setObjectName(QLatin1String(name));
    }
    l->setTextFormat(Qt::PlainText);
    ui::setTextRole(l, role);
    return l;
}

// Unlike label(), the object name is always set, so every caller must pass one.
QPushButton* button(QWidget* parent, const char* name, ui::ButtonKind kind) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    ui::setButtonKind(b, kind);
    return b;
}

// Keeps the screen reader's name in step with the visible text, so retranslating a button updates
// both at once.
void setButtonText(QPushButton* b, const QString& text) {
    b->setText(text);
    b->setAccessibleName(text);
}

// Deletes every item of `layout` (rows rebuilt on each read).
void clear(QLayout* layout) {
    // takeAt(0) pops items from the front until the layout is empty. Widgets are deleted
    // immediately, nested layouts are emptied recursively first, and then the item itself (which
    // for a nested layout is that layout) is deleted. Spacer items are just deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            delete w;
        } else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

// A row of a card: text at the start, a value (an amount) at the end.
QWidget* amountRow(QWidget* parent, const QString& title, const QString& caption,
                   const QString& amount, const char* name) {
    // The row owns its labels, so clear() on the list that holds it removes title, caption and
    // amount together.
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = label(row, "rowTitle", ui::TextRole::Strong);
    t->setText(title);
    // A long service title wraps within the room the amount leaves: added without an
    // alignment, the label takes the column's whole width and its height follows its lines
    // (an aligned label keeps its one-line width and spills over the amount).
    t->setWordWrap(true);
    // An Ignored horizontal policy lets the layout shrink the title below its text width, so the
    // amount keeps its full width. The 80-pixel minimum stops the title collapsing to nothing in a
    // narrow card.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    t->setMinimumWidth(80);
    texts->addWidget(t);
    if (!caption.isEmpty()) {
        auto* c = label(row, "rowCaption", ui::TextRole::Muted);
        c->setText(caption);
        texts->addWidget(c, 0, Qt::AlignLeading);
    }
    layout->addLayout(texts, 1);
    auto* a = label(row, "rowAmount", ui::TextRole::Amount);
    a->setText(amount);
    // A fixed width keeps the amount at its text width, so a price never wraps or gets cut while
    // the title takes the remaining room.
    a->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(a, 0, Qt::AlignTrailing | Qt::AlignTop);
    return row;
}

// A caption above its value, inside a card.
void addField(QGridLayout* grid, int row, QLabel* caption, QLabel* value) {
    // Forces the caption to the Muted role whatever role it was created with. The caption goes in
    // column 0 and the value in column 1 of the given grid row.
    ui::setTextRole(caption, ui::TextRole::Muted);
    grid->addWidget(caption, row, 0, Qt::AlignLeading | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignLeading | Qt::AlignTop);
}

// One checklist line: its result mark, the item and its category, a badge when it failed.
QWidget* inspectionRow(QWidget* parent, const QJsonObject& item) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("inspectionRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    const QString status = text(item, "status");
    // The raw "status" string picks the mark's look, and its localised label becomes the
    // accessible name. The tooltip repeats that name so sighted users can read what the mark
    // means.
    auto* mark = new repair::StatusMark(repair::StatusMark::forInspection(status), row);
    mark->setAccessibleName(intake::inspectionStatusLabel(status));
    mark->setToolTip(mark->accessibleName());
    layout->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = label(row, "inspectionName", ui::TextRole::Body);
    name->setText(intake::inspectionItemLabel(text(item, "item_name")));
    name->setWordWrap(true);
    texts->addWidget(name, 0, Qt::AlignLeading);
    if (const QString category = text(item, "category"); !category.isEmpty()) {
        auto* c = label(row, "inspectionCategory", ui::TextRole::Muted);
        c->setText(intake::inspectionCategoryLabel(category));
        texts->addWidget(c, 0, Qt::AlignLeading);
    }
    layout->addLayout(texts, 1);
    if (number(item, "is_defective") == 1 || item.value(QStringLiteral("is_defective")) == true) {
        auto* defect =
            new ui::Badge(i18n().t(QStringLiteral("repairDetail.defect")), ui::Tone::Danger, row);
        defect->setObjectName(QStringLiteral("inspectionDefect"));
        layout->addWidget(defect, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

// The order matters. build() must create every widget before retranslateUi() and onChanged() touch
// them. watch() sets up the observer, and the direct onChanged() call shows whatever it already
// holds (record, loader or not-found) without waiting for a first changed signal.
RepairDetailPage::RepairDetailPage(const Services& services, const QString& repairName,
                                   QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_name(repairName) {
    setObjectName(QStringLiteral("repairDetailPage"));
    build();
    retranslateUi();
    watch(m_name);
    onChanged();
}

bool RepairDetailPage::isNotFound() const {
    // True only while the plain not-found label is the page on show. The loader and content pages
    // both give false.
    return m_stack->currentWidget() == m_notFound;
}

// The stack's pages are added in a fixed order: 0 the loader, 1 the not-found label, 2 the scroll
// area. onChanged() relies on that order when it selects index 2.
void RepairDetailPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    m_loader = new ui::PageLoader(m_stack);
    m_stack->addWidget(m_loader);
    m_notFound = label(m_stack, "repairNotFound", ui::TextRole::SectionTitle);
    m_notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_notFound);

    auto* scroll = new QScrollArea(m_stack);
    // A resizable scroll widget makes the content follow the viewport width, so the cards wrap
    // their text instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("repairDetailContent"));
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
    auto* page = new QVBoxLayout(m_content);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(16);

    // Header: back, title and tracking id, then "Payer", the status and the print button.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_back = new QToolButton(m_content);
    m_back->setObjectName(QStringLiteral("repairBack"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(20, 20));
    // With no router the back button does nothing. Otherwise it asks the router to go back,
    // passing the repairs list path.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_services.router != nullptr) {
            m_services.router->back(QStringLiteral("/repairs"));
        }
    });
    header->addWidget(m_back, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = label(m_content, "repairTitle", ui::TextRole::PageTitle);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(m_title, 0, Qt::AlignLeading);
    header->addLayout(titles, 1);
    m_pay = button(m_content, "repairPay", ui::ButtonKind::Primary);
    setButtonText(m_pay, i18n().t(QStringLiteral("repairScreen.pay")));
    // The payment modal receives m_repair as it is at click time. m_pay itself is shown only while
    // render() finds money owing.
    connect(m_pay, &QPushButton::clicked, this, [this] { paymentModal()->openFor(m_repair); });
    header->addWidget(m_pay, 0, Qt::AlignVCenter);
    m_statusBadge = new ui::Badge(m_content);
    m_statusBadge->setObjectName(QStringLiteral("repairStatusBadge"));
    header->addWidget(m_statusBadge, 0, Qt::AlignVCenter);
    m_print = new QToolButton(m_content);
    m_print->setObjectName(QStringLiteral("repairPrint"));
    m_print->setIcon(ui::symbols::icon(ui::symbols::Symbol::Receipt, ui::theme::Text, 18));
    m_print->setIconSize(QSize(18, 18));
    connect(m_print, &QToolButton::clicked, this, &RepairDetailPage::openTicket);
    header->addWidget(m_print, 0, Qt::AlignVCenter);
    m_printLabel = new QToolButton(m_content);
    m_printLabel->setObjectName(QStringLiteral("repairPrintLabel"));
    m_printLabel->setIcon(ui::symbols::icon(ui::symbols::Symbol::Tag, ui::theme::Text, 18));
    m_printLabel->setIconSize(QSize(18, 18));
    connect(m_printLabel, &QToolButton::clicked, this, &RepairDetailPage::printLabel);
    header->addWidget(m_printLabel, 0, Qt::AlignVCenter);
    page->addLayout(header);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* main = new QVBoxLayout;
    main->setSpacing(16);
    auto* side = new QVBoxLayout;
    side->setSpacing(16);
    // The main column gets stretch 3 and the side column 2, so spare width splits about 60/40
    // between them.
    columns->addLayout(main, 3);
    columns->addLayout(side, 2);
    page->addLayout(columns);
    page->addStretch(1);

    // Update Status: one button per status, in the vocabulary's order.
    m_statusCard = new ui::Card(m_content);
    m_statusCard->setObjectName(QStringLiteral("statusCard"));
    auto* statusGrid = new QGridLayout;
    statusGrid->setSpacing(8);
    // The buttons follow the order of repair::statuses(). Each one stores its raw status in a
    // "status" property that renderStatuses() compares against the record.
    const QStringList& statuses = repair::statuses();
    for (int i = 0; i < statuses.size(); ++i) {
        const QString status = statuses.at(i);
        auto* b = button(m_statusCard, "statusButton", ui::ButtonKind::Secondary);
        setButtonText(b, labels::status(status));
        b->setProperty("status", status);
        connect(b, &QPushButton::clicked, this, [this, status] { changeStatus(status); });
        // Four buttons per row: index i goes to row i / 4, column i % 4. For example, the sixth
        // status (i = 5) lands in row 1, column 1.
        statusGrid->addWidget(b, i / 4, i % 4);
        m_statusButtons.append(b);
    }
    m_statusCard->body()->addLayout(statusGrid);
    main->addWidget(m_statusCard);

    // Services & Pièces.
    m_servicesCard =
        new ui::Card(i18n().t(QStringLiteral("repairScreen.servicesParts")), m_content);
    m_servicesCard->setObjectName(QStringLiteral("servicesCard"));
    m_serviceRows = new QVBoxLayout;
    m_serviceRows->setSpacing(0);
    m_servicesCard->body()->addLayout(m_serviceRows);
    // Holds one row per marketplace order. renderLists() hides the whole block when the record has
    // no orders.
    m_ordersBlock = new QFrame(m_servicesCard);
    m_ordersBlock->setObjectName(QStringLiteral("marketplaceOrders"));
    ui::setSurface(m_ordersBlock, ui::Surface::Subtle);
    auto* ordersLayout = new QVBoxLayout(m_ordersBlock);
    ordersLayout->setContentsMargins(12, 12, 12, 12);
    m_ordersTitle = label(m_ordersBlock, "", ui::TextRole::Strong);
    m_ordersTitle->setText(i18n().t(QStringLiteral("repairScreen.openOrders")));
    ordersLayout->addWidget(m_ordersTitle, 0, Qt::AlignLeading);
    m_orderRows = new QVBoxLayout;
    ordersLayout->addLayout(m_orderRows);
    m_servicesCard->body()->addWidget(m_ordersBlock);
    auto* adds = new QHBoxLayout;
    m_addService = button(m_servicesCard, "addPosService", ui::ButtonKind::Secondary);
    setButtonText(m_addService, i18n().t(QStringLiteral("repairScreen.addService")));
    m_addProduct = button(m_servicesCard, "addPosProduct", ui::ButtonKind::Secondary);
    setButtonText(m_addProduct, i18n().t(QStringLiteral("repairScreen.addProduct")));
    // The kind travels as an int through openPicker() and is cast back to the enum there.
    connect(m_addService, &QPushButton::clicked, this,
            [this] { openPicker(int(repair::AddPosItemModal::Kind::Service)); });
    connect(m_addProduct, &QPushButton::clicked, this,
            [this] { openPicker(int(repair::AddPosItemModal::Kind::Product)); });
    adds->addWidget(m_addService);
    adds->addWidget(m_addProduct);
    m_servicesCard->body()->addLayout(adds);
    m_sourcing = button(m_servicesCard, "openSourcing", ui::ButtonKind::Secondary);
    setButtonText(m_sourcing, i18n().t(QStringLiteral("repairScreen.sourcing")));
    m_sourcing->setIcon(ui::symbols::icon(ui::symbols::Symbol::Store, ui::theme::Text, 16));
    connect(m_sourcing, &QPushButton::clicked, this, &RepairDetailPage::openSourcing);
    m_servicesCard->body()->addWidget(m_sourcing);
    auto* rule = new QFrame(m_servicesCard);
    ui::setSurface(rule, ui::Surface::Divider);
    rule->setFixedHeight(1);
    m_servicesCard->body()->addWidget(rule);
    // Three rows: service total, priority charge, grand total. render() hides the priority row
    // whenever the charge is not positive.
    auto* totals = new QGridLayout;
    m_serviceTotalLabel = label(m_servicesCard);
    m_serviceTotal = label(m_servicesCard, "serviceTotal", ui::TextRole::Amount);
    m_priorityLabel = label(m_servicesCard);
    m_priorityCharge = label(m_servicesCard, "priorityCharge", ui::TextRole::Amount);
    m_totalLabel = label(m_servicesCard, "", ui::TextRole::Strong);
    m_total = label(m_servicesCard, "grandTotal", ui::TextRole::Amount);
    totals->addWidget(m_serviceTotalLabel, 0, 0, Qt::AlignLeading);
    totals->addWidget(m_serviceTotal, 0, 1, Qt::AlignTrailing);
    totals->addWidget(m_priorityLabel, 1, 0, Qt::AlignLeading);
    totals->addWidget(m_priorityCharge, 1, 1, Qt::AlignTrailing);
    totals->addWidget(m_totalLabel, 2, 0, Qt::AlignLeading);
    totals->addWidget(m_total, 2, 1, Qt::AlignTrailing);
    m_servicesCard->body()->addLayout(totals);
    main->addWidget(m_servicesCard);

    // Inspection Checklist.
    m_inspectionCard = new ui::Card(m_content);
    m_inspectionCard->setObjectName(QStringLiteral("inspectionCard"));
    m_inspectionRows = new QVBoxLayout;
    m_inspectionRows->setSpacing(6);
    m_inspectionCard->body()->addLayout(m_inspectionRows);
    main->addWidget(m_inspectionCard);
    main->addStretch(1);

    // Customer.
    m_customerCard = new ui::Card(m_content);
    m_customerCard->setObjectName(QStringLiteral("customerCard"));
    m_customerName = label(m_customerCard, "customerName", ui::TextRole::Strong);
    m_customerCaption = label(m_customerCard, "", ui::TextRole::Muted);
    m_phone = button(m_customerCard, "customerPhone", ui::ButtonKind::Link);
    m_mail = button(m_customerCard, "customerEmail", ui::ButtonKind::Link);
    // Phone and e-mail are read from m_repair when clicked, not when rendered, so they always
    // match the record currently on show.
    connect(m_phone, &QPushButton::clicked, this,
            [this] { marketplace::links::openPhone(text(m_repair, "contact_number")); });
    connect(m_mail, &QPushButton::clicked, this,
            [this] { marketplace::links::openMail(text(m_repair, "email")); });
    m_customerCard->body()->addWidget(m_customerName, 0, Qt::AlignLeading);
    m_customerCard->body()->addWidget(m_customerCaption, 0, Qt::AlignLeading);
    m_customerCard->body()->addWidget(m_phone, 0, Qt::AlignLeading);
    m_customerCard->body()->addWidget(m_mail, 0, Qt::AlignLeading);
    m_notify = button(m_customerCard, "notifyCustomer", ui::ButtonKind::Secondary);
    connect(m_notify, &QPushButton::clicked, this, &RepairDetailPage::openNotice);
    m_customerCard->body()->addWidget(m_notify, 0, Qt::AlignLeading);
    side->addWidget(m_customerCard);

    // Device.
    m_deviceCard = new ui::Card(m_content);
    m_deviceCard->setObjectName(QStringLiteral("deviceCard"));
    m_deviceName = label(m_deviceCard, "deviceName", ui::TextRole::Strong);
    m_brand = label(m_deviceCard, "deviceBrand", ui::TextRole::Muted);
    m_deviceCard->body()->addWidget(m_deviceName, 0, Qt::AlignLeading);
    m_deviceCard->body()->addWidget(m_brand, 0, Qt::AlignLeading);
    auto* deviceGrid = new QGridLayout;
    deviceGrid->setHorizontalSpacing(12);
    m_serialLabel = label(m_deviceCard);
    m_serial = label(m_deviceCard, "deviceSerial");
    m_serial->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_passwordLabel = label(m_deviceCard);
    m_password = label(m_deviceCard, "devicePassword");
    addField(deviceGrid, 0, m_serialLabel, m_serial);
    addField(deviceGrid, 1, m_passwordLabel, m_password);
    deviceGrid->setColumnStretch(1, 1);
    m_deviceCard->body()->addLayout(deviceGrid);
    side->addWidget(m_deviceCard);

    // Payment.
    m_paymentCard = new ui::Card(m_content);
    m_paymentCard->setObjectName(QStringLiteral("paymentCard"));
    auto* paidRow = new QHBoxLayout;
    m_paidLabel = label(m_paymentCard, "", ui::TextRole::Muted);
    m_paid = label(m_paymentCard, "paidAmount", ui::TextRole::Amount);
    paidRow->addWidget(m_paidLabel, 1, Qt::AlignLeading);
    paidRow->addWidget(m_paid, 0, Qt::AlignTrailing);
    m_paymentCard->body()->addLayout(paidRow);
    side->addWidget(m_paymentCard);

    // Timeline.
    m_timelineCard = new ui::Card(m_content);
    m_timelineCard->setObjectName(QStringLiteral("timelineCard"));
    auto* timeline = new QGridLayout;
    timeline->setHorizontalSpacing(12);
    m_bookingLabel = label(m_timelineCard);
    m_booking = label(m_timelineCard, "bookingDate");
    m_expectedLabel = label(m_timelineCard);
    m_expected = label(m_timelineCard, "expectedCompletion");
    // Only the completion caption gets an object name. Its visibility, like the value's, follows
    // the record's completed_at field.
    m_actualLabel = label(m_timelineCard, "actualCompletionLabel");
    m_actual = label(m_timelineCard, "actualCompletion");
    m_repairIdLabel = label(m_timelineCard);
    m_repairId = label(m_timelineCard, "repairId");
    m_repairId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_repairId->setWordWrap(true);
    addField(timeline, 0, m_bookingLabel, m_booking);
    addField(timeline, 1, m_expectedLabel, m_expected);
    addField(timeline, 2, m_actualLabel, m_actual);
    addField(timeline, 3, m_repairIdLabel, m_repairId);
    timeline->setColumnStretch(1, 1);
    m_timelineCard->body()->addLayout(timeline);
    // The notices sent to the customer, newest first.
    m_noticeRows = new QVBoxLayout;
    m_noticeRows->setSpacing(6);
    m_timelineCard->body()->addLayout(m_noticeRows);
    side->addWidget(m_timelineCard);

    // Notes, shown as typed.
    m_notesCard = new ui::Card(m_content);
    m_notesCard->setObjectName(QStringLiteral("notesCard"));
    m_notesLabel = label(m_notesCard, "", ui::TextRole::Muted);
    m_notes = label(m_notesCard, "customerNotes");
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notesCard->body()->addWidget(m_notesLabel, 0, Qt::AlignLeading);
    m_notesCard->body()->addWidget(m_notes);
    side->addWidget(m_notesCard);
    side->addStretch(1);
}

repair::RepairPaymentModal* RepairDetailPage::paymentModal() {
    // Created on first use with the page as owner argument and then reused. Later calls return the
    // same modal.
    if (m_payment == nullptr) {
        m_payment = new repair::RepairPaymentModal(m_services, this);
    }
    return m_payment;
}

repair::AddPosItemModal* RepairDetailPage::itemPicker() {
    if (m_picker == nullptr) {
        m_picker = new repair::AddPosItemModal(m_services, this);
    }
    return m_picker;
}

repair::MarketplaceSourcingModal* RepairDetailPage::sourcingModal() {
    if (m_sourcingModal == nullptr) {
        // MarketplaceContext::fromServices() runs only once, when this modal is first created, and
        // the same context is kept for later openings.
        m_sourcingModal = new repair::MarketplaceSourcingModal(
            m_services, marketplace::MarketplaceContext::fromServices(m_services), this);
    }
    return m_sourcingModal;
}

void RepairDetailPage::watch(const QString& name) {
    // disconnect(this) drops every connection from the old observer to this page, so a late
    // changed() cannot reach onChanged() again.
    if (m_observer != nullptr) {
        // Possibly inside its own changed(): let it go once that returns.
        m_observer->disconnect(this);
        m_observer->deleteLater();
    }
    // The hook may return null; onChanged() then shows the not-found page.
    m_observer = hooks::useRepairOrder(m_services, this, name);
    if (m_observer != nullptr) {
        connect(m_observer, &hooks::QueryObserver::changed, this, &RepairDetailPage::onChanged);
    }
}

// Handles three states. On success, or data without an error, it renders and shows the content. On
// error it shows not-found only if nothing was ever shown, so a failed refetch keeps the last
// record on screen. Otherwise the query is still loading, and the loader appears only while there
// is no record yet, so refreshes don't flash it.
void RepairDetailPage::onChanged() {
    if (m_observer == nullptr) {
        m_stack->setCurrentWidget(m_notFound);
        return;
    }
    if (m_observer->isSuccess() || (m_observer->hasData() && !m_observer->isError())) {
        m_repair = m_observer->data<QJsonObject>();
        const QString id = text(m_repair, "name");
        // If the page was opened by a tracking id, the record's name differs from m_name. m_name
        // then switches and the observer is replaced. That new observer's first changed() finds id
        // equal to m_name, so this branch does not repeat, and this call still renders the data
        // already received.
        if (!id.isEmpty() && id != m_name) {
            // Opened by tracking id: writes mark the repair stale under its id, so follow that.
            m_name = id;
            watch(id);
        }
        // The notices observer is made only once, from the first non-empty id, and is not replaced
        // if the id changes later.
        if (m_notices == nullptr && !id.isEmpty()) {
            m_notices = hooks::useRepairNotices(m_services, this, id);
            connect(m_notices, &hooks::QueryObserver::changed, this,
                    &RepairDetailPage::renderNotices);
        }
        render();
        // Index 2 is the scroll area, the third page added in build().
        m_stack->setCurrentIndex(2);
        // Emitted after every successful render, including refreshes, not only the first time the
        // repair appears.
        emit repairShown();
    } else if (m_observer->isError()) {
        if (m_repair.isEmpty()) {
            m_stack->setCurrentWidget(m_notFound);
        }
    } else if (m_repair.isEmpty()) {
        m_stack->setCurrentWidget(m_loader);
    }
}

void RepairDetailPage::render() {
    // Every field is set on each call, so a refreshed record fully replaces the old values. Empty
    // strings hide their optional rows rather than leave stale text.
    const QJsonObject& r = m_repair;
    // The shop knows a repair by its tracking id; the record's id stays among the details.
    const QString tracking = text(r, "tracking_id");
    m_title->setText(tracking.isEmpty() ? text(r, "name") : tracking);
    m_repairId->setText(text(r, "name"));
    // repair::owesMoney() decides whether the pay button is offered at all.
    m_pay->setVisible(repair::owesMoney(r));
    const QString status = text(r, "status");
    m_statusBadge->setText(labels::status(status));
    // The badge's colour tone comes from repairs::statusTone() for the raw status, and its text
    // and accessible name from the localised label.
    m_statusBadge->setTone(repairs::statusTone(status));
    m_statusBadge->setAccessibleName(labels::status(status));
    renderStatuses();

    m_customerName->setText(text(r, "customer_name"));
    const QString phone = text(r, "contact_number");
    const QString email = text(r, "email");
    // The mark keeps "+216 20 111 222" in its order in a right-to-left card.
    m_phone->setText(QChar(0x200E) + phone);
    m_phone->setAccessibleName(phone);
    m_phone->setVisible(!phone.isEmpty());
    m_mail->setText(QChar(0x200E) + email);
    m_mail->setAccessibleName(email);
    m_mail->setVisible(!email.isEmpty());

    m_deviceName->setText(text(r, "device"));
    m_brand->setText(text(r, "brand"));
    const QString serial = text(r, "serial_number");
    const QString password = text(r, "device_password");
    m_serial->setText(serial);
    // The serial and password rows hide together with their captions when the value is empty, so
    // no caption is left without a value.
    m_serialLabel->setVisible(!serial.isEmpty());
    m_serial->setVisible(!serial.isEmpty());
    m_password->setText(password);
    m_passwordLabel->setVisible(!password.isEmpty());
    m_password->setVisible(!password.isEmpty());

    renderLists();
    // Amounts go through number(), so totals sent as strings or as numbers both format, and
    // missing ones show as zero.
    m_serviceTotal->setText(money::format(number(r, "total_service_amount")));
    const double charge = number(r, "priority_charge");
    m_priorityCharge->setText(money::format(charge));
    // A zero or negative priority charge hides both its caption and its amount.
    m_priorityLabel->setVisible(charge > 0);
    m_priorityCharge->setVisible(charge > 0);
    m_total->setText(money::format(number(r, "grand_total")));
    m_paid->setText(money::format(number(r, "paid_amount")));

    renderTimeline();
    const QString notes = text(r, "additional_notes");
    m_notes->setText(notes);
    m_notesCard->setVisible(!notes.isEmpty());
}

void RepairDetailPage::renderStatuses() {
    // The current status's button becomes Primary and disabled, so the status the record already
    // has cannot be chosen again. The others are Secondary and enabled unless a save is running. A
    // status outside the vocabulary leaves every button Secondary.
    const QString current = text(m_repair, "status");
    for (QPushButton* b : std::as_const(m_statusButtons)) {
        const bool isCurrent = b->property("status").toString() == current;
        ui::setButtonKind(b, isCurrent ? ui::ButtonKind::Primary : ui::ButtonKind::Secondary);
        b->setEnabled(!isCurrent && !m_savingStatus);
    }
}

void RepairDetailPage::renderLists() {
    const QJsonObject& r = m_repair;
    // The three lists (inspection, services and parts, marketplace orders) are cleared and rebuilt
    // from scratch each time, so rows never pile up across refreshes.
    const QJsonArray inspection = r.value(QStringLiteral("device_inspection")).toArray();
    clear(m_inspectionRows);
    // The items grouped by the device they were checked on, in the repair's device order and,
    // within a device, in the checklist's order; items of no known device come last.
    QList<std::pair<QString, QList<QJsonObject>>> groups;
    for (const QJsonValue& value : r.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject device = value.toObject();
        groups.append({text(device, "name"), {}});
    }
    QList<QJsonObject> unplaced;
    for (const QJsonValue& value : inspection) {
        const QJsonObject item = value.toObject();
        const QString device = text(item, "repair_device_id");
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&device](const auto& g) { return g.first == device; });
        (device.isEmpty() || group == groups.end() ? unplaced : group->second).append(item);
    }
    groups.append({QString(), unplaced});
    // Headings appear only when more than one group has items. With two devices each holding
    // items, both get headings; with all items on one device, no heading is shown.
    const qsizetype shownGroups = std::count_if(groups.cbegin(), groups.cend(),
                                                [](const auto& g) { return !g.second.isEmpty(); });
    const QJsonArray devices = r.value(QStringLiteral("devices")).toArray();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<QJsonObject>& items = groups.at(g).second;
        if (items.isEmpty()) {
            continue;
        }
        // The test g < devices.size() excludes the trailing unplaced group, so it never gets a
        // heading.
        if (shownGroups > 1 && g < devices.size()) {
            const QJsonObject device = devices.at(g).toObject();
            auto* heading = label(m_inspectionCard, "inspectionDevice", ui::TextRole::Strong);
            // trimmed() removes the stray space left when brand or model is missing; an empty
            // brand with model "X" gives "X", not " X".
            heading->setText(QStringList{text(device, "brand"), text(device, "device_name")}
                                 .join(QLatin1Char(' '))
                                 .trimmed());
            if (g > 0) {
                m_inspectionRows->addSpacing(8);
            }
            m_inspectionRows->addWidget(heading, 0, Qt::AlignLeading);
        }
        for (const QJsonObject& item : items) {
            m_inspectionRows->addWidget(inspectionRow(m_inspectionCard, item));
        }
    }
    // The card depends only on the inspection list, so a record with devices but no checked items
    // shows no checklist.
    m_inspectionCard->setVisible(!inspection.isEmpty());

    clear(m_serviceRows);
    // Defects come first, then products. A defect's title falls back from defect_title to defect.
    for (const QJsonValue& value : r.value(QStringLiteral("defects")).toArray()) {
        const QJsonObject defect = value.toObject();
        QString title = text(defect, "defect_title");
        if (title.isEmpty()) {
            title = text(defect, "defect");
        }
        m_serviceRows->addWidget(amountRow(m_servicesCard, title, {},
                                           money::format(number(defect, "selling_price")),
                                           "defectRow"));
    }
    for (const QJsonValue& value : r.value(QStringLiteral("products")).toArray()) {
        const QJsonObject product = value.toObject();
        m_serviceRows->addWidget(amountRow(
            m_servicesCard, text(product, "item_name"),
            i18n().t(
                QStringLiteral("repairScreen.partLine"),
                {{QStringLiteral("qty"), QString::number(qint64(number(product, "quantity")))}}),
            money::format(number(product, "amount")), "productRow"));
    }

    clear(m_orderRows);
    const QJsonArray orders = r.value(QStringLiteral("marketplace_orders")).toArray();
    for (const QJsonValue& value : orders) {
        const QJsonObject order = value.toObject();
        const QString status = text(order, "status");
        auto* row = new QWidget(m_ordersBlock);
        row->setObjectName(QStringLiteral("marketplaceOrderRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* mark = new repair::StatusMark(repair::StatusMark::forSourcing(status), row);
        mark->setAccessibleName(pages::sourcing::statusText(status));
        layout->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = label(row, "orderName", ui::TextRole::Strong);
        name->setText(text(order, "item_name"));
        name->setWordWrap(true);
        texts->addWidget(name, 0, Qt::AlignLeading);
        auto* statusLine = label(row, "orderStatus", ui::TextRole::Muted);
        statusLine->setText(pages::sourcing::statusText(status));
        texts->addWidget(statusLine, 0, Qt::AlignLeading);
        // Statuses are compared as exact English strings. Any order that is neither Received nor
        // Cancelled, including one with an empty status, gets the awaiting-receipt line.
        if (status != QLatin1String("Received") && status != QLatin1String("Cancelled")) {
            auto* waiting = label(row, "orderWaiting", ui::TextRole::Muted);
            waiting->setText(i18n().t(QStringLiteral("repairScreen.awaitingReceipt")));
            texts->addWidget(waiting, 0, Qt::AlignLeading);
        }
        layout->addLayout(texts, 1);
        auto* price = label(row, "orderPrice", ui::TextRole::Amount);
        price->setText(money::format(number(order, "selling_price")));
        layout->addWidget(price, 0, Qt::AlignTrailing | Qt::AlignTop);
        m_orderRows->addWidget(row);
    }
    // The block holding the title is hidden when there are no orders, so no empty "open orders"
    // heading shows.
    m_ordersBlock->setVisible(!orders.isEmpty());
    // Rows fill their column so long titles wrap: their text must start at the column's start
    // even when it reads left to right inside a right-to-left screen.
    alignLabelsToStart(m_inspectionCard);
    alignLabelsToStart(m_servicesCard);
}

void RepairDetailPage::renderTimeline() {
    // The booking date is always shown, with a not-available text when it formats to nothing.
    // Expected and actual completion rows are hidden based on their raw fields being empty.
    const QJsonObject& r = m_repair;
    const QString booked = repair::dateTimeText(text(r, "booking_date"));
    m_booking->setText(booked.isEmpty() ? i18n().t(QStringLiteral("repairDetail.notAvailable"))
                                        : booked);
    const QString expected = text(r, "estimated_completion");
    m_expected->setText(repair::dateTimeText(expected));
    m_expectedLabel->setVisible(!expected.isEmpty());
    m_expected->setVisible(!expected.isEmpty());
    const QString completed = text(r, "completed_at");
    m_actual->setText(repair::dateTimeText(completed));
    m_actualLabel->setVisible(!completed.isEmpty());
    m_actual->setVisible(!completed.isEmpty());
}

void RepairDetailPage::changeStatus(const QString& status) {
    // Ignored while a save is running or before a record with a name has loaded. All buttons are
    // disabled at once, before the request starts, so a second click cannot send another write.
    const QString id = text(m_repair, "name");
    if (m_savingStatus || id.isEmpty()) {
        return;
    }
    m_savingStatus = true;
    for (QPushButton* b : std::as_const(m_statusButtons)) {
        b->setEnabled(false);
    }
    whenFinished(
        this, hooks::useUpdateRepairStatus(m_services, id, status),
        [this, status](const QJsonObject& saved) {
            m_savingStatus = false;
            renderStatuses();
            // The customer usually hears of these: offer the notice at once.
            if (notices::noticeKindForStatus(status) && !saved.isEmpty()) {
                noticeModal()->openFor(saved, notices::noticeKindForStatus(status));
            }
        },
        [this](const QString& message) {
            // A failed write is only logged. The flag is cleared and the buttons re-enabled, so
            // the user can try again.
            qWarning().noquote() << "Error updating status:" << message;
            m_savingStatus = false;
            renderStatuses();
        });
}

void RepairDetailPage::renderNotices() {
    // Rows are cleared first, so nothing stale remains. No rows are built until the notices
    // observer exists and has data.
    clear(m_noticeRows);
    if (m_notices == nullptr || !m_notices->hasData()) {
        return;
    }
    const I18n& tr = i18n();
    for (const QJsonValue& value : m_notices->data<QJsonArray>()) {
        const QJsonObject notice = value.toObject();
        const QString channel = text(notice, "channel");
        // "whatsapp" shows the service's name as is and "sms" its translated label. Any other
        // value, including an empty one, is shown as e-mail.
        const QString channelName =
            channel == QLatin1String("whatsapp") ? QStringLiteral("WhatsApp")
            : channel == QLatin1String("sms")    ? tr.t(QStringLiteral("notices.sms"))
                                                 : tr.t(QStringLiteral("notices.email"));
        const QString when = repair::dateTimeText(text(notice, "created_at"));
        const QString user = text(notice, "user_name");
        auto* row = new QWidget(m_timelineCard);
        row->setObjectName(QStringLiteral("noticeRow"));
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* title = label(row, "noticeChannel", ui::TextRole::Muted);
        title->setText(tr.t(QStringLiteral("notices.timelineEntry"),
                            {{QStringLiteral("channel"), channelName}}));
        auto* detail = label(row, "noticeDetail");
        // The date alone when no user is recorded; otherwise the translated "by" line with both
        // date and user filled in.
        detail->setText(user.isEmpty() ? when
                                       : tr.t(QStringLiteral("notices.timelineBy"),
                                              {{QStringLiteral("date"), when},
                                               {QStringLiteral("user"), user}}));
        layout->addWidget(title, 0, Qt::AlignLeading);
        layout->addWidget(detail, 0, Qt::AlignLeading);
        m_noticeRows->addWidget(row);
    }
}

repair::RepairNoticeModal* RepairDetailPage::noticeModal() {
    // Created on first use and reused both by the notify button and after a status change.
    if (m_noticeModal == nullptr) {
        m_noticeModal = new repair::RepairNoticeModal(m_services, this);
    }
    return m_noticeModal;
}

void RepairDetailPage::openNotice() {
    // Does nothing before a record has loaded.
    if (!m_repair.isEmpty()) {
        noticeModal()->openFor(m_repair);
    }
}

void RepairDetailPage::printLabel() {
    if (m_repair.isEmpty()) {
        return;
    }
    // The label size comes from settings when there are any, otherwise the first of labelSizes().
    // The label is laid out in the current language's direction and printed with the top-level
    // window as parent.
    const notices::LabelSize size = m_services.settings != nullptr
                                        ? notices::labelSize(*m_services.settings)
                                        : notices::labelSizes().first();
    print::printReceipt(
        repair::deviceLabel(repair::deviceLabelData(m_repair), size, i18n().layoutDirection()),
        window());
}

void RepairDetailPage::openPicker(int kind) {
    // Passes the record's name, which is empty before a record has loaded, and casts the int back
    // to the picker's kind.
    itemPicker()->openFor(text(m_repair, "name"), repair::AddPosItemModal::Kind(kind));
}

void RepairDetailPage::openSourcing() {
    sourcingModal()->openFor(text(m_repair, "name"));
}

void RepairDetailPage::openTicket() {
    if (m_repair.isEmpty()) {
        return;
    }
    // The ticket modal is made with the first record. Later openings call setRepair() so it always
    // shows the current m_repair.
    if (m_ticket == nullptr) {
        m_ticket = new repair::RepairTicketModal(m_repair, this);
    } else {
        m_ticket->setRepair(m_repair);
    }
    m_ticket->open();
}

void RepairDetailPage::changeEvent(QEvent* event) {
    // A language change re-sets every translated text. A direction change redraws the back chevron
    // for the new side and rebuilds the lists so their labels realign to the new start edge.
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        m_back->setIcon(ui::symbols::icon(ui::symbols::Symbol::ChevronStart, ui::theme::Text, 20,
                                          layoutDirection()));
        if (!m_repair.isEmpty()) {
            renderLists();
        }
    }
    // The base class still gets every event after this page has handled it.
    QWidget::changeEvent(event);
}

void RepairDetailPage::retranslateUi() {
    // Sets the texts that depend only on the language. render() then reformats the record-driven
    // text (status labels, amounts, dates), and renderNotices() rebuilds the notice rows. From the
    // constructor there is no record or notices observer yet, so both of those steps do nothing.
    const I18n& tr = i18n();
    m_notFound->setText(tr.t(QStringLiteral("repairDetail.notFound")));
    m_back->setToolTip(tr.t(QStringLiteral("common.back")));
    m_back->setAccessibleName(m_back->toolTip());
    m_back->setIcon(ui::symbols::icon(ui::symbols::Symbol::ChevronStart, ui::theme::Text, 20,
                                      layoutDirection()));
    m_print->setToolTip(tr.t(QStringLiteral("repairs.printTicket")));
    m_print->setAccessibleName(m_print->toolTip());
    m_printLabel->setToolTip(tr.t(QStringLiteral("deviceLabel.print")));
    m_printLabel->setAccessibleName(m_printLabel->toolTip());
    setButtonText(m_notify, tr.t(QStringLiteral("notices.notify")));
    m_statusCard->setTitle(tr.t(QStringLiteral("repairDetail.updateStatus")));
    m_customerCaption->setText(tr.t(QStringLiteral("repairDetail.customer")));
    m_serialLabel->setText(tr.t(QStringLiteral("repairDetail.serial")));
    m_passwordLabel->setText(tr.t(QStringLiteral("repairDetail.password")));
    m_inspectionCard->setTitle(tr.t(QStringLiteral("repairDetail.inspection")));
    m_serviceTotalLabel->setText(tr.t(QStringLiteral("repairDetail.serviceTotal")));
    m_priorityLabel->setText(tr.t(QStringLiteral("repairDetail.priorityCharge")));
    m_totalLabel->setText(tr.t(QStringLiteral("repairDetail.total")));
    m_paymentCard->setTitle(tr.t(QStringLiteral("repairDetail.payment")));
    m_paidLabel->setText(tr.t(QStringLiteral("repairs.paidAmount")));
    m_timelineCard->setTitle(tr.t(QStringLiteral("repairDetail.timeline")));
    m_bookingLabel->setText(tr.t(QStringLiteral("repairs.bookingDate")));
    m_expectedLabel->setText(tr.t(QStringLiteral("repairs.expectedCompletion")));
    m_actualLabel->setText(tr.t(QStringLiteral("repairs.actualCompletion")));
    m_repairIdLabel->setText(tr.t(QStringLiteral("repairDetail.repairId")));
    m_notesCard->setTitle(tr.t(QStringLiteral("repairDetail.notes")));
    m_notesLabel->setText(tr.t(QStringLiteral("repairDetail.customerNotes")));
    if (!m_repair.isEmpty()) {
        render();
    }
    renderNotices();
}

} // namespace kelvaro::pages
