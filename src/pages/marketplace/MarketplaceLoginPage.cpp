/*
 * Builds the marketplace sign-in screen: a form column with email, password with a show/hide eye,
 * a submit button and a foldable server-address panel, plus a side panel of feature rows that
 * appears only on wide windows. submit() checks the fields, marks the page busy and calls
 * loginToMarketplace; on success it stores the token, backend mode and user on the AuthStore and
 * emits navigate("/"), and on failure it shows either a notice or, for an inactive account, the
 * account alert. placePanels() runs after construction, on every resize and on every alert change,
 * moving the single alert frame between the side panel and the bottom of the form column. The
 * request's continuations run on the client and reach the page only through a QPointer guard.
 */
#include "pages/marketplace/MarketplaceLoginPage.h"

#include "api/Auth.h"
#include "api/HttpError.h"
#include "api/MarketplaceClient.h"
#include "components/ui/Avatar.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "store/AuthStore.h"
#include "store/Notices.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The failure handler compares the error message to this exact text to choose the account alert
// over a plain error notice; any other wording falls through to notify::error.
const QString kNotActive = QStringLiteral("Account is not active");

// The screen's labels, each in the text role its name says.
QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent) {
    // Each objectName maps to at most one role by a linear qstrcmp scan; names missing from the
    // table, such as "accountAlertText" and "accountAlertDate", get no text role and keep the
    // default label style.
    static const std::pair<const char*, ui::TextRole> roles[] = {
        {"heading", ui::TextRole::PageTitle},   {"productName", ui::TextRole::SectionTitle},
        {"sideTitle", ui::TextRole::Display},   {"fieldLabel", ui::TextRole::Strong},
        {"featureTitle", ui::TextRole::Strong}, {"accountAlertTitle", ui::TextRole::Strong},
        {"subtitle", ui::TextRole::Muted},      {"productLine", ui::TextRole::Muted},
        {"sideText", ui::TextRole::Muted},      {"featureLine", ui::TextRole::Muted},
    };
    auto* label = new QLabel(text, parent);
    // Plain text so that any markup in a translation or alert text is shown literally instead of
    // being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(QLatin1String(objectName));
    for (const auto& [name, role] : roles) {
        if (qstrcmp(name, objectName) == 0) {
            ui::setTextRole(label, role);
        }
    }
    return label;
}

// The eye of the show/hide button, struck through while the text is shown.
QIcon eyeIcon(bool struck) {
    // 36 device pixels at ratio 2 make an 18×18 logical icon, and the painter works in logical
    // units, so the eye spans x 2 to 16 and is centred at (9,9).
    QPixmap pixmap(QSize(36, 36));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ui::theme::Muted, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath eye;
    // Two quadratic curves, one bending up through (9,1.5) and one down through (9,16.5), close
    // the lid outline back at (2,9).
    eye.moveTo(2, 9);
    eye.quadTo(9, 1.5, 16, 9);
    eye.quadTo(9, 16.5, 2, 9);
    p.drawPath(eye);
    p.drawEllipse(QPointF(9, 9), 2.6, 2.6);
    if (struck) {
        // The strike runs diagonally across the whole eye, from lower left to upper right.
        p.drawLine(QPointF(3, 15), QPointF(15, 3));
    }
    return QIcon(pixmap);
}

QPixmap clockSymbol(const QColor& colour) {
    // 32 device pixels at ratio 2 give a 16×16 logical clock: a face of radius 6.5 around (8,8),
    // one hand straight up and one toward the lower right.
    QPixmap pixmap(QSize(32, 32));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.drawLine(QPointF(8, 8), QPointF(8, 4.2));
    p.drawLine(QPointF(8, 8), QPointF(10.8, 9.6));
    return pixmap;
}

