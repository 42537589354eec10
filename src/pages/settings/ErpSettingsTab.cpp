/*
 * Edits how the application reaches an ERPNext server: a mode switch, a card for pushing local
 * data to the server, and a form for the site address and API credentials. All stored values live
 * in the AuthStore; refresh runs again on its changed signal, so the checkbox, the mode line and
 * the migration card follow the stored mode. The migration uses the typed values through an
 * adapter from the backend factory, and reuses the stored secret only when the typed site has the
 * same origin as the stored one. Saving stores the site first, then the credentials when both are
 * present.
 */
#include "pages/settings/ErpSettingsTab.h"

#include "api/BackendAdapter.h"
#include "api/BackendFactory.h"
#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "pages/settings/SettingsSupport.h"
#include "store/AuthStore.h"
#include "store/Notices.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvaro::pages {

using settings::await;
using settings::label;

namespace {

// The stored mode is compared with these two values; a mode equal to neither leaves the box
// unchecked and the migration card hidden.
const QString kErp = QStringLiteral("erpnext");
const QString kMarketplace = QStringLiteral("marketplace");

// Same scheme, host and port: "https://shop.example.com/" is the site stored as
// "https://shop.example.com".
bool sameOrigin(const QString& typed, const QString& stored) {
    // Both addresses are trimmed before parsing; a stored address without a host can never match,
    // because the typed host must be non-empty and the hosts must be equal.
    const QUrl a(typed.trimmed());
    const QUrl b(stored.trimmed());
    return a.isValid() && b.isValid() && !a.host().isEmpty() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

ErpSettingsTab::ErpSettingsTab(AuthStore& auth, api::BackendFactory* backends, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_backends(backends) {
    setObjectName(QStringLiteral("erpnextTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* modeCard = new ui::Card(i18n().t(QStringLiteral("erpSettings.mode")), this);
    modeCard->setObjectName(QStringLiteral("modeCard"));
    m_mode = new QCheckBox(QStringLiteral("ERPNext"), modeCard);
    m_mode->setObjectName(QStringLiteral("modeSwitch"));
    m_modeLine = label({}, modeCard, "modeLine");
    ui::setTextRole(m_modeLine, ui::TextRole::Muted);
    modeCard->body()->addWidget(m_mode);
    modeCard->body()->addWidget(m_modeLine);
    connect(m_mode, &QCheckBox::clicked, this, [this] {
        // The new mode is worked out from the stored mode, not from the box's checked state, and
        // the store holds the result.
        const bool toErp = m_auth.state().backendMode != kErp;
        m_auth.setBackendMode(toErp ? kErp : kMarketplace);
        notify::success(toErp ? i18n().t(QStringLiteral("erpSettings.erpOn"))
                              : i18n().t(QStringLiteral("erpSettings.standaloneOn")));
    });
    column->addWidget(modeCard);

    // This card is shown only in marketplace mode; refresh sets its visibility.
    m_migration = new ui::Card(i18n().t(QStringLiteral("erpSettings.migrate")), this);
    m_migration->setObjectName(QStringLiteral("migrationCard"));
    auto* migrationLine = label(i18n().t(QStringLiteral("erpSettings.migrateLine")), m_migration);
    ui::setTextRole(migrationLine, ui::TextRole::Muted);
    m_migration->body()->addWidget(migrationLine);
    m_migrate = new QPushButton(i18n().t(QStringLiteral("erpSettings.push")), m_migration);
    m_migrate->setObjectName(QStringLiteral("migrateButton"));
    connect(m_migrate, &QPushButton::clicked, this, &ErpSettingsTab::migrate);
    m_migration->body()->addWidget(m_migrate, 0, Qt::AlignLeading);
    column->addWidget(m_migration);

    auto* server = new ui::Card(i18n().t(QStringLiteral("erpSettings.server")), this);
    server->setObjectName(QStringLiteral("serverCard"));
    auto* form = new QFormLayout;
    m_siteUrl = new QLineEdit(server);
    m_siteUrl->setObjectName(QStringLiteral("siteUrlInput"));
    m_siteUrl->setAccessibleName(i18n().t(QStringLiteral("erpSettings.siteUrl")));
    m_siteUrl->setPlaceholderText(i18n().t(QStringLiteral("erpSettings.siteUrlHint")));
    m_siteUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_apiKey = new QLineEdit(server);
    m_apiKey->setObjectName(QStringLiteral("apiKeyInput"));
    m_apiKey->setAccessibleName(i18n().t(QStringLiteral("erpSettings.apiKey")));
    m_apiKey->setPlaceholderText(i18n().t(QStringLiteral("erpSettings.apiKeyHint")));
    m_apiSecret = new QLineEdit(server);
    m_apiSecret->setObjectName(QStringLiteral("apiSecretInput"));
    m_apiSecret->setAccessibleName(i18n().t(QStringLiteral("erpSettings.apiSecret")));
    // The secret field hides what is typed; it is never filled from the store.
    m_apiSecret->setEchoMode(QLineEdit::Password);
    form->addRow(label(i18n().t(QStringLiteral("erpSettings.siteUrl")), server), m_siteUrl);
    form->addRow(label(i18n().t(QStringLiteral("erpSettings.apiKey")), server), m_apiKey);
    form->addRow(label(i18n().t(QStringLiteral("erpSettings.apiSecret")), server), m_apiSecret);
    server->body()->addLayout(form);
    auto* save = new QPushButton(i18n().t(QStringLiteral("erpSettings.save")), server);
    save->setObjectName(QStringLiteral("saveConnectionButton"));
    ui::setButtonKind(save, ui::ButtonKind::Primary);
    connect(save, &QPushButton::clicked, this, &ErpSettingsTab::saveConnection);
    server->body()->addWidget(save, 0, Qt::AlignTrailing);
    column->addWidget(server);
    column->addStretch(1);

    // The typed values start from the stored ones; the stored secret itself is never shown.
    m_siteUrl->setText(m_auth.state().siteUrl);
    m_apiKey->setText(m_auth.state().apiKey.value_or(QString()));
    // Every change in the store refreshes the switch, the mode line, the card and the secret
    // placeholder.
    connect(&m_auth, &AuthStore::changed, this, &ErpSettingsTab::refresh);
    refresh();
}

void ErpSettingsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void ErpSettingsTab::retranslateUi() {
    // The placeholder tells whether a non-empty secret is stored; refresh and saveConnection also
    // call this, not just a language change.
    const bool stored =
        m_auth.state().apiSecret.has_value() && !m_auth.state().apiSecret->isEmpty();
    m_apiSecret->setPlaceholderText(stored ? i18n().t(QStringLiteral("settings.secretStored"))
                                           : i18n().t(QStringLiteral("erpSettings.apiSecretHint")));
}

void ErpSettingsTab::refresh() {
    const bool erp = m_auth.state().backendMode == kErp;
    m_mode->setChecked(erp);
    m_modeLine->setText(erp ? i18n().t(QStringLiteral("erpSettings.connected"))
                            : i18n().t(QStringLiteral("erpSettings.standalone")));
    m_migration->setVisible(m_auth.state().backendMode == kMarketplace);
    retranslateUi();
}

void ErpSettingsTab::migrate() {
    // Stops a second push while one is under way.
    if (m_migrating) {
        return;
    }
    const QString site = m_siteUrl->text().trimmed();
    const QString key = m_apiKey->text().trimmed();
    // Unlike the site and key, the secret is not trimmed.
    QString secret = m_apiSecret->text();
    // The stored secret only ever goes to the site it was stored for: pushing to another,
    // unsaved address takes a secret typed for it.
    if (secret.isEmpty() && sameOrigin(site, m_auth.state().siteUrl)) {
        secret = m_auth.state().apiSecret.value_or(QString());
    }
    // All three values are needed; an empty one shows a notice and nothing is sent.
    if (site.isEmpty() || key.isEmpty() || secret.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("erpSettings.configureFirst")));
        return;
    }
    std::shared_ptr<api::BackendAdapter> backend =
        m_backends != nullptr ? m_backends->getBackend() : nullptr;
    // Pushing needs a factory and an adapter that supports it; otherwise only an error notice is
    // shown.
    if (!backend || !backend->supportsPushToERPNext()) {
        notify::error(i18n().t(QStringLiteral("erpSettings.noMigration")));
        return;
    }
    // The busy state is set only after every check has passed, so the early returns leave the
    // button as it was.
    m_migrating = true;
    ui::setBusy(m_migrate, true);
    m_migrate->setText(i18n().t(QStringLiteral("erpSettings.migrating")));
    // Both continuations call this, so the button is freed on success and on failure alike.
    auto done = [this] {
        m_migrating = false;
        ui::setBusy(m_migrate, false);
        m_migrate->setText(i18n().t(QStringLiteral("erpSettings.push")));
    };
    // The adapter stays alive until its answer: the continuation holds it.
    await(
        this, backend->pushToERPNext(site, key, secret),
        [done, backend](const api::PushResult& result) {
            done();
            // The server's own message is shown as the notice, whether the push succeeded or not.
            if (result.success) {
                notify::success(result.message);
            } else {
                notify::error(result.message);
            }
        },
        [done](std::exception_ptr failure) {
            done();
            // A failure with no readable text falls back to the translated "migration failed"
            // message.
            const QString message = settings::errorText(
                failure, i18n().t(QStringLiteral("erpSettings.migrationFailed")));
            qWarning("Migration error: %s", qPrintable(message));
            notify::error(message);
        });
}

void ErpSettingsTab::saveConnection() {
    const QString site = m_siteUrl->text().trimmed();
    // An address the store refuses stops the save; nothing else is stored.
    if (!m_auth.setSiteUrl(site)) {
        notify::error(i18n().t(QStringLiteral("settings.invalidSiteUrl")));
        return;
    }
    const QString key = m_apiKey->text().trimmed();
    // An empty secret field keeps the stored secret (which a change of site has forgotten).
    QString secret = m_apiSecret->text();
    if (secret.isEmpty()) {
        // Example: with a key typed and the secret field empty, the stored secret is saved again
        // with the new key, if one is stored.
        secret = m_auth.state().apiSecret.value_or(QString());
    }
    // Credentials are stored only when both the key and the secret are non-empty, even though the
    // site was already saved above.
    if (!key.isEmpty() && !secret.isEmpty()) {
        m_auth.setApiCredentials(key, secret);
    }
    // The typed secret does not stay in the field after saving; the placeholder then shows whether
    // a secret is stored.
    m_apiSecret->clear();
    notify::success(i18n().t(QStringLiteral("erpSettings.saved")));
    retranslateUi();
}

} // namespace kelvaro::pages
