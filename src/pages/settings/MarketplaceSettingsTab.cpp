/*
 * Builds a marketplace account tab with two stacked pages: a sign-in form at index 0 and, once
 * AuthStore holds a marketplace token, a status and profile page at index 1. Signing in goes
 * through loginToMarketplace, stores the token and backend mode in AuthStore, then
 * refreshConnected switches pages and fetches the wallet balance and vendor profile. AuthStore's
 * changed signal drives later updates: a different token re-runs refreshConnected, and every
 * change refills the personal fields from the stored user. Saving the profile sends the personal
 * part first and the vendor part only after that succeeds. A login refused for an inactive account
 * is shown in an alert card built from the error body instead of a notice.
 */
#include "pages/settings/MarketplaceSettingsTab.h"

#include "api/Auth.h"
#include "api/HttpError.h"
#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "pages/settings/SettingsSupport.h"
#include "store/AuthStore.h"
#include "store/Notices.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

using settings::await;
using settings::label;

namespace {

// The server message is compared to this exact text in signIn; any other wording falls through to
// the plain error notice.
const QString kNotActive = QStringLiteral("Account is not active");

// Builds a line edit with the object name, accessible name and placeholder set; the placeholder
// defaults to empty.
QLineEdit* field(QWidget* parent, const char* objectName, const QString& accessibleName,
                 const QString& placeholder = {}) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Missing keys and non-string values such as numbers or null give an empty string, so callers can
// put the result straight into a widget.
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

} // namespace

// A body that is not an object reads as an empty object, so a missing or non-string accountStatus
// counts as SUSPENDED; any other status string gives the pending alert.
MarketplaceSettingsTab::Alert MarketplaceSettingsTab::alertFromErrorBody(const QJsonValue& body) {
    const QJsonObject o = body.toObject();
    const QJsonValue statusValue = o.value(QStringLiteral("accountStatus"));
    const QString status =
        statusValue.isString() ? statusValue.toString() : QStringLiteral("SUSPENDED");
    if (status != QLatin1String("SUSPENDED")) {
        return {i18n().t(QStringLiteral("marketSettings.pending")),
                i18n().t(QStringLiteral("marketSettings.pendingLine"))};
    }
    QString detail = i18n().t(QStringLiteral("marketSettings.suspendedLine"));
    const QJsonValue at = o.value(QStringLiteral("suspendedAt"));
    // The generic suspended line is kept unless suspendedAt is a string that parses as an ISO
    // date-time; then the date is converted to local time and formatted as "d MMMM yyyy".
    if (at.isString()) {
        const QDateTime when = QDateTime::fromString(at.toString(), Qt::ISODateWithMs);
        if (when.isValid()) {
            detail =
                i18n().t(QStringLiteral("marketSettings.suspendedOn"),
                         {{QStringLiteral("date"), labels::date(when.toLocalTime().date(),
                                                                QStringLiteral("d MMMM yyyy"))}});
        }
    }
    return {i18n().t(QStringLiteral("marketSettings.suspended")), detail};
}

// Tries the remembered name first, then the remote full name, and returns the first word after
// trimming, so "  Sam Lee " gives "Sam"; if both are blank, the translated word for user is
// returned.
QString MarketplaceSettingsTab::firstNameOf(const QString& remembered,
                                            const QString& remoteFullName) {
    for (const QString& name : {remembered, remoteFullName}) {
        const QString first = name.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!first.isEmpty()) {
            return first;
        }
    }
    return i18n().t(QStringLiteral("marketSettings.user"));
}