QPixmap checkSymbol(const QColor& colour) {
    // 40 device pixels at ratio 2 give 20×20 logical units: a faint white rounded square (alpha 40
    // of 255) under a three-point tick in the given colour.
    QPixmap pixmap(QSize(40, 40));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(0, 0, 20, 20), 6, 6);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(5.5, 10.5), QPointF(8.8, 13.6), QPointF(14.5, 6.8)});
    return pixmap;
}

} // namespace

AccountAlert AccountAlert::fromErrorBody(const QJsonValue& body) {
    // A body that is not an object gives an empty object, so every lookup below misses and the
    // result is the suspended title and text with no date.
    const QJsonObject o = body.toObject();
    const QJsonValue statusValue = o.value(QStringLiteral("accountStatus"));
    // A missing or non-string status counts as suspended, while any string other than "SUSPENDED"
    // counts as pending; for example {"accountStatus":"PENDING"} yields pendingTitle and
    // pendingText whatever suspendedAt holds.
    const QString status =
        statusValue.isString() ? statusValue.toString() : QStringLiteral("SUSPENDED");
    const bool suspended = status == QLatin1String("SUSPENDED");

    AccountAlert alert;
    const QJsonValue at = o.value(QStringLiteral("suspendedAt"));
    if (at.isString()) {
        // An unparseable or non-string suspendedAt leaves the date empty, which selects the
        // suspended text without a date.
        const QDateTime when = QDateTime::fromString(at.toString(), Qt::ISODateWithMs);
        if (when.isValid()) {
            // The instant is converted to local time before taking the calendar day, so a time
            // late in the UTC day can show as the next day; a parsed date is kept even for a
            // pending account, and showAccountAlert then shows the date row under the pending
            // text.
            alert.date = labels::date(when.toLocalTime().date(), QStringLiteral("d MMMM yyyy"));
        }
    }
    const I18n& tr = i18n();
    alert.title = tr.t(suspended ? QStringLiteral("marketLogin.suspendedTitle")
                                 : QStringLiteral("marketLogin.pendingTitle"));
    if (!suspended) {
        alert.text = tr.t(QStringLiteral("marketLogin.pendingText"));
    } else if (alert.date.isEmpty()) {
        alert.text = tr.t(QStringLiteral("marketLogin.suspendedText"));
    } else {
        // The formatted date is passed as the named argument "date" of the translated text.
        alert.text = tr.t(QStringLiteral("marketLogin.suspendedOnText"),
                          {{QStringLiteral("date"), alert.date}});
    }
    return alert;
}

