/*
 * Creates a brand or renames an existing one in a single dialog whose mode is set by m_brand.
 * openForNew empties it, and openForEdit stores the brand and pre-fills its name. The submit
 * button is enabled only for a non-blank name, and submit sends useCreateBrand or useUpdateBrand
 * with the raw field text. While a request runs, setRunning locks the field and the buttons. A
 * success invalidates the localBrands query, closes the dialog and emits saved.
 */
#include "pages/devices/DeviceBrandModal.h"

#include "components/ui/Style.h"
#include "hooks/QueryCache.h"
#include "hooks/useDevices.h"
#include "i18n/I18n.h"
#include "utils/Futures.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

DeviceBrandModal::DeviceBrandModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("deviceBrandModal"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("brandNameField"));
    m_nameLabel = new QLabel(content);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setBuddy(m_name);
    form->addRow(m_nameLabel, m_name);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(content);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_submit = buttons->addButton(QDialogButtonBox::Ok);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    // This is the default button, and returnPressed below also calls submit, so Enter in the field
    // submits.
    m_submit->setDefault(true);
    ui::setButtonKind(m_submit, ui::ButtonKind::Primary);
    layout->addWidget(buttons);
    setContent(content);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_running) {
            close();
        }
    });
    connect(m_submit, &QPushButton::clicked, this, &DeviceBrandModal::submit);
    connect(m_name, &QLineEdit::returnPressed, this, &DeviceBrandModal::submit);
    // A whitespace-only name keeps submit disabled: for example, "  " trims to empty.
    connect(m_name, &QLineEdit::textChanged, this,
            [this] { m_submit->setEnabled(!m_running && !m_name->text().trimmed().isEmpty()); });
    retranslateUi();
}

void DeviceBrandModal::openForNew() {
    // Clearing the optional switches the title, the button text and submit into create mode.
    m_brand.reset();
    m_name->clear();
    setRunning(false);
    retranslateUi();
    open();
    m_name->setFocus();
}

void DeviceBrandModal::openForEdit(const DeviceBrand& brand) {
    m_brand = brand;
    // The field is pre-filled with the current name, and setRunning then computes the enabled
    // state from that text.
    m_name->setText(brand.name);
    setRunning(false);
    retranslateUi();
    open();
    m_name->setFocus();
}

void DeviceBrandModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void DeviceBrandModal::retranslateUi() {
    const I18n& t = i18n();
    setTitle(isEditing() ? i18n().t(QStringLiteral("devicesScreen.editBrand"))
                         : t.t(QStringLiteral("devices.addBrand")));
    // The visible label gets a required marker, while the accessible name is set without it.
    m_nameLabel->setText(t.t(QStringLiteral("devices.brandName")) + QStringLiteral(" *"));
    m_name->setAccessibleName(t.t(QStringLiteral("devices.brandName")));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("devicesScreen.brandHint")));
    m_cancel->setText(t.t(QStringLiteral("common.cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_submit->setText(isEditing() ? t.t(QStringLiteral("common.save"))
                                  : t.t(QStringLiteral("devices.createBrand")));
    m_submit->setAccessibleName(m_submit->text());
}

void DeviceBrandModal::setRunning(bool running) {
    m_running = running;
    m_name->setEnabled(!running);
    m_cancel->setEnabled(!running);
    setCloseEnabled(!running);
    ui::setBusy(m_submit, running);
    // Recomputed here because textChanged does not fire when only the busy state changes.
    m_submit->setEnabled(!running && !m_name->text().trimmed().isEmpty());
}

void DeviceBrandModal::submit() {
    // Also guards the Return key path, which does not go through the button, so a blank name is
    // still rejected there.
    if (m_running || !m_submit->isEnabled() || !isOpen()) {
        return;
    }
    // Read before setRunning disables the field.
    const QString name = m_name->text();
    setRunning(true);
    auto done = [this](const auto&) {
        setRunning(false);
        if (!isEditing()) {
            m_name->clear();
        }
        close();
        // queryCache may be null. In that case no refresh is requested, and saved is still
        // emitted.
        if (m_services.queryCache) {
            m_services.queryCache->invalidateQueries({QStringLiteral("localBrands")});
        }
        emit saved();
    };
    if (m_brand) {
        // Edit mode updates by the stored brand's id, while create mode passes only the name.
        whenFinished(this, hooks::useUpdateBrand(m_services, m_brand->id, name), done,
                     [this](const QString& message) {
                         // A failure logs the message and unlocks the form, leaving the dialog
                         // open with the typed name.
                         qWarning("Failed to update brand: %s", qPrintable(message));
                         setRunning(false);
                     });
    } else {
        whenFinished(this, hooks::useCreateBrand(m_services, name), done,
                     [this](const QString& message) {
                         qWarning("Failed to create brand: %s", qPrintable(message));
                         setRunning(false);
                     });
    }
}

} // namespace kelvaro::pages
