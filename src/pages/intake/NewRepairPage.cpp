/*
 * Assembles the four-step intake wizard: a header with back button and title, four progress
 * badges, a stack of scrolling step pages and a footer with the running total and the Next button.
 * The entries themselves live in the RepairStore, while the page only tracks the current step and
 * whether a creation is in flight. updateFrame redraws the badges, total and Next button after
 * every step change, store change, language change and creation status change. create() runs the
 * asynchronous creation, resets the store, returns to step one and shows the ticket modal, whose
 * closing navigates to the repair list.
 */
#include "pages/intake/NewRepairPage.h"

#include "components/ui/Badge.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/useRepairIntake.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "notices/NoticeSettings.h"
#include "pages/intake/CustomerStep.h"
#include "pages/intake/DeviceStep.h"
#include "pages/intake/InspectionStep.h"
#include "pages/intake/IntakeTexts.h"
#include "pages/intake/IntakeTicketModal.h"
#include "pages/intake/ServicesStep.h"
#include "store/Notices.h"
#include "store/RepairStore.h"
#include "store/Router.h"
#include "store/ShopSettings.h"
#include "utils/Futures.h"
#include "utils/SettingsStore.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// widgetResizable makes the step follow the viewport's width, so long steps scroll vertically
// instead of overflowing.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

NewRepairPage::NewRepairPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_context(services) {
    setObjectName(QStringLiteral("newRepairPage"));
    // Every method dereferences repairStore without checking it, so it must be non-null.
    Q_ASSERT(services.repairStore != nullptr);
    RepairStore& store = *services.repairStore;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 0);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setFocusPolicy(Qt::StrongFocus);
    m_back->setIconSize(QSize(20, 20));
    header->addWidget(m_back);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("newRepairTitle"));
    m_title->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_title, ui::TextRole::PageTitle);
    header->addWidget(m_title, 1);
    layout->addLayout(header);

    auto* progress = new QHBoxLayout;
    progress->setSpacing(8);
    // One badge per Step value, in the same order as the step title keys in updateFrame.
    for (int i = 0; i < 4; ++i) {
        auto* badge = new ui::Badge(this);
        badge->setObjectName(QStringLiteral("stepBadge%1").arg(i + 1));
        progress->addWidget(badge);
        m_progress.append(badge);
    }
    progress->addStretch(1);
    layout->addLayout(progress);

    m_stack = new QStackedWidget(this);
    m_customer = new intake::CustomerStep(services, store);
    m_device = new intake::DeviceStep(services, store);
    m_inspection = new intake::InspectionStep(services, store);
    m_services = new intake::ServicesStep(services, store);
    // The order of adding gives stack indices 0 to 3, matching the Step values that goTo passes to
    // setCurrentIndex.
    for (QWidget* step : {static_cast<QWidget*>(m_customer), static_cast<QWidget*>(m_device),
                          static_cast<QWidget*>(m_inspection), static_cast<QWidget*>(m_services)}) {
        m_stack->addWidget(scrolling(step, m_stack));
    }
    layout->addWidget(m_stack, 1);

    // The footer stays in view under the scrolling step.
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("newRepairFooter"));
    footer->setFrameShape(QFrame::NoFrame);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 12, 0, 16);
    m_totalLabel = new QLabel(footer);
    m_totalLabel->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_totalLabel, ui::TextRole::Muted);
    m_total = new QLabel(footer);
    m_total->setObjectName(QStringLiteral("footerTotal"));
    m_total->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_total, ui::TextRole::Amount);
    footerLayout->addWidget(m_totalLabel);
    footerLayout->addWidget(m_total);
    footerLayout->addStretch(1);
    m_next = new QPushButton(footer);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setMinimumWidth(140);
    ui::setButtonKind(m_next, ui::ButtonKind::Primary);
    footerLayout->addWidget(m_next);
    layout->addWidget(footer);

    m_ticket = new intake::IntakeTicketModal(this);

    connect(m_back, &QToolButton::clicked, this, &NewRepairPage::back);
    connect(m_next, &QPushButton::clicked, this, &NewRepairPage::next);
    // The inspection step can send the user back to add another device.
    connect(m_inspection, &intake::InspectionStep::addDeviceRequested, this,
            [this] { goTo(Device); });
    // Any change to the entries refreshes the total and whether Next is enabled.
    connect(&store, &RepairStore::changed, this, &NewRepairPage::updateFrame);
    connect(m_ticket, &ui::Modal::closed, this, &NewRepairPage::closeTicket);

    retranslateUi();
    goTo(Customer);
    // The entries became a repair while no screen showed them: its ticket comes first.
    if (store.state().createdRepairId) {
        // Queued so creation starts after construction has returned. With a created id already in
        // the store, create() skips input validation.
        QMetaObject::invokeMethod(this, &NewRepairPage::create, Qt::QueuedConnection);
    }
}

void NewRepairPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // The chevron is redrawn so it points toward the start side in either reading direction.
        m_back->setIcon(ui::symbols::icon(ui::symbols::Symbol::ChevronStart, ui::theme::Text, 20,
                                          layoutDirection()));
    }
    QWidget::changeEvent(event);
}

void NewRepairPage::retranslateUi() {
    const I18n& tr = i18n();
    m_title->setText(tr.t(QStringLiteral("newRepair.title")));
    m_back->setToolTip(tr.t(QStringLiteral("common.back")));
    m_back->setAccessibleName(m_back->toolTip());
    m_back->setIcon(ui::symbols::icon(ui::symbols::Symbol::ChevronStart, ui::theme::Text, 20,
                                      layoutDirection()));
    updateFrame();
}

bool NewRepairPage::canContinue() const {
    const RepairStore& store = *m_context.repairStore;
    switch (m_step) {
    case Customer:
        return intake::CustomerStep::isDone(store);
    case Device:
        return intake::DeviceStep::isDone(store);
    case Inspection:
        // The inspection is optional, so it never blocks moving on.
        return true;
    case ServicesAndProducts:
        // On the last step the button creates the repair, and it stays disabled while a creation
        // is running.
        return !m_creating;
    }
    // Reached only for a value outside the enum.
    return false;
}

void NewRepairPage::goTo(Step step) {
    RepairStore& store = *m_context.repairStore;
    // The inspection and the services work on complete devices.
    if ((step == Inspection || step == ServicesAndProducts) &&
        !store.getCurrentDevice().isComplete()) {
        // Picks the first complete device, e.g. if the current device at index 2 is incomplete and
        // index 0 is complete, index 0 becomes current. If no device is complete, the current
        // device is left unchanged.
        const QList<DeviceEntry>& devices = store.state().devices;
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (devices.at(i).isComplete()) {
                store.setCurrentDevice(int(i));
                break;
            }
        }
    }
    m_step = step;
    m_stack->setCurrentIndex(int(step));
    updateFrame();
}

void NewRepairPage::back() {
    // From the first step, Back leaves the page through the router, with "/repairs" as its
    // fallback. Without a router nothing happens.
    if (m_step == Customer) {
        if (m_context.router != nullptr) {
            m_context.router->back(QStringLiteral("/repairs"));
        }
        return;
    }
    // Never goes below Customer, because that step returned above.
    goTo(Step(int(m_step) - 1));
}

void NewRepairPage::next() {
    if (!canContinue()) {
        return;
    }
    // On the last step Next creates the repair instead of advancing.
    if (m_step == ServicesAndProducts) {
        create();
        return;
    }
    goTo(Step(int(m_step) + 1));
}