MarketplaceLoginPage::MarketplaceLoginPage(AuthStore& auth, api::MarketplaceClient& client,
                                           DeviceIdProvider deviceId, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_client(client)
    , m_deviceId(std::move(deviceId)) {
    setObjectName(QStringLiteral("marketplaceLoginPage"));
    // Form column and side panel are both added with stretch 1, so on wide windows they share the
    // width equally.
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The form column.
    auto* formColumn = new QWidget(this);
    formColumn->setObjectName(QStringLiteral("formColumn"));
    auto* column = new QVBoxLayout(formColumn);
    column->setContentsMargins(24, 16, 24, 16);
    m_back = new QToolButton(formColumn);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back->setAutoRaise(true);
    // Going back only emits navigate("/"); the window does the switch.
    connect(m_back, &QToolButton::clicked, this, [this] { emit navigate(QStringLiteral("/")); });
    column->addWidget(m_back, 0, Qt::AlignLeading);
    // Stretches above and below the card centre it vertically, and m_bottomLayout comes after the
    // lower stretch so a narrow-window alert sits at the very bottom.
    column->addStretch(1);

    auto* card = new QWidget(formColumn);
    card->setObjectName(QStringLiteral("signInCard"));
    ui::setSurface(card, ui::Surface::Card);
    card->setMaximumWidth(440);
    card->setMinimumWidth(320);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(28, 28, 28, 24);
    form->setSpacing(8);

    auto* brandRow = new QHBoxLayout;
    auto* logo = new ui::Avatar(40, card);
    logo->setObjectName(QStringLiteral("productLogo"));
    logo->setText(QStringLiteral("K"));
    logo->setSolid(true);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(plainLabel(QStringLiteral("Kelvaro"), "productName", card));
    names->addWidget(plainLabel(i18n().t(QStringLiteral("marketScreen.b2b")), "productLine", card));
    brandRow->addWidget(logo);
    brandRow->addLayout(names, 1);
    form->addLayout(brandRow);
    form->addSpacing(16);

    // Heading and subtitle start empty and are filled by retranslateUi, which the constructor
    // calls before returning.
    m_heading = plainLabel({}, "heading", card);
    m_subtitle = plainLabel({}, "subtitle", card);
    form->addWidget(m_heading);
    form->addWidget(m_subtitle);
    form->addSpacing(12);

    auto* emailLabel =
        plainLabel(i18n().t(QStringLiteral("marketLogin.email")), "fieldLabel", card);
    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("emailInput"));
    m_email->setPlaceholderText(QStringLiteral("atelier@exemple.tn"));
    m_email->setAccessibleName(emailLabel->text());
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The buddy lets the label's mnemonic move focus into the field.
    emailLabel->setBuddy(m_email);
    form->addWidget(emailLabel);
    form->addWidget(m_email);

    auto* passwordLabel =
        plainLabel(i18n().t(QStringLiteral("marketSettings.password")), "fieldLabel", card);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(i18n().t(QStringLiteral("usersScreen.enterPassword")));
    m_password->setAccessibleName(passwordLabel->text());
    passwordLabel->setBuddy(m_password);
    m_eye = new QToolButton(card);
    m_eye->setObjectName(QStringLiteral("togglePasswordButton"));
    m_eye->setCheckable(true);
    m_eye->setAutoRaise(true);
    m_eye->setIcon(eyeIcon(false));
    // Checked means the password is shown; echo mode and icon are switched together so the strike
    // always matches the field.
    connect(m_eye, &QToolButton::toggled, this, [this](bool shown) {
        m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_eye->setIcon(eyeIcon(shown));
    });
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(4);
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_eye);
    form->addWidget(passwordLabel);
    form->addLayout(passwordRow);
    form->addSpacing(8);

    m_submit = new QPushButton(i18n().t(QStringLiteral("marketLogin.signIn")), card);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    // Together with the two returnPressed connections, Enter in either field submits; submit's
    // m_busy guard drops repeated presses while a request runs.
    m_submit->setDefault(true);
    ui::setButtonKind(m_submit, ui::ButtonKind::Primary);
    connect(m_submit, &QPushButton::clicked, this, &MarketplaceLoginPage::submit);
    connect(m_email, &QLineEdit::returnPressed, this, &MarketplaceLoginPage::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &MarketplaceLoginPage::submit);
    form->addWidget(m_submit);

    m_serverToggle = new QToolButton(card);
    m_serverToggle->setObjectName(QStringLiteral("serverToggle"));
    m_serverToggle->setText(i18n().t(QStringLiteral("marketLogin.server")));
    m_serverToggle->setAccessibleName(m_serverToggle->text());
    m_serverToggle->setCheckable(true);
    m_serverToggle->setAutoRaise(true);
    ui::setButtonKind(m_serverToggle, ui::ButtonKind::Ghost);
    form->addWidget(m_serverToggle, 0, Qt::AlignHCenter);
    m_serverPanel = new QFrame(card);
    m_serverPanel->setObjectName(QStringLiteral("serverPanel"));
    ui::setSurface(m_serverPanel, ui::Surface::Subtle);
    auto* server = new QVBoxLayout(m_serverPanel);
    auto* serverLabel =
        plainLabel(i18n().t(QStringLiteral("marketLogin.serverUrl")), "fieldLabel", m_serverPanel);
    m_serverUrl = new QLineEdit(m_serverPanel);
    m_serverUrl->setObjectName(QStringLiteral("serverUrlInput"));
    m_serverUrl->setPlaceholderText(QStringLiteral("https://erp.votre-atelier.tn"));
    m_serverUrl->setAccessibleName(serverLabel->text());
    serverLabel->setBuddy(m_serverUrl);
    m_serverSave = new QPushButton(i18n().t(QStringLiteral("common.save")), m_serverPanel);
    m_serverSave->setObjectName(QStringLiteral("serverSaveButton"));
    server->addWidget(serverLabel);
    server->addWidget(m_serverUrl);
    server->addWidget(m_serverSave, 0, Qt::AlignTrailing);
    m_serverPanel->hide();
    connect(m_serverToggle, &QToolButton::toggled, this, [this](bool open) {
        if (open) {
            // Each opening reloads the field from the store's current siteUrl, discarding text
            // left unsaved from a previous opening.
            m_serverUrl->setText(m_auth.state().siteUrl);
        }
        m_serverPanel->setVisible(open);
    });
    connect(m_serverSave, &QPushButton::clicked, this, &MarketplaceLoginPage::saveServerUrl);
    form->addWidget(m_serverPanel);

    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_bottomLayout = new QVBoxLayout;
    column->addLayout(m_bottomLayout);
    root->addWidget(formColumn, 1);

    // The side panel.
    m_sidePanel = new QFrame(this);
    m_sidePanel->setObjectName(QStringLiteral("sidePanel"));
    ui::setSurface(m_sidePanel, ui::Surface::Brand);
    m_sidePanel->setMinimumWidth(420);
    m_sideLayout = new QVBoxLayout(m_sidePanel);
    m_sideLayout->setContentsMargins(48, 48, 48, 48);
    m_sideLayout->addStretch(1);
    m_features = new QWidget(m_sidePanel);
    auto* features = new QVBoxLayout(m_features);
    features->setContentsMargins(0, 0, 0, 0);
    features->setSpacing(14);
    features->addWidget(
        plainLabel(i18n().t(QStringLiteral("marketLogin.heroTitle")), "sideTitle", m_features));
    features->addWidget(
        plainLabel(i18n().t(QStringLiteral("marketLogin.heroLine")), "sideText", m_features));
    features->addSpacing(12);
    // These titles and lines are fixed literals read with fromUtf8, not looked up through i18n, so
    // they stay the same when the language changes.
    const std::pair<const char*, const char*> featureTexts[] = {
        {"Catalogue complet",
         "Accédez à des milliers de pièces détachées de fournisseurs vérifiés."},
        {"Prix professionnels", "Tarifs B2B exclusifs et comparaison de prix en temps réel."},
        {"Commande directe", "Commandez et suivez vos livraisons depuis une seule interface."},
        {"Qualité garantie", "Pièces OEM, Premium et Standard avec garantie fournisseur."}};
    for (const auto& [title, line] : featureTexts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* mark = new QLabel(m_features);
        mark->setPixmap(checkSymbol(Qt::white));
        mark->setAlignment(Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(QString::fromUtf8(title), "featureTitle", m_features));
        texts->addWidget(plainLabel(QString::fromUtf8(line), "featureLine", m_features));
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        features->addLayout(row);
    }
    m_sideLayout->addWidget(m_features);
    m_sideLayout->addStretch(1);
    root->addWidget(m_sidePanel, 1);

    // The account alert, placed by placePanels().
    m_alert = new QFrame(this);
    // The frame starts as a child of the page itself; the first placePanels call always reparents
    // it, since neither target parent matches.
    m_alert->setObjectName(QStringLiteral("accountAlert"));
    ui::setSurface(m_alert, ui::Surface::Alert);
    ui::setTone(m_alert, ui::Tone::Danger);
    auto* alert = new QVBoxLayout(m_alert);
    alert->setContentsMargins(16, 14, 16, 14);
    m_alertTitle = plainLabel({}, "accountAlertTitle", m_alert);
    m_alertText = plainLabel({}, "accountAlertText", m_alert);
    m_alertDateRow = new QWidget(m_alert);
    auto* dateRow = new QHBoxLayout(m_alertDateRow);
    dateRow->setContentsMargins(0, 4, 0, 0);
    auto* clock = new QLabel(m_alertDateRow);
    clock->setPixmap(clockSymbol(ui::theme::DangerText));
    m_alertDate = plainLabel({}, "accountAlertDate", m_alertDateRow);
    dateRow->addWidget(clock);
    dateRow->addWidget(m_alertDate, 1);
    alert->addWidget(m_alertTitle);
    alert->addWidget(m_alertText);
    alert->addWidget(m_alertDateRow);
    // Stays hidden until showAccountAlert sets a non-empty title.
    m_alert->hide();

    retranslateUi();
    placePanels();
}

