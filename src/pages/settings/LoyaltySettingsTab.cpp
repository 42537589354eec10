/*
 * Builds a loyalty settings tab that shows a loader until the shared LoyaltyState has finished
 * loading, then a switch for the programme and a card listing the plans with an inline creation
 * form. The loyalty data lives only in m_state: toggling, creating, making a plan default and
 * deleting each call a state method through whenFinished and leave the widgets alone, apart from
 * the form reset after a save. The visible data is redrawn only by rebuild, which runs once at
 * construction and then on every changed signal, tearing down and recreating all plan rows each
 * time.
 */
#include "pages/settings/LoyaltySettingsTab.h"

#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Style.h"
#include "hooks/useLoyalty.h"
#include "i18n/I18n.h"
#include "pages/settings/SettingsSupport.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages {

using settings::label;

namespace {

// Ten significant digits in 'g' form drop trailing zeros, so 1.0 gives "1", 2.5 gives "2.5" and
// 0.0125 stays "0.0125".
QString rate(double value) {
    // As typed: no trailing zeros ("1", "0.01").
    return QString::number(value, 'g', 10);
}

} // namespace

LoyaltySettingsTab::LoyaltySettingsTab(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_state(new hooks::LoyaltyState(services, this)) {
    setObjectName(QStringLiteral("loyaltyTab"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);
    // The loader must be page 0 and the content page 1, because rebuild picks index 0 while
    // loading and 1 otherwise; the order of these addWidget calls matters.
    m_stack->addWidget(new ui::PageLoader(m_stack));

    auto* content = new QWidget(m_stack);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* switchCard = new ui::Card(content);
    switchCard->setObjectName(QStringLiteral("loyaltySwitchCard"));
    m_enabled = new QCheckBox(i18n().t(QStringLiteral("loyaltySettings.enable")), switchCard);
    m_enabled->setObjectName(QStringLiteral("loyaltySwitch"));
    switchCard->body()->addWidget(m_enabled);
    auto* switchLine = label(i18n().t(QStringLiteral("loyaltySettings.enableLine")), switchCard);
    ui::setTextRole(switchLine, ui::TextRole::Muted);
    switchCard->body()->addWidget(switchLine);
    // Listening to clicked rather than toggled means the setChecked call in rebuild never sends a
    // request; the box is otherwise set only from m_state->enabled() when rebuild runs.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        whenFinished(
            this, m_state->toggleLoyalty(on), [] {}, [](const QString&) {});
    });
    column->addWidget(switchCard);

    auto* plansCard = new ui::Card(i18n().t(QStringLiteral("loyaltySettings.plans")), content);
    plansCard->setObjectName(QStringLiteral("plansCard"));
    m_newPlan = new QPushButton(i18n().t(QStringLiteral("loyaltySettings.newPlan")), plansCard);
    m_newPlan->setObjectName(QStringLiteral("newPlanButton"));
    ui::setButtonKind(m_newPlan, ui::ButtonKind::Primary);
    // showForm(true) also hides this button, so the form cannot be opened twice.
    connect(m_newPlan, &QPushButton::clicked, this, [this] { showForm(true); });
    plansCard->body()->addWidget(m_newPlan, 0, Qt::AlignTrailing);

    m_form = new ui::Card(i18n().t(QStringLiteral("loyaltySettings.newPlan")), plansCard);
    m_form->setObjectName(QStringLiteral("planForm"));
    auto* form = new QFormLayout;
    m_name = new QLineEdit(m_form);
    m_name->setObjectName(QStringLiteral("planNameInput"));
    m_name->setAccessibleName(i18n().t(QStringLiteral("loyaltySettings.planName")));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("loyaltySettings.planNameHint")));
    // The earn rate takes one decimal and the redeem rate three, both within 0 to 1000000; the
    // defaults 1.0 and 0.01 set here are the same values savePlan restores after a successful
    // save, so change both places together.
    m_earn = new QDoubleSpinBox(m_form);
    m_earn->setObjectName(QStringLiteral("earnRateInput"));
    m_earn->setAccessibleName(i18n().t(QStringLiteral("loyaltySettings.pointsPerTnd")));
    m_earn->setDecimals(1);
    m_earn->setSingleStep(0.1);
    m_earn->setRange(0, 1000000);
    m_earn->setValue(1.0);
    m_redeem = new QDoubleSpinBox(m_form);
    m_redeem->setObjectName(QStringLiteral("redeemRateInput"));
    m_redeem->setAccessibleName(i18n().t(QStringLiteral("loyaltySettings.pointValue")));
    m_redeem->setDecimals(3);
    m_redeem->setSingleStep(0.001);
    m_redeem->setRange(0, 1000000);
    m_redeem->setValue(0.01);
    m_default = new QCheckBox(i18n().t(QStringLiteral("loyaltySettings.default")), m_form);
    m_default->setObjectName(QStringLiteral("planDefaultCheck"));
    form->addRow(label(i18n().t(QStringLiteral("loyaltySettings.planName")), m_form), m_name);
    form->addRow(label(i18n().t(QStringLiteral("loyaltySettings.pointsPerTnd")), m_form), m_earn);
    form->addRow(label(i18n().t(QStringLiteral("loyaltySettings.pointValue")), m_form), m_redeem);
    // The empty label keeps the default checkbox aligned with the field column.
    form->addRow(QString(), m_default);
    m_form->body()->addLayout(form);
    auto* buttons = new QDialogButtonBox(m_form);
    auto* cancel =
        buttons->addButton(i18n().t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("planCancelButton"));
    m_save =
        buttons->addButton(i18n().t(QStringLiteral("common.save")), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("planSaveButton"));
    ui::setButtonKind(m_save, ui::ButtonKind::Primary);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { showForm(false); });
    connect(buttons, &QDialogButtonBox::accepted, this, &LoyaltySettingsTab::savePlan);
    m_form->body()->addWidget(buttons);
    // The form starts hidden; showForm swaps its visibility with the New plan button.
    m_form->hide();
    plansCard->body()->addWidget(m_form);

    m_planList = new QWidget(plansCard);
    m_plans = new QVBoxLayout(m_planList);
    m_plans->setContentsMargins(0, 0, 0, 0);
    m_plans->setSpacing(8);
    plansCard->body()->addWidget(m_planList);
    column->addWidget(plansCard);
    column->addStretch(1);
    m_stack->addWidget(content);

    // Every state change redraws the whole tab; the direct call below fills it once before any
    // signal arrives.
    connect(m_state, &hooks::LoyaltyState::changed, this, &LoyaltySettingsTab::rebuild);
    rebuild();
}

