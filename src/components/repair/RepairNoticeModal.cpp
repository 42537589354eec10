/*
 * Builds the customer-notice dialog and drives it. openFor resets the state, starts a customer
 * query and fills the message from a template. readCustomer turns the customer's and the repair's
 * contacts into the channels on offer, and renderChannels shows them as radio buttons. send checks
 * the choice and the message, builds a link with notices::noticeLink and hands it to the opener,
 * and only after that records the notice, with the dialog locked while that request runs. Changing
 * the kind or the language refills the message and drops any edit.
 */
#include "components/repair/RepairNoticeModal.h"

#include "components/repair/NoticeTexts.h"
#include "components/repair/RepairFormat.h"
#include "components/ui/Style.h"
#include "hooks/QueryObserver.h"
#include "hooks/useCustomers.h"
#include "hooks/useRepairNotices.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "notices/NoticeSettings.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro::repair {

using notices::Channel;
using notices::NoticeKind;

namespace {

// Button i of m_channelButtons stands for Channels[i]; renderChannels and send both rely on this
// shared order.
constexpr Channel Channels[] = {Channel::WhatsApp, Channel::Sms, Channel::Email};

// Gives the trimmed string, or empty when the value is missing or is not a string.
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue value = o.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// Lets a field from the customer's record win over the repair's own, with an empty result when
// every text is empty.
QString firstOf(std::initializer_list<QString> texts) {
    for (const QString& t : texts) {
        if (!t.isEmpty()) {
            return t;
        }
    }
    return {};
}

QLabel* label(QWidget* parent, const char* name, ui::TextRole role = ui::TextRole::Body) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ui::setTextRole(l, role);
    return l;
}

// Each case except Empty passes the contact that failed as the "contact" value.
QString problemText(notices::ContactProblem problem, const QString& contact) {
    const QVariantMap values{{QStringLiteral("contact"), contact}};
    switch (problem) {
    case notices::ContactProblem::None:
        return {};
    case notices::ContactProblem::Empty:
        return i18n().t(QStringLiteral("notices.problemEmpty"));
    case notices::ContactProblem::InvalidPhone:
        return i18n().t(QStringLiteral("notices.problemInvalidPhone"), values);
    case notices::ContactProblem::TooShort:
        return i18n().t(QStringLiteral("notices.problemTooShort"), values);
    case notices::ContactProblem::TooLong:
        return i18n().t(QStringLiteral("notices.problemTooLong"), values);
    case notices::ContactProblem::InvalidEmail:
        return i18n().t(QStringLiteral("notices.problemInvalidEmail"), values);
    }
    return {};
}

// WhatsApp keeps its fixed name; SMS and email are translated.
QString channelName(Channel channel) {
    switch (channel) {
    case Channel::WhatsApp:
        return QStringLiteral("WhatsApp");
    case Channel::Sms:
        return i18n().t(QStringLiteral("notices.sms"));
    case Channel::Email:
        return i18n().t(QStringLiteral("notices.email"));
    }
    return {};
}

} // namespace