void MarketplaceLoginPage::retranslateUi() {
    const I18n& tr = i18n();
    m_back->setText(tr.t(QStringLiteral("common.back"), QStringLiteral("Retour")));
    m_back->setAccessibleName(m_back->text());
    // The arrow points toward the reading start, left for left-to-right and right for
    // right-to-left, which is why changeEvent reruns this on LayoutDirectionChange.
    m_back->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    m_heading->setText(tr.t(QStringLiteral("marketplace.signIn"), QStringLiteral("Connexion")));
    m_subtitle->setText(tr.t(QStringLiteral("marketplace.signInSubtitle"),
                             i18n().t(QStringLiteral("marketLogin.subtitle"))));
    // The submit and save buttons got their texts in the constructor; only their accessible names
    // are refreshed here from whatever text they hold.
    m_submit->setAccessibleName(m_submit->text());
    m_serverSave->setAccessibleName(m_serverSave->text());
    const QString eyeName = tr.t(QStringLiteral("marketplace.showPassword"),
                                 i18n().t(QStringLiteral("common.showPassword")));
    m_eye->setAccessibleName(eyeName);
    m_eye->setToolTip(eyeName);
}

void MarketplaceLoginPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslateUi();
    }
}

void MarketplaceLoginPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rerunning on every resize lets crossing WideWidth (1024) show or hide the side panel and
    // move the alert at once.
    placePanels();
}