MarketplaceSettingsTab::MarketplaceSettingsTab(AuthStore& auth, api::MarketplaceClient& client,
                                               api::MarketplaceApi& marketplace,
                                               DeviceIdProvider deviceId, Navigate navigate,
                                               QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_client(client)
    , m_api(marketplace)
    , m_deviceId(std::move(deviceId))
    , m_navigate(std::move(navigate)) {
    setObjectName(QStringLiteral("marketplaceTab"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    // Not connected: the sign-in card.
    auto* signedOut = new QWidget(m_stack);
    signedOut->setObjectName(QStringLiteral("signedOut"));
    auto* out = new QVBoxLayout(signedOut);
    out->setContentsMargins(0, 0, 0, 0);
    out->setSpacing(12);
    auto* heading =
        label(i18n().t(QStringLiteral("marketSettings.signInTitle")), signedOut, "signInHeading");
    ui::setTextRole(heading, ui::TextRole::SectionTitle);
    auto* line = label(i18n().t(QStringLiteral("marketSettings.signInLine")), signedOut);
    ui::setTextRole(line, ui::TextRole::Muted);
    out->addWidget(heading);
    out->addWidget(line);

    // The alert card starts hidden and is shown only by showAlert with a value.
    m_alert = new ui::Card(signedOut);
    m_alert->setObjectName(QStringLiteral("accountAlert"));
    m_alert->setProperty("tone", QStringLiteral("danger"));
    m_alertTitle = label({}, m_alert, "accountAlertTitle");
    ui::setTextRole(m_alertTitle, ui::TextRole::Strong);
    m_alertDetail = label({}, m_alert, "accountAlertDetail");
    static_cast<ui::Card*>(m_alert)->body()->addWidget(m_alertTitle);
    static_cast<ui::Card*>(m_alert)->body()->addWidget(m_alertDetail);
    m_alert->hide();
    out->addWidget(m_alert);

    auto* signInCard = new ui::Card(signedOut);
    signInCard->setMaximumWidth(480);
    auto* form = new QFormLayout;
    m_email = field(signInCard, "emailInput", i18n().t(QStringLiteral("marketSettings.email")),
                    QStringLiteral("atelier@exemple.tn"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password =
        field(signInCard, "passwordInput", i18n().t(QStringLiteral("marketSettings.password")),
              QStringLiteral("••••••••"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(label(i18n().t(QStringLiteral("marketSettings.email")), signInCard), m_email);
    form->addRow(label(i18n().t(QStringLiteral("marketSettings.password")), signInCard),
                 m_password);
    signInCard->body()->addLayout(form);
    m_signIn = new QPushButton(i18n().t(QStringLiteral("marketSettings.signIn")), signInCard);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    ui::setButtonKind(m_signIn, ui::ButtonKind::Primary);
    // Being the default button, it reacts to Enter within the sign-in page.
    m_signIn->setDefault(true);
    signInCard->body()->addWidget(m_signIn);
    connect(m_signIn, &QPushButton::clicked, this, &MarketplaceSettingsTab::signIn);
    // Return in either field calls signIn directly, so signIn's own enabled check is what keeps
    // these paths in step with the button.
    connect(m_password, &QLineEdit::returnPressed, this, &MarketplaceSettingsTab::signIn);
    connect(m_email, &QLineEdit::returnPressed, this, &MarketplaceSettingsTab::signIn);
    out->addWidget(signInCard);
    auto* askRow = new QHBoxLayout;
    askRow->addWidget(label(i18n().t(QStringLiteral("marketSettings.noAccount")), signedOut));
    // The request form is not reachable from the program: the link leads nowhere.
    auto* ask = new QToolButton(signedOut);
    ask->setObjectName(QStringLiteral("requestAccountLink"));
    ask->setText(i18n().t(QStringLiteral("marketSettings.apply")));
    ask->setAccessibleName(ask->text());
    ask->setAutoRaise(true);
    askRow->addWidget(ask);
    askRow->addStretch(1);
    out->addLayout(askRow);
    out->addStretch(1);
    m_stack->addWidget(signedOut);

    // Connected: welcome, status card, profile card.
    auto* signedIn = new QWidget(m_stack);
    signedIn->setObjectName(QStringLiteral("signedIn"));
    auto* in = new QVBoxLayout(signedIn);
    in->setContentsMargins(0, 0, 0, 0);
    in->setSpacing(16);
    m_welcome = label({}, signedIn, "welcomeHeading");
    ui::setTextRole(m_welcome, ui::TextRole::SectionTitle);
    m_today = label({}, signedIn, "todayLine");
    ui::setTextRole(m_today, ui::TextRole::Muted);
    in->addWidget(m_welcome);
    in->addWidget(m_today);

    auto* status = new ui::Card(signedIn);
    status->setObjectName(QStringLiteral("statusCard"));
    auto* statusForm = new QFormLayout;
    m_userName = label({}, status, "statusUser");
    ui::setTextRole(m_userName, ui::TextRole::Strong);
    // This text stays until a wallet fetch returns a number or a string, so it remains after a
    // failed fetch.
    m_balance = label(QStringLiteral("0.000 TND"), status, "walletBalance");
    ui::setTextRole(m_balance, ui::TextRole::Amount);
    statusForm->addRow(label(i18n().t(QStringLiteral("marketSettings.user")), status), m_userName);
    statusForm->addRow(label(i18n().t(QStringLiteral("marketSettings.walletBalance")), status),
                       m_balance);
    status->body()->addLayout(statusForm);
    auto* statusActions = new QHBoxLayout;
    auto* recharge = new QPushButton(i18n().t(QStringLiteral("marketSettings.topUp")), status);
    recharge->setObjectName(QStringLiteral("rechargeLink"));
    ui::setButtonKind(recharge, ui::ButtonKind::Ghost);
    // m_navigate may be empty; the navigation buttons then do nothing.
    connect(recharge, &QPushButton::clicked, this, [this] {
        if (m_navigate) {
            m_navigate(QStringLiteral("/wallet"));
        }
    });
    auto* open = new QPushButton(i18n().t(QStringLiteral("marketSettings.open")), status);
    open->setObjectName(QStringLiteral("openMarketplaceButton"));
    ui::setButtonKind(open, ui::ButtonKind::Primary);
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_navigate) {
            m_navigate(QStringLiteral("/marketplace"));
        }
    });
    auto* disconnectButton =
        new QPushButton(i18n().t(QStringLiteral("marketSettings.signOut")), status);
    disconnectButton->setObjectName(QStringLiteral("disconnectButton"));
    disconnectButton->setToolTip(i18n().t(QStringLiteral("marketSettings.signOut")));
    ui::setButtonKind(disconnectButton, ui::ButtonKind::Danger);
    connect(disconnectButton, &QPushButton::clicked, this, &MarketplaceSettingsTab::disconnect);
    statusActions->addWidget(recharge);
    statusActions->addStretch(1);
    statusActions->addWidget(open);
    statusActions->addWidget(disconnectButton);
    status->body()->addLayout(statusActions);
    in->addWidget(status);

    auto* profile = new ui::Card(i18n().t(QStringLiteral("marketSettings.profile")), signedIn);
    profile->setObjectName(QStringLiteral("profileCard"));
    auto* profileLine = label(i18n().t(QStringLiteral("marketSettings.profileLine")), profile);
    ui::setTextRole(profileLine, ui::TextRole::Muted);
    profile->body()->addWidget(profileLine);
    auto* personal = label(i18n().t(QStringLiteral("marketSettings.personal")), profile);
    ui::setTextRole(personal, ui::TextRole::Strong);
    profile->body()->addWidget(personal);
    auto* personalForm = new QFormLayout;
    m_firstName =
        field(profile, "firstNameInput", i18n().t(QStringLiteral("marketSettings.firstName")),
              i18n().t(QStringLiteral("marketSettings.firstNameHint")));
    m_lastName =
        field(profile, "lastNameInput", i18n().t(QStringLiteral("marketSettings.lastName")),
              i18n().t(QStringLiteral("marketSettings.lastNameHint")));
    m_whatsapp =
        field(profile, "whatsappInput", i18n().t(QStringLiteral("marketSettings.whatsapp")),
              QStringLiteral("+216 20 123 456"));
    m_whatsapp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    personalForm->addRow(label(i18n().t(QStringLiteral("marketSettings.firstName")), profile),
                         m_firstName);
    personalForm->addRow(label(i18n().t(QStringLiteral("marketSettings.lastName")), profile),
                         m_lastName);
    auto* whatsappLabel = new QWidget(profile);
    auto* whatsappRow = new QHBoxLayout(whatsappLabel);
    whatsappRow->setContentsMargins(0, 0, 0, 0);
    whatsappRow->addWidget(
        label(i18n().t(QStringLiteral("marketSettings.whatsapp")), whatsappLabel));
    whatsappRow->addWidget(new ui::Badge(i18n().t(QStringLiteral("marketSettings.notifications")),
                                         ui::Tone::Success, whatsappLabel));
    auto* whatsappField = new QWidget(profile);
    auto* whatsappColumn = new QVBoxLayout(whatsappField);
    whatsappColumn->setContentsMargins(0, 0, 0, 0);
    whatsappColumn->addWidget(m_whatsapp);
    auto* help = label(i18n().t(QStringLiteral("marketSettings.notificationsLine")), whatsappField);
    ui::setTextRole(help, ui::TextRole::Muted);
    whatsappColumn->addWidget(help);
    personalForm->addRow(whatsappLabel, whatsappField);
    profile->body()->addLayout(personalForm);

    auto* vendor = label(i18n().t(QStringLiteral("marketSettings.vendor")), profile);
    ui::setTextRole(vendor, ui::TextRole::Strong);
    profile->body()->addWidget(vendor);
    auto* vendorForm = new QFormLayout;
    m_company = field(profile, "companyInput", i18n().t(QStringLiteral("marketSettings.company")),
                      i18n().t(QStringLiteral("marketSettings.companyHint")));
    m_description = new QPlainTextEdit(profile);
    m_description->setObjectName(QStringLiteral("descriptionInput"));
    m_description->setAccessibleName(i18n().t(QStringLiteral("marketSettings.description")));
    m_description->setPlaceholderText(i18n().t(QStringLiteral("marketSettings.descriptionHint")));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(80);
    m_address = field(profile, "addressInput", i18n().t(QStringLiteral("marketSettings.address")),
                      i18n().t(QStringLiteral("marketSettings.addressHint")));
    vendorForm->addRow(label(i18n().t(QStringLiteral("marketSettings.company")), profile),
                       m_company);
    vendorForm->addRow(label(i18n().t(QStringLiteral("marketSettings.description")), profile),
                       m_description);
    vendorForm->addRow(label(i18n().t(QStringLiteral("marketSettings.address")), profile),
                       m_address);
    profile->body()->addLayout(vendorForm);
    m_saveProfile = new QPushButton(i18n().t(QStringLiteral("marketSettings.saveAll")), profile);
    m_saveProfile->setObjectName(QStringLiteral("saveProfileButton"));
    ui::setButtonKind(m_saveProfile, ui::ButtonKind::Primary);
    connect(m_saveProfile, &QPushButton::clicked, this, &MarketplaceSettingsTab::saveProfile);
    profile->body()->addWidget(m_saveProfile, 0, Qt::AlignTrailing);
    in->addWidget(profile);
    in->addStretch(1);
    m_stack->addWidget(signedIn);

    // Comparing with m_lastToken limits the wallet and profile fetches to actual token changes,
    // while the personal fields are refilled on every AuthStore change.
    connect(&m_auth, &AuthStore::changed, this, [this] {
        const std::optional<QString> token = m_auth.state().marketplaceToken;
        if (token != m_lastToken) {
            m_lastToken = token;
            refreshConnected();
        }
        fillProfileFromUser();
    });
    // m_lastToken is set before the first refresh so a later changed signal carrying the same
    // token does not fetch again.
    m_lastToken = m_auth.state().marketplaceToken;
    fillProfileFromUser();
    refreshConnected();
}

// An empty optional hides the card and clears both texts.
void MarketplaceSettingsTab::showAlert(const std::optional<Alert>& alert) {
    m_alert->setVisible(alert.has_value());
    m_alertTitle->setText(alert ? alert->title : QString());
    m_alertDetail->setText(alert ? alert->detail : QString());
}

// The sign-in button text switches to its busy wording, and both inputs are disabled during a
// request so the credentials cannot change mid-flight.
void MarketplaceSettingsTab::setSigningIn(bool busy) {
    ui::setBusy(m_signIn, busy);
    m_signIn->setText(busy ? i18n().t(QStringLiteral("marketSettings.signingIn"))
                           : i18n().t(QStringLiteral("marketSettings.signIn")));
    m_email->setEnabled(!busy);
    m_password->setEnabled(!busy);
}

void MarketplaceSettingsTab::signIn() {
    // Presses of Return in the fields bypass the button, so this check drops them while the button
    // is disabled.
    if (!m_signIn->isEnabled()) {
        return;
    }
    // Any alert from an earlier attempt is cleared before each new one.
    showAlert(std::nullopt);
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    // The email is trimmed but the password is taken as typed; either one empty stops before any
    // request.
    if (email.isEmpty() || password.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("loyaltySettings.fillAll")));
        return;
    }
    setSigningIn(true);
    // An empty device-id provider sends no device id.
    const std::optional<QString> deviceId = m_deviceId ? m_deviceId() : std::nullopt;
    await(
        this, api::auth::loginToMarketplace(m_client, email, password, deviceId),
        [this, email](const api::MarketplaceLogin& login) {
            setSigningIn(false);
            // The remembered name is kept only by this tab; fillProfileFromUser prefers it over
            // the stored user's name until disconnect clears it.
            m_rememberedName = login.user.full_name;
            m_rememberedEmail = email;
            m_auth.setMarketplaceToken(login.token);
            m_auth.setBackendMode(QStringLiteral("marketplace"));
            // The activity hook is optional and only called when set.
            if (m_client.activityHooks().updateMarketplaceActivity) {
                m_client.activityHooks().updateMarketplaceActivity();
            }
            notify::success(i18n().t(QStringLiteral("marketSettings.signedIn")));
            m_email->clear();
            m_password->clear();
            refreshConnected();
        },
        [this](std::exception_ptr failure) {
            setSigningIn(false);
            const QString message = settings::serverMessage(
                failure, i18n().t(QStringLiteral("marketSettings.signInFailed")));
            // For the inactive-account message the exception is rethrown to reach the HttpError
            // body for the alert; a failure of any other type shows nothing, and neither path
            // shows a notice.
            if (message == kNotActive) {
                try {
                    std::rethrow_exception(failure);
                } catch (const api::HttpError& e) {
                    showAlert(alertFromErrorBody(e.body()));
                } catch (...) {
                }
                return;
            }
            qWarning("Marketplace login error: %s", qPrintable(message));
            notify::error(message);
        });
}

// Clears the token, the alert and the remembered name and email, then shows the sign-in page; the
// backend mode set at sign-in is left unchanged.
void MarketplaceSettingsTab::disconnect() {
    m_auth.setMarketplaceToken(std::nullopt);
    showAlert(std::nullopt);
    m_rememberedName.clear();
    m_rememberedEmail.clear();
    notify::success(i18n().t(QStringLiteral("marketSettings.signedOut")));
    refreshConnected();
}

// The first name, last name and WhatsApp fields are overwritten on each call, so unsaved edits
// there are lost on any AuthStore change; the vendor fields are not touched.
void MarketplaceSettingsTab::fillProfileFromUser() {
    const std::optional<RemoteUser>& user = m_auth.state().user;
    m_firstName->setText(user ? user->firstName : QString());
    m_lastName->setText(user ? user->lastName : QString());
    m_whatsapp->setText(user ? user->whatsappNumber : QString());
    const QString remoteName = user ? user->full_name : QString();
    m_welcome->setText(
        i18n().t(QStringLiteral("marketSettings.welcome"),
                 {{QStringLiteral("name"), firstNameOf(m_rememberedName, remoteName)}}));
    m_userName->setText(m_rememberedName.isEmpty() ? remoteName : m_rememberedName);
}

// Without a token the sign-in page is shown and nothing is fetched; with one, the date line is
// updated and the wallet and profile requests run independently, each writing only its own
// widgets.
void MarketplaceSettingsTab::refreshConnected() {
    const bool connected = m_auth.state().marketplaceToken.has_value();
    m_stack->setCurrentIndex(connected ? 1 : 0);
    fillProfileFromUser();
    if (!connected) {
        return;
    }
    m_today->setText(labels::date(QDate::currentDate(), QLocale::LongFormat));
    await(
        this, m_api.getWallet(),
        [this](const QJsonValue& answer) {
            // The balance may come as a number or a numeric string; 12.5 gives "12.500 TND", and a
            // string that does not parse becomes 0 and so "0.000 TND".
            const QJsonValue balance = answer.toObject().value(QStringLiteral("balance"));
            if (balance.isDouble() || balance.isString()) {
                const double value =
                    balance.isDouble() ? balance.toDouble() : balance.toString().toDouble();
                m_balance->setText(QString::number(value, 'f', 3) + QStringLiteral(" TND"));
            }
        },
        [](std::exception_ptr failure) {
            qWarning("Failed to fetch wallet balance: %s",
                     qPrintable(settings::errorText(failure, QStringLiteral("Unknown error"))));
        });
    await(
        this, m_api.getProfile(),
        [this](const QJsonValue& answer) {
            const QJsonValue vendor = answer.toObject().value(QStringLiteral("vendor"));
            // A missing or non-object vendor leaves the fields as they are, but a vendor without
            // one of the keys empties that field.
            if (!vendor.isObject()) {
                return;
            }
            const QJsonObject v = vendor.toObject();
            m_company->setText(text(v, "companyName"));
            m_description->setPlainText(text(v, "description"));
            m_address->setText(text(v, "address"));
        },
        [](std::exception_ptr failure) {
            qWarning("Failed to fetch marketplace info: %s",
                     qPrintable(settings::errorText(failure, QStringLiteral("Unknown error"))));
        });
}

void MarketplaceSettingsTab::saveProfile() {
    // The flag stops a second save while one is running.
    if (m_savingProfile) {
        return;
    }
    const QString first = m_firstName->text().trimmed();
    const QString last = m_lastName->text().trimmed();
    const QString company = m_company->text().trimmed();
    // The three fields are required, as the form marks them.
    if (first.isEmpty() || last.isEmpty() || company.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("loyaltySettings.fillAll")));
        return;
    }
    m_savingProfile = true;
    ui::setBusy(m_saveProfile, true);
    // The WhatsApp number is optional and sent in both the personal and the vendor object.
    const QString whatsapp = m_whatsapp->text().trimmed();
    const QJsonObject personal{{QStringLiteral("firstName"), first},
                               {QStringLiteral("lastName"), last},
                               {QStringLiteral("whatsappNumber"), whatsapp}};
    const QJsonObject shop{{QStringLiteral("companyName"), company},
                           {QStringLiteral("description"), m_description->toPlainText()},
                           {QStringLiteral("address"), m_address->text().trimmed()},
                           {QStringLiteral("whatsappNumber"), whatsapp}};
    // done clears both the flag and the busy state; both requests' error paths and the final
    // success share it.
    auto done = [this] {
        m_savingProfile = false;
        ui::setBusy(m_saveProfile, false);
    };
    // failed holds its own copy of done and is used for both requests, so either failure ends the
    // busy state.
    auto failed = [done](std::exception_ptr failure) {
        done();
        const QString message = settings::serverMessage(
            failure, i18n().t(QStringLiteral("marketSettings.profileError")));
        qWarning("Error updating profile: %s", qPrintable(message));
        notify::error(message);
    };
    await(
        this, m_api.updateProfile(personal),
        [this, shop, done, failed](const QJsonValue& answer) {
            const QJsonObject o = answer.toObject();
            // The stored user is updated from the server's answer rather than the typed values;
            // full_name becomes "first last" trimmed, so a first name "Sam" with an empty last
            // name gives "Sam", and both empty fall back to user.user.
            RemoteUser user = m_auth.state().user.value_or(RemoteUser{});
            user.firstName = text(o, "firstName");
            user.lastName = text(o, "lastName");
            user.whatsappNumber = text(o, "whatsappNumber");
            const QString full =
                QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
            user.full_name = full.isEmpty() ? user.user : full;
            m_auth.setUser(user);
            // The vendor request starts only after the personal one succeeds; if it fails, the
            // personal part is already saved and failed shows the error.
            await(
                this, m_api.updateVendorProfile(shop),
                [done](const QJsonValue&) {
                    done();
                    notify::success(i18n().t(QStringLiteral("marketSettings.profileSaved")));
                },
                failed);
        },
        failed);
}

} // namespace kelvaro::pages