bool RepairNoticeModal::openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// Widgets start with empty texts. The retranslateUi call at the end fills them and hides every
// channel button, because m_contacts is still empty.
RepairNoticeModal::RepairNoticeModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg)
    , m_services(services) {
    setObjectName(QStringLiteral("repairNoticeModal"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);

    m_intro = label(content, "noticeIntro", ui::TextRole::Muted);
    column->addWidget(m_intro);

    auto* form = new QFormLayout;
    m_kindLabel = label(content, "");
    m_kind = new QComboBox(content);
    m_kind->setObjectName(QStringLiteral("noticeKind"));
    for (const NoticeKind kind : notices::AllNoticeKinds) {
        // The item data holds the kind id; currentKind maps it back, and retranslateUi builds each
        // item's text key from it.
        m_kind->addItem(QString(), notices::kindId(kind));
    }
    m_kindLabel->setBuddy(m_kind);
    form->addRow(m_kindLabel, m_kind);
    m_languageLabel = label(content, "");
    m_language = new QComboBox(content);
    m_language->setObjectName(QStringLiteral("noticeLanguage"));
    for (const I18n::Language& language : I18n::languages()) {
        // The item data holds the language code that openFor matches and that fillMessage passes
        // to the catalogue.
        m_language->addItem(language.name, language.code);
    }
    m_languageLabel->setBuddy(m_language);
    form->addRow(m_languageLabel, m_language);

    m_channelLabel = label(content, "");
    auto* channelBox = new QWidget(content);
    auto* channelColumn = new QVBoxLayout(channelBox);
    channelColumn->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(channelBox);
    for (const Channel channel : Channels) {
        auto* b = new QRadioButton(channelBox);
        b->setObjectName(QStringLiteral("noticeChannel-") + notices::channelId(channel));
        group->addButton(b);
        channelColumn->addWidget(b, 0, Qt::AlignLeading);
        m_channelButtons.append(b);
    }
    m_noContact = label(channelBox, "noticeNoContact", ui::TextRole::Error);
    channelColumn->addWidget(m_noContact);
    form->addRow(m_channelLabel, channelBox);
    column->addLayout(form);

    m_messageLabel = label(content, "", ui::TextRole::Strong);
    column->addWidget(m_messageLabel, 0, Qt::AlignLeading);
    m_message = new QPlainTextEdit(content);
    m_message->setObjectName(QStringLiteral("noticeMessage"));
    m_message->setTabChangesFocus(true);
    m_message->setMinimumHeight(120);
    m_messageLabel->setBuddy(m_message);
    column->addWidget(m_message);
    m_error = label(content, "noticeError", ui::TextRole::Error);
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QDialogButtonBox(content);
    m_cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("noticeCancel"));
    m_send = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_send->setObjectName(QStringLiteral("noticeSend"));
    ui::setButtonKind(m_send, ui::ButtonKind::Primary);
    column->addWidget(buttons);
    setContent(content);

    // Either change rewrites the whole message, so any edit the user made is lost.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { fillMessage(); });
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] { fillMessage(); });
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { setError({}); });
    connect(group, &QButtonGroup::buttonClicked, this, [this] { setError({}); });
    // Cancel is ignored while a notice is being recorded.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_sending) {
            close();
        }
    });
    connect(m_send, &QPushButton::clicked, this, &RepairNoticeModal::send);
    retranslateUi();
}

void RepairNoticeModal::openFor(const QJsonObject& repair, std::optional<NoticeKind> kind) {
    m_repair = repair;
    m_customer = {};
    m_sending = false;
    setCloseEnabled(true);
    ui::setBusy(m_send, false);
    if (!kind) {
        // With no kind given, the status chooses one; if that gives none either, ReadyForPickup is
        // used below.
        kind = notices::noticeKindForStatus(text(repair, "status"));
    }
    // Blocked so the two index changes don't each run fillMessage; it runs once below, after the
    // customer is read.
    const QSignalBlocker kindBlocker(m_kind);
    const QSignalBlocker languageBlocker(m_language);
    m_kind->setCurrentIndex(
        std::max(0, m_kind->findData(notices::kindId(kind.value_or(NoticeKind::ReadyForPickup)))));
    m_language->setCurrentIndex(std::max(0, m_language->findData(i18n().displayLanguage())));
    // Disconnected before its deferred deletion, so a late changed signal from the old query can't
    // overwrite this repair's contacts.
    if (m_customerQuery != nullptr) {
        m_customerQuery->disconnect(this);
        m_customerQuery->deleteLater();
    }
    // With no observer, readCustomer works only from the repair's own contact fields.
    m_customerQuery = hooks::useCustomer(m_services, text(repair, "customer"), this);
    if (m_customerQuery != nullptr) {
        connect(m_customerQuery, &hooks::QueryObserver::changed, this,
                &RepairNoticeModal::readCustomer);
    }
    // Runs at once with whatever data is already there; the changed signal runs it again whenever
    // the query updates.
    readCustomer();
    fillMessage();
    setError({});
    retranslateUi();
    open();
}

void RepairNoticeModal::readCustomer() {
    // Without data, m_customer keeps its value, which openFor has just emptied.
    if (m_customerQuery != nullptr && m_customerQuery->hasData()) {
        m_customer = m_customerQuery->data<QJsonObject>();
    }
    // The customer's record first; the repair keeps the number and address given at intake.
    const QString mobile =
        firstOf({text(m_customer, "mobile_no"), text(m_repair, "contact_number")});
    // Falls back to the mobile number, so a customer who has only a mobile is offered WhatsApp and
    // SMS with the same number.
    const QString whatsapp = firstOf({text(m_customer, "whatsappNumber"), mobile});
    const QString email = firstOf({text(m_customer, "email_id"), text(m_repair, "email")});
    m_contacts.clear();
    // Channels without a value are skipped, which keeps m_contacts in WhatsApp, SMS, email order.
    const Contact all[] = {
        {Channel::WhatsApp, whatsapp}, {Channel::Sms, mobile}, {Channel::Email, email}};
    for (const Contact& contact : all) {
        if (!contact.value.isEmpty()) {
            m_contacts.append(contact);
        }
    }
    renderChannels();
}