void MarketplaceLoginPage::placePanels() {
    const bool wide = width() >= WideWidth;
    // Whether an alert is shown is derived only from the title text, so clearing the title alone
    // is enough to hide it.
    const bool alertShown = !m_alertTitle->text().isEmpty();
    m_sidePanel->setVisible(wide);
    m_features->setVisible(!alertShown);
    // On wide windows the alert takes the feature list's place; on narrow ones it is pinned
    // at the bottom of the screen.
    QBoxLayout* target = wide ? m_sideLayout : m_bottomLayout;
    // The alert is reparented only when its parent differs from the target, so repeated resizes on
    // the same side of WideWidth do not add it again; the narrow parent is the form column, found
    // as the back button's parent.
    if (m_alert->parentWidget() !=
        (wide ? static_cast<QWidget*>(m_sidePanel) : m_back->parentWidget())) {
        m_alert->setParent(wide ? static_cast<QWidget*>(m_sidePanel) : m_back->parentWidget());
        if (wide) {
            // Index 1 is just after the top stretch, ahead of the feature list that is hidden
            // while the alert shows, so the alert takes its place.
            m_sideLayout->insertWidget(1, m_alert);
        } else {
            target->addWidget(m_alert);
        }
    }
    // setParent hides a widget, so visibility must be set again here after every move.
    m_alert->setVisible(alertShown);
}

void MarketplaceLoginPage::showAccountAlert(const AccountAlert& alert) {
    m_alertTitle->setText(alert.title);
    m_alertText->setText(alert.text);
    m_alertDate->setText(alert.date);
    // The clock row is hidden when the alert has no date.
    m_alertDateRow->setVisible(!alert.date.isEmpty());
    placePanels();
}