void NewRepairPage::create() {
    // Guards against a second creation while the first is still pending.
    if (m_creating) {
        return;
    }
    const bool created = m_context.repairStore->state().createdRepairId.has_value();
    // Input from the services step is checked only when the store holds no created repair id. Any
    // error is shown as a notice and nothing is created.
    if (const QString error = created ? QString() : m_services->inputError(); !error.isEmpty()) {
        notify::error(error);
        return;
    }
    // Setting this before the request disables Next through canContinue and shows the busy state.
    m_creating = true;
    updateFrame();
    whenFinished(
        this, hooks::useCreateIntakeRepair(m_context),
        [this](const hooks::RepairTicketData& ticket) {
            m_creating = false;
            updateFrame();
            // Without settings, the default website is used and the ticket is shown without chat
            // link or label size, falling back to showTicket's defaults.
            const QString website = m_context.settings != nullptr ? shopWebsite(*m_context.settings)
                                                                  : defaultShopWebsite();
            // The repair is stored and its ticket frozen: the wizard starts afresh behind the
            // ticket, so "Create Repair" is not there to be pressed a second time.
            m_context.repairStore->reset();
            goTo(Customer);
            if (m_context.settings != nullptr) {
                m_ticket->showTicket(
                    ticket, website,
                    notices::shopWhatsAppChat(*m_context.settings, ticket.tracking_id),
                    notices::labelSize(*m_context.settings));
            } else {
                m_ticket->showTicket(ticket, website);
            }
        },
        [this](const QString& error) {
            // On failure the error is logged and the button becomes usable again.
            qWarning("Repair creation failed: %s", qPrintable(error));
            m_creating = false; // the notice is already shown; the entries stay
            updateFrame();
        });
}

void NewRepairPage::closeTicket() {
    // Closing the ticket opens the repair list. Without a router the page stays where it is.
    if (m_context.router != nullptr) {
        m_context.router->navigate(QStringLiteral("/repairs"));
    }
}

void NewRepairPage::updateFrame() {
    const I18n& tr = i18n();
    const RepairStore& store = *m_context.repairStore;
    const QStringList keys{
        QStringLiteral("newRepair.steps.customer"), QStringLiteral("newRepair.steps.device"),
        QStringLiteral("newRepair.steps.inspection"), QStringLiteral("newRepair.steps.services")};
    for (int i = 0; i < m_progress.size(); ++i) {
        ui::Badge* badge = m_progress.at(i);
        // Steps before the current one count as done. On Inspection (index 2), badges 1 and 2 show
        // a check mark in the success tone, badge 3 is accent, and badge 4 stays neutral with its
        // number.
        const bool done = i < int(m_step);
        badge->setText((done ? QStringLiteral("✓") : QString::number(i + 1)) +
                       QStringLiteral("  ") + tr.t(keys.at(i)));
        badge->setTone(i == int(m_step) ? ui::Tone::Accent
                                        : (done ? ui::Tone::Success : ui::Tone::Neutral));
        badge->setAccessibleName(badge->text());
    }
    m_totalLabel->setText(tr.t(QStringLiteral("common.total")));
    QString total = money::format(store.getTotalAmount(), money::Currency::Interface);
    // A priority charge is shown before the total as "(+10 <priority charge text>)". The charge is
    // printed as a plain number, not as formatted money.
    if (store.state().priorityCharge > 0) {
        total = QStringLiteral("(+") + QString::number(store.state().priorityCharge) +
                QLatin1Char(' ') + tr.t(QStringLiteral("newRepair.services.priorityCharge")) +
                QStringLiteral(")  ") + total;
    }
    m_total->setText(total);
    m_total->setAccessibleName(m_totalLabel->text() + QStringLiteral(": ") + total);
    if (m_step == ServicesAndProducts) {
        m_next->setText(m_creating ? tr.t(QStringLiteral("newRepair.creating"))
                                   : tr.t(QStringLiteral("newRepair.createRepair")));
    } else {
        m_next->setText(tr.t(QStringLiteral("common.next")));
    }
    m_next->setAccessibleName(m_next->text());
    // The busy look and the enabled state both follow m_creating, the latter through canContinue.
    ui::setBusy(m_next, m_creating);
    m_next->setEnabled(canContinue());
}

} // namespace kelvaro::pages