// Shows one button for each contact. It keeps the user's checked channel if that button is still
// shown, else it checks the first shown one: with only SMS and email, WhatsApp is hidden and SMS
// is checked unless email already was.
void RepairNoticeModal::renderChannels() {
    QRadioButton* firstShown = nullptr;
    bool checkedShown = false;
    for (int i = 0; i < m_channelButtons.size(); ++i) {
        QRadioButton* b = m_channelButtons.at(i);
        // Matches by channel rather than by position, since m_contacts may skip channels.
        const auto contact =
            std::find_if(m_contacts.cbegin(), m_contacts.cend(),
                         [&](const Contact& c) { return c.channel == Channels[i]; });
        const bool shown = contact != m_contacts.cend();
        b->setVisible(shown);
        if (shown) {
            // The mark keeps "+216 20 111 222" in its order in a right-to-left dialog.
            b->setText(channelName(Channels[i]) + QStringLiteral(" \u00b7 ") + QChar(0x200E) +
                       contact->value);
            b->setAccessibleName(channelName(Channels[i]) + QLatin1Char(' ') + contact->value);
            firstShown = firstShown != nullptr ? firstShown : b;
            // A hidden button can stay checked from an earlier repair, so only a shown checked
            // button counts.
            checkedShown = checkedShown || b->isChecked();
        }
    }
    if (!checkedShown && firstShown != nullptr) {
        firstShown->setChecked(true);
    }
    m_noContact->setVisible(m_contacts.isEmpty());
    // Send stays off while a record is in progress, even when the channels are drawn again during
    // it.
    m_send->setEnabled(!m_contacts.isEmpty() && !m_sending);
}

QList<Channel> RepairNoticeModal::channels() const {
    QList<Channel> list;
    for (const Contact& contact : m_contacts) {
        list.append(contact.channel);
    }
    return list;
}

QString RepairNoticeModal::message() const {
    return m_message->toPlainText();
}

std::optional<NoticeKind> RepairNoticeModal::currentKind() const {
    const QString id = m_kind->currentData().toString();
    for (const NoticeKind kind : notices::AllNoticeKinds) {
        if (notices::kindId(kind) == id) {
            return kind;
        }
    }
    return std::nullopt;
}

QString RepairNoticeModal::currentLanguage() const {
    return m_language->currentData().toString();
}

// effectiveTemplate chooses between the template stored for this kind and language and the
// catalogue text. The result is filled from the repair: customer name, tracking id (else the
// repair's name), brand and device, and the formatted balance.
void RepairNoticeModal::fillMessage() {
    const NoticeKind kind = currentKind().value_or(NoticeKind::ReadyForPickup);
    const QString language = currentLanguage();
    const QString builtIn =
        catalogueText(language, QStringLiteral("notices.template.") + notices::kindId(kind));
    const QString stored = m_services.settings != nullptr
                               ? notices::storedTemplate(*m_services.settings, kind, language)
                               : QString();
    const QString device = QStringList{text(m_repair, "brand"), text(m_repair, "device")}
                               .join(QLatin1Char(' '))
                               .trimmed();
    // Without settings, the shop name is fixed and the shop phone stays empty.
    notices::NoticeValues values{text(m_repair, "customer_name"),
                                 firstOf({text(m_repair, "tracking_id"), text(m_repair, "name")}),
                                 device,
                                 money::format(balanceOf(m_repair)),
                                 QStringLiteral("Kelvaro"),
                                 QString()};
    if (m_services.settings != nullptr) {
        values.shopName = notices::shopName(*m_services.settings);
        values.shopPhone = notices::shopPhone(*m_services.settings);
    }
    m_message->setPlainText(
        notices::fillTemplate(notices::effectiveTemplate(stored, builtIn), values).trimmed());
    setError({});
}