void MarketplaceLoginPage::clearAccountAlert() {
    m_alertTitle->clear();
    placePanels();
}

void MarketplaceLoginPage::setBusy(bool busy) {
    m_busy = busy;
    // Email, password and eye are locked while busy; the back button and server panel stay usable.
    for (QWidget* w : std::initializer_list<QWidget*>{m_email, m_password, m_eye}) {
        w->setEnabled(!busy);
    }
    ui::setBusy(m_submit, busy);
}

void MarketplaceLoginPage::saveServerUrl() {
    // When the store refuses the address the panel stays open so it can be corrected.
    if (!m_auth.setSiteUrl(m_serverUrl->text())) {
        notify::error(i18n().t(QStringLiteral("marketLogin.badUrl")));
        return;
    }
    // Unchecking closes the panel through the toggle's handler.
    m_serverToggle->setChecked(false);
    notify::success(i18n().t(QStringLiteral("marketLogin.urlSaved")));
}

void MarketplaceLoginPage::submit() {
    if (m_busy) {
        return;
    }
    // Any previous alert is cleared before validation, so even an attempt refused for empty fields
    // removes it.
    clearAccountAlert();
    // The email is trimmed but the password is used as typed, so a password made only of spaces
    // passes the empty check.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    if (email.isEmpty() || password.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("loyaltySettings.fillAll")));
        return;
    }
    setBusy(true);
    // With no provider set, or a provider returning nullopt, the request carries no device id.
    const std::optional<QString> deviceId = m_deviceId ? m_deviceId() : std::nullopt;
    // The client outlives any screen, so the answer is taken on it and handed to the page
    // only while the page still exists.
    QPointer<MarketplaceLoginPage> self(this);
    // These pointers are used by the success handler even when self is null, so the store is
    // updated even if the page was closed while the request ran.
    AuthStore* auth = &m_auth;
    api::MarketplaceClient* client = &m_client;
    api::auth::loginToMarketplace(m_client, email, password, deviceId)
        .then(&m_client,
              [self, auth, client](const api::MarketplaceLogin& login) {
                  auth->setMarketplaceToken(login.token);
                  auth->setBackendMode(QStringLiteral("marketplace"));
                  auth->setUser(login.user);
                  // The activity hook is optional and only called when set.
                  if (client->activityHooks().updateMarketplaceActivity) {
                      client->activityHooks().updateMarketplaceActivity();
                  }
                  notify::success(i18n().t(QStringLiteral("marketplace.welcome"),
                                           {{QStringLiteral("name"), login.user.full_name}},
                                           QStringLiteral("Bienvenue, {{name}} !")));
                  // Only the busy state and navigation depend on the page; both are skipped once
                  // it is gone.
                  if (self) {
                      self->setBusy(false);
                      emit self->navigate(QStringLiteral("/"));
                  }
              })
        .onFailed(&m_client, [self](const api::HttpError& error) {
            // The two accounts are independent: a refused marketplace sign-in leaves the
            // ERPNext credentials as they are, and stores no token.
            QString message =
                error.kind() == api::HttpError::Kind::Status ? error.serverMessage() : QString();
            // The message is chosen in order: the server's message for a status error, then the
            // error's own message, then the translated generic failure text.
            if (message.isEmpty()) {
                message = error.message();
            }
            if (message.isEmpty()) {
                message = i18n().t(QStringLiteral("marketSettings.signInFailed"));
            }
            // A closed page gets neither alert nor notice for the failure.
            if (!self) {
                return;
            }
            self->setBusy(false);
            // An exact match on the inactive-account text shows the alert built from the error
            // body in place of a notice.
            if (message == kNotActive) {
                self->showAccountAlert(AccountAlert::fromErrorBody(error.body()));
                return;
            }
            // Every other failure is logged and shown as an error notice.
            qWarning("Login error: %s", qPrintable(message));
            notify::error(message);
        });
}

} // namespace kelvaro
