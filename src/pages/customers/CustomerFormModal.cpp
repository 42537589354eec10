/*
 * Builds a four-field customer form inside a modal and saves it through the create or update hook,
 * depending on whether an id is being edited. m_editedId decides the mode: retranslateUi reads it
 * for the title and button text, and values reads it to choose which empty fields to send.
 * m_saving, set by setSaving, blocks a second submit and the close control until the save future
 * answers; on success the fields and id are reset before saved is emitted.
 */
#include "pages/customers/CustomerFormModal.h"

#include "components/ui/LoadingSpinner.h"
#include "components/ui/Style.h"
#include "hooks/useCustomers.h"
#include "i18n/I18n.h"
#include "utils/Futures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Telephone fields get dialable-character hints and a fixed left-to-right direction; the other
// fields keep the defaults.
QLineEdit* field(QWidget* parent, const char* objectName, bool telephone = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    if (telephone) {
        edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // Numbers read left to right in every language.
        edit->setLayoutDirection(Qt::LeftToRight);
    }
    return edit;
}

// Plain text so a translated label is never read as markup; the buddy lets the label's shortcut
// move focus to its field.
QLabel* label(QWidget* parent, QLineEdit* buddy) {
    auto* text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setBuddy(buddy);
    return text;
}

} // namespace

CustomerFormModal::CustomerFormModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("customerFormModal"));
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setSpacing(6);
    m_name = field(form, "customerNameField");
    m_phone = field(form, "customerPhoneField", true);
    m_email = field(form, "customerEmailField");
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_whatsapp = field(form, "customerWhatsappField", true);
    m_whatsapp->setPlaceholderText(QStringLiteral("+216 ..."));
    m_nameLabel = label(form, m_name);
    m_phoneLabel = label(form, m_phone);
    m_emailLabel = label(form, m_email);
    m_whatsappLabel = label(form, m_whatsapp);
    // Each label sits above its field, with a small gap before the next pair.
    for (auto [text, edit] :
         {std::pair{m_nameLabel, m_name}, std::pair{m_phoneLabel, m_phone},
          std::pair{m_emailLabel, m_email}, std::pair{m_whatsappLabel, m_whatsapp}}) {
        layout->addWidget(text, 0, Qt::AlignLeft); // leading side, whatever the label's script
        layout->addWidget(edit);
        layout->addSpacing(6);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_spinner = new ui::LoadingSpinner(ui::LoadingSpinner::Size::Sm, form);
    m_spinner->hide();
    m_submit = new QPushButton(form);
    m_submit->setObjectName(QStringLiteral("customerSubmitButton"));
    m_submit->setDefault(true);
    ui::setButtonKind(m_submit, ui::ButtonKind::Primary);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);
    setContent(form);

    // Only the name drives the button, as it is the only required field.
    connect(m_name, &QLineEdit::textChanged, this, &CustomerFormModal::updateSubmit);
    connect(m_submit, &QPushButton::clicked, this, &CustomerFormModal::submit);
    for (QLineEdit* edit : {m_name, m_phone, m_email, m_whatsapp}) {
        // Return in any field submits, but only when the button would accept a click, so a blank
        // name or a running save does nothing.
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (m_submit->isEnabled()) {
                submit();
            }
        });
    }
    // Texts first, then the enabled state, so the dialog starts with a disabled button while the
    // name is empty.
    retranslateUi();
    updateSubmit();
}

// The id is cleared before retranslateUi so the title and button switch back to the create
// wording.
void CustomerFormModal::openForCreate() {
    m_editedId.clear();
    clearFields();
    retranslateUi();
    open();
    m_name->setFocus();
}

// Keys that are missing or not strings fill the field with an empty string; the id is set before
// retranslateUi so the edit wording shows.
void CustomerFormModal::openForEdit(const QJsonObject& customer) {
    m_editedId = customer.value(QStringLiteral("id")).toString();
    m_name->setText(customer.value(QStringLiteral("customer_name")).toString());
    m_phone->setText(customer.value(QStringLiteral("mobile_no")).toString());
    m_email->setText(customer.value(QStringLiteral("email_id")).toString());
    m_whatsapp->setText(customer.value(QStringLiteral("whatsappNumber")).toString());
    retranslateUi();
    open();
    m_name->setFocus();
}

void CustomerFormModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

// The title and button text follow the mode; the WhatsApp label stays the same in every language.
void CustomerFormModal::retranslateUi() {
    const I18n& tr = i18n();
    const bool creating = m_editedId.isEmpty();
    setTitle(creating ? tr.t(QStringLiteral("customers.addCustomer"))
                      : tr.t(QStringLiteral("common.edit")));
    m_nameLabel->setText(tr.t(QStringLiteral("customers.customerName")) + QStringLiteral(" *"));
    m_phoneLabel->setText(tr.t(QStringLiteral("customers.phoneNumber")));
    m_emailLabel->setText(tr.t(QStringLiteral("customers.email")));
    m_whatsappLabel->setText(QStringLiteral("WhatsApp"));
    m_submit->setText(creating ? tr.t(QStringLiteral("customers.createCustomer"))
                               : tr.t(QStringLiteral("common.save")));
    // Each field is announced by its visible label.
    m_name->setAccessibleName(m_nameLabel->text());
    m_phone->setAccessibleName(m_phoneLabel->text());
    m_email->setAccessibleName(m_emailLabel->text());
    m_whatsapp->setAccessibleName(m_whatsappLabel->text());
    m_submit->setAccessibleName(m_submit->text());
}

// A name of only spaces counts as blank.
void CustomerFormModal::updateSubmit() {
    m_submit->setEnabled(!m_saving && !m_name->text().trimmed().isEmpty());
}

// For example, creating with only a name sends {customer_name}, while editing the same form also
// sends mobile_no, email_id and whatsappNumber as empty strings. The name is sent as typed,
// without trimming.
QJsonObject CustomerFormModal::values() const {
    // Empty optional fields are left out on creation (stored as none) but sent on editing, so
    // a cleared phone number is cleared.
    QJsonObject customer{{QStringLiteral("customer_name"), m_name->text()}};
    auto put = [&](const char* key, const QLineEdit* edit) {
        if (!edit->text().isEmpty() || !m_editedId.isEmpty()) {
            customer.insert(QLatin1String(key), edit->text());
        }
    };
    put("mobile_no", m_phone);
    put("email_id", m_email);
    put("whatsappNumber", m_whatsapp);
    return customer;
}

void CustomerFormModal::submit() {
    // Repeats the button's conditions, since submit is also reached from the button's clicked
    // signal and from the return key.
    if (m_saving || m_name->text().trimmed().isEmpty()) {
        return;
    }
    // Captured now so the failure message matches the mode the request was sent in, even if the
    // dialog is reopened meanwhile.
    const bool creating = m_editedId.isEmpty();
    QFuture<QJsonObject> save = creating
                                    ? hooks::useCreateCustomer(m_services, values())
                                    : hooks::useUpdateCustomer(m_services, m_editedId, values());
    // Shows the spinner, blocks closing and disables the button until one of the two callbacks
    // below runs.
    setSaving(true);
    // Bound to the dialog: if it goes away first, nothing is called back.
    whenFinished(
        this, save,
        [this](const QJsonObject& customer) {
            setSaving(false);
            // Reset before close and the signal, so the next openForCreate or a reopen starts
            // empty.
            clearFields();
            m_editedId.clear();
            close();
            emit saved(customer);
        },
        [this, creating](const QString& message) {
            setSaving(false); // the notice already told the user; the fields stay
            qWarning("%s %s",
                     creating ? "Failed to create customer:" : "Failed to update customer:",
                     qPrintable(message));
        });
}

// Every change of the saving state goes through here, so the spinner, the close control and the
// button stay in step.
void CustomerFormModal::setSaving(bool saving) {
    m_saving = saving;
    m_spinner->setVisible(saving);
    setCloseEnabled(!saving);
    updateSubmit();
}

// Clearing the name emits textChanged, which disables the button through updateSubmit.
void CustomerFormModal::clearFields() {
    for (QLineEdit* edit : {m_name, m_phone, m_email, m_whatsapp}) {
        edit->clear();
    }
}

} // namespace kelvaro::pages