// Order matters here: the link must open before anything is recorded, and only a successful record
// closes the dialog. A failed record leaves the dialog open so the user can send again.
void RepairNoticeModal::send() {
    if (m_sending) {
        return;
    }
    int checked = -1;
    // Hidden buttons are skipped, because a stale check can stay on a channel this customer has no
    // contact for.
    for (int i = 0; i < m_channelButtons.size(); ++i) {
        if (!m_channelButtons.at(i)->isHidden() && m_channelButtons.at(i)->isChecked()) {
            checked = i;
        }
    }
    const auto contact =
        std::find_if(m_contacts.cbegin(), m_contacts.cend(), [&](const Contact& c) {
            return checked >= 0 && c.channel == Channels[checked];
        });
    // When no shown channel is checked, or there are no contacts at all, the error is the same as
    // for an empty contact.
    if (contact == m_contacts.cend()) {
        setError(problemText(notices::ContactProblem::Empty, {}));
        return;
    }
    const Channel channel = contact->channel;
    const QString message = m_message->toPlainText();
    if (message.trimmed().isEmpty()) {
        setError(i18n().t(QStringLiteral("notices.emptyMessage")));
        return;
    }
    const QString language = currentLanguage();
    const QString countryCode = m_services.settings != nullptr
                                    ? notices::defaultCountryCode(*m_services.settings)
                                    : QStringLiteral("+216");
    // The catalogue subject in the chosen language, with only the customer, the tracking id and
    // the shop name filled.
    const QString subject = notices::fillTemplate(
        catalogueText(language, QStringLiteral("notices.subject")),
        {text(m_repair, "customer_name"),
         firstOf({text(m_repair, "tracking_id"), text(m_repair, "name")}), QString(), QString(),
         m_services.settings != nullptr ? notices::shopName(*m_services.settings)
                                        : QStringLiteral("Kelvaro"),
         QString()});
    const notices::NoticeLink link =
        notices::noticeLink(channel, contact->value, subject, message, countryCode);
    if (!link.isValid()) {
        setError(problemText(link.problem, contact->value));
        return;
    }
    // A missing opener counts as a failure to open, and nothing is recorded.
    if (!m_opener || !m_opener(link.url)) {
        setError(i18n().t(QStringLiteral("notices.openFailed")));
        return;
    }
    // From here on, closing and sending are locked until the record request finishes.
    m_sending = true;
    setCloseEnabled(false);
    ui::setBusy(m_send, true);
    m_send->setEnabled(false);
    // Copied for the callback, because link lives only in this call.
    const QUrl url = link.url;
    whenFinished(
        this,
        hooks::useRecordRepairNotice(m_services, text(m_repair, "name"),
                                     notices::channelId(channel)),
        [this, channel, url] {
            m_sending = false;
            setCloseEnabled(true);
            ui::setBusy(m_send, false);
            notify::success(i18n().t(QStringLiteral("notices.recorded")));
            emit sent(channel, url);
            close();
        },
        [this](const QString& error) {
            qWarning().noquote() << "Error recording notice:" << error;
            m_sending = false;
            setCloseEnabled(true);
            ui::setBusy(m_send, false);
            // Send is turned back on only after a failure; after a success the dialog closes, and
            // openFor resets it on the next opening.
            m_send->setEnabled(true);
            notify::error(i18n().t(QStringLiteral("notices.recordFailed")));
        });
}

// An empty text hides the error line.
void RepairNoticeModal::setError(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

// Retranslates the labels only; the message keeps the language chosen in the notice's own combo.
void RepairNoticeModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

// The kind items follow the interface language through notices.kinds.<id>, while the language
// items keep the names I18n::languages gave them.
void RepairNoticeModal::retranslateUi() {
    const I18n& tr = i18n();
    setTitle(tr.t(QStringLiteral("notices.title")));
    m_intro->setText(tr.t(QStringLiteral("notices.intro"),
                          {{QStringLiteral("name"), text(m_repair, "customer_name")}}));
    m_kindLabel->setText(tr.t(QStringLiteral("notices.kind")));
    m_kind->setAccessibleName(m_kindLabel->text());
    for (int i = 0; i < m_kind->count(); ++i) {
        m_kind->setItemText(
            i, tr.t(QStringLiteral("notices.kinds.") + m_kind->itemData(i).toString()));
    }
    m_languageLabel->setText(tr.t(QStringLiteral("notices.language")));
    m_language->setAccessibleName(m_languageLabel->text());
    m_channelLabel->setText(tr.t(QStringLiteral("notices.channel")));
    m_noContact->setText(tr.t(QStringLiteral("notices.noContact")));
    m_messageLabel->setText(tr.t(QStringLiteral("notices.message")));
    m_message->setAccessibleName(m_messageLabel->text());
    m_cancel->setText(tr.t(QStringLiteral("common.cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_send->setText(tr.t(QStringLiteral("notices.send")));
    m_send->setAccessibleName(m_send->text());
    // Reruns so the translated channel names follow the new language.
    renderChannels();
}

} // namespace kelvaro::repair