// The form and the New plan button are always in opposite visibility; focus goes to the name so
// the user can type at once.
void LoyaltySettingsTab::showForm(bool shown) {
    m_form->setVisible(shown);
    m_newPlan->setVisible(!shown);
    if (shown) {
        m_name->setFocus();
    }
}

// Only the name is checked, since the spin boxes cannot hold values outside their ranges; the
// fourth createPlan argument is always the literal true here.
void LoyaltySettingsTab::savePlan() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("loyaltySettings.fillAll")));
        return;
    }
    // The save button stays busy until either callback runs; on failure the typed values are kept
    // so the user can retry.
    ui::setBusy(m_save, true);
    whenFinished(
        this,
        m_state->createPlan(name, m_earn->value(), m_redeem->value(), true, m_default->isChecked()),
        [this](const LoyaltyPlan&) {
            // Success resets every input to the constructor's defaults and closes the form,
            // leaving it ready for the next plan.
            ui::setBusy(m_save, false);
            m_name->clear();
            m_earn->setValue(1.0);
            m_redeem->setValue(0.01);
            m_default->setChecked(false);
            showForm(false);
        },
        [this](const QString&) { ui::setBusy(m_save, false); });
}

void LoyaltySettingsTab::rebuild() {
    // Index 0 is the loader, index 1 the content page.
    m_stack->setCurrentIndex(m_state->loading() ? 0 : 1);
    // setChecked does not emit clicked, so this sync does not call toggleLoyalty again.
    m_enabled->setChecked(m_state->enabled());
    // takeAt(0) is called until it returns null, emptying the layout; deleting each row widget
    // also deletes its labels, badges and buttons with their connections.
    while (QLayoutItem* item = m_plans->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LoyaltyPlan>& plans = m_state->plans();
    // With no plans a single muted label is shown instead of rows, and it is removed by the loop
    // above on the next rebuild.
    if (plans.isEmpty()) {
        auto* none =
            label(i18n().t(QStringLiteral("loyaltySettings.noPlan")), m_planList, "noPlans");
        ui::setTextRole(none, ui::TextRole::Muted);
        m_plans->addWidget(none);
        return;
    }
    for (const LoyaltyPlan& plan : plans) {
        auto* row = new QWidget(m_planList);
        row->setObjectName(QStringLiteral("planRow"));
        row->setProperty("role", QStringLiteral("listRow"));
        auto* line = new QHBoxLayout(row);
        auto* texts = new QVBoxLayout;
        auto* nameRow = new QHBoxLayout;
        auto* name = label(plan.name, row, "planName");
        ui::setTextRole(name, ui::TextRole::Strong);
        nameRow->addWidget(name);
        if (plan.isDefault) {
            nameRow->addWidget(new ui::Badge(i18n().t(QStringLiteral("loyaltySettings.default")),
                                             ui::Tone::Success, row));
        }
        if (!plan.isActive) {
            nameRow->addWidget(new ui::Badge(i18n().t(QStringLiteral("loyaltySettings.inactive")),
                                             ui::Tone::Neutral, row));
        }
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        auto* rates =
            label(i18n().t(QStringLiteral("loyaltySettings.earn")).arg(rate(plan.earnRate)) +
                      QStringLiteral("  ·  ") +
                      i18n().t(QStringLiteral("loyaltySettings.value")).arg(rate(plan.redeemRate)),
                  row, "planRates");
        ui::setTextRole(rates, ui::TextRole::Muted);
        texts->addWidget(rates);
        line->addLayout(texts, 1);
        // The id is copied so the button lambdas hold a value of their own rather than referring
        // to a plan in a list that the next rebuild may replace.
        const QString id = plan.id;
        // A default plan gets no make-default button and its delete button is disabled, so the
        // default plan cannot be removed from this tab.
        if (!plan.isDefault) {
            auto* makeDefault =
                new QPushButton(i18n().t(QStringLiteral("loyaltySettings.makeDefault")), row);
            makeDefault->setObjectName(QStringLiteral("makeDefaultButton"));
            connect(makeDefault, &QPushButton::clicked, this, [this, id] {
                // Only isDefault is set on the changes passed to updatePlan.
                LoyaltyPlanChanges changes;
                changes.isDefault = true;
                whenFinished(
                    this, m_state->updatePlan(id, changes), [](const LoyaltyPlan&) {},
                    [](const QString&) {});
            });
            line->addWidget(makeDefault);
        }
        auto* remove = new QPushButton(i18n().t(QStringLiteral("common.delete")), row);
        remove->setObjectName(QStringLiteral("deletePlanButton"));
        ui::setButtonKind(remove, ui::ButtonKind::Danger);
        remove->setEnabled(!plan.isDefault);
        connect(remove, &QPushButton::clicked, this, [this, id] {
            whenFinished(
                this, m_state->deletePlan(id), [] {}, [](const QString&) {});
        });
        line->addWidget(remove);
        m_plans->addWidget(row);
    }
}

} // namespace kelvaro::pages
