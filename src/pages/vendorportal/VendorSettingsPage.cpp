/*
 * Builds a page that shows one of three stacked widgets: a sign-in prompt, a loader, or a
 * scrollable form with the vendor's company name, description, WhatsApp number and address.
 * Changes on the AuthStore reach applyToken, which hands the stack, the prompt and a load callback
 * to TokenChange::followScreen. load asks the API for the profile, fills the four fields and
 * enables Save only when the read succeeded; save sends the fields as typed. A generation counter
 * makes answers from a superseded load do nothing.
 */
#include "pages/vendorportal/VendorSettingsPage.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Card.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "store/AuthStore.h"
#include "store/Notices.h"

#include <QEvent>
#include <QFormLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

// Delegates to the context constructor, so both ways of building the page share one setup.
VendorSettingsPage::VendorSettingsPage(const Services& services, QWidget* parent)
    : VendorSettingsPage(MarketplaceContext::fromServices(services), parent) {}

VendorSettingsPage::VendorSettingsPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("vendorSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    auto* prompt = new SignInPrompt(m_stack);
    // The prompt's configure request sends the user to the profile tab of the settings screen.
    connect(prompt, &SignInPrompt::configureRequested, this,
            [this] { m_context.navigate(QStringLiteral("/settings?tab=profile")); });
    m_prompt = prompt;
    m_stack->addWidget(m_prompt);
    m_loader = new ui::PageLoader(m_stack);
    m_loader->setObjectName(QStringLiteral("vendorSettingsLoader"));
    m_stack->addWidget(m_loader);

    auto* scroll = new QScrollArea(m_stack);
    // A resizable scroll area stretches the form page to the viewport width and scrolls it when
    // the window is short.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = scroll;
    m_stack->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* header = new ui::PageHeader(page);
    header->setTitle(i18n().t(QStringLiteral("vendorScreen.settingsTitle")));
    column->addWidget(header);
    auto* card = new ui::Card(page);
    card->setMaximumWidth(720);
    auto* form = new QFormLayout;
    // WrapAllRows puts each label above its field instead of beside it.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(10);
    // Makes a line edit in the card, uses the visible label as its accessible name and adds it as
    // a form row.
    const auto field = [&](const QString& label, const char* name) {
        auto* edit = new QLineEdit(card);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    m_company = field(i18n().t(QStringLiteral("marketSettings.company")), "companyNameInput");
    m_description = new QPlainTextEdit(card);
    m_description->setObjectName(QStringLiteral("descriptionInput"));
    m_description->setAccessibleName(i18n().t(QStringLiteral("marketSettings.description")));
    // Tab moves focus to the next field instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    // Five text lines plus 16 px of padding; with a line spacing of 18 px the box is 106 px high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 5 + 16);
    form->addRow(i18n().t(QStringLiteral("marketSettings.description")), m_description);
    m_whatsapp = field(i18n().t(QStringLiteral("vendorScreen.whatsapp")), "whatsappInput");
    m_address = field(i18n().t(QStringLiteral("vendorScreen.address")), "addressInput");
    card->body()->addLayout(form);
    m_save = new QPushButton(i18n().t(QStringLiteral("common.save")), card);
    m_save->setObjectName(QStringLiteral("saveVendorSettings"));
    m_save->setAccessibleName(m_save->text());
    ui::setButtonKind(m_save, ui::ButtonKind::Primary);
    card->body()->addWidget(m_save, 0, Qt::AlignTrailing);
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(page);
    connect(m_save, &QPushButton::clicked, this, &VendorSettingsPage::save);

    // With no AuthStore the page never follows token changes and only the call below decides what
    // it shows.
    if (m_context.auth != nullptr) {
        connect(m_context.auth, &AuthStore::changed, this, &VendorSettingsPage::applyToken);
    }
    // Called once at construction so the page reflects the token it starts with.
    applyToken();
    alignLabelsToStart(this);
}

void VendorSettingsPage::applyToken() {
    m_token.followScreen(m_context, m_generation, m_loading, m_stack, m_prompt, [this] { load(); });
}

void VendorSettingsPage::load() {
    if (m_context.api == nullptr) {
        return;
    }
    // Each load takes a new number; the callbacks below compare it with m_generation, so only the
    // latest request fills the form.
    const quint64 generation = ++m_generation;
    m_loading = true;
    // Saving a form the profile never filled would blank it on the server.
    m_loaded = false;
    m_save->setEnabled(false);
    m_stack->setCurrentWidget(m_loader);
    // Used for both outcomes: a failed read passes an empty object and false, which blanks the
    // fields and leaves Save disabled.
    const auto fill = [this](const QJsonObject& vendor, bool read) {
        m_loading = false;
        m_loaded = read;
        m_save->setEnabled(read);
        m_company->setText(vendor.value(QStringLiteral("companyName")).toString());
        m_description->setPlainText(vendor.value(QStringLiteral("description")).toString());
        m_whatsapp->setText(vendor.value(QStringLiteral("whatsappNumber")).toString());
        m_address->setText(vendor.value(QStringLiteral("address")).toString());
        // If the token went away while the request was out, the form is filled but not revealed.
        if (m_context.hasToken()) {
            m_stack->setCurrentWidget(m_content);
        }
        // Emitted on success and on failure alike.
        emit loaded();
    };
    whenAnswered(
        this, m_context.api->getProfile(),
        [this, generation, fill](const QJsonValue& answer) {
            if (generation == m_generation) {
                // A missing "vendor" object becomes an empty one: the fields end up blank, yet the
                // form still counts as read and can be saved.
                fill(answer.toObject().value(QStringLiteral("vendor")).toObject(), true);
            }
        },
        [this, generation, fill](const api::HttpError& error) {
            if (generation == m_generation) {
                qWarning("Failed to load settings: %s", qPrintable(error.message()));
                fill({}, false);
            }
        });
}

void VendorSettingsPage::save() {
    // Refuses while a save is in flight, before a successful read, or with no API.
    if (m_saving || !m_loaded || m_context.api == nullptr) {
        return;
    }
    m_saving = true;
    ui::setBusy(m_save, true);
    // All four fields are sent as they stand; empty strings are allowed and sent as empty.
    const QJsonObject body{{QStringLiteral("companyName"), m_company->text()},
                           {QStringLiteral("description"), m_description->toPlainText()},
                           {QStringLiteral("whatsappNumber"), m_whatsapp->text()},
                           {QStringLiteral("address"), m_address->text()}};
    whenAnswered(
        this, m_context.api->updateVendorProfile(body),
        [this](const QJsonValue&) {
            m_saving = false;
            ui::setBusy(m_save, false);
            notify::success(i18n().t(QStringLiteral("vendorScreen.settingsSaved")));
            emit saved();
        },
        [this](const api::HttpError& error) {
            m_saving = false;
            ui::setBusy(m_save, false);
            qWarning("Failed to save vendor settings: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("usersScreen.updateError")));
            // saved is emitted on failure too; m_loaded stays true, so the user can retry.
            emit saved();
        });
}

// Labels are aligned again whenever the layout direction flips.
void VendorSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

} // namespace kelvaro::pages
