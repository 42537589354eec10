/*
 * Confirms deletion of one local brand or device model. openFor records the kind, id and name,
 * refreshes the texts and opens the dialog. confirm then starts the matching hook, useDeleteBrand
 * or useDeleteDeviceModel, with the stored id. While that request runs, setRunning locks the
 * cancel button, the dialog's close control and the delete button, and the completion callbacks
 * unlock them. A success also closes the dialog and emits deleted with the kind.
 */
#include "pages/devices/DeleteDeviceModal.h"

#include "components/ui/Style.h"
#include "hooks/useDevices.h"
#include "i18n/I18n.h"
#include "utils/Futures.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

DeleteDeviceModal::DeleteDeviceModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, Size::Sm)
    , m_services(services) {
    setObjectName(QStringLiteral("deleteDeviceModal"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_question = new QLabel(content);
    m_question->setObjectName(QStringLiteral("deleteQuestion"));
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    m_warning = new QLabel(content);
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    ui::setTextRole(m_warning, ui::TextRole::Muted);
    layout->addWidget(m_question);
    layout->addWidget(m_warning);
    auto* buttons = new QDialogButtonBox(content);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_delete = buttons->addButton(QDialogButtonBox::Ok);
    m_delete->setObjectName(QStringLiteral("confirmDeleteButton"));
    ui::setButtonKind(m_delete, ui::ButtonKind::Danger);
    layout->addWidget(buttons);
    setContent(content);
    // Cancel closes the dialog only when no deletion is running.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_running) {
            close();
        }
    });
    connect(m_delete, &QPushButton::clicked, this, &DeleteDeviceModal::confirm);
    retranslateUi();
}

QString DeleteDeviceModal::question() const {
    // The translation key depends on the kind, and the stored record name fills the name
    // placeholder in either text.
    return i18n().t(m_kind == Kind::Brand ? QStringLiteral("devicesScreen.deleteBrand")
                                          : QStringLiteral("devicesScreen.deleteDevice"),
                    {{QStringLiteral("name"), m_name}});
}

void DeleteDeviceModal::openFor(Kind kind, const QString& id, const QString& name) {
    m_kind = kind;
    m_id = id;
    m_name = name;
    // Clears any busy state left from an earlier request before the new record's texts are shown.
    setRunning(false);
    retranslateUi();
    open();
    // Focus starts on Cancel, not on the delete button.
    m_cancel->setFocus();
}

void DeleteDeviceModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void DeleteDeviceModal::retranslateUi() {
    setTitle(i18n().t(QStringLiteral("devicesScreen.confirmDelete")));
    m_question->setText(question());
    m_warning->setText(i18n().t(QStringLiteral("devicesScreen.irreversible")));
    m_cancel->setText(i18n().t(QStringLiteral("common.cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_delete->setText(i18n().t(QStringLiteral("common.delete")));
    m_delete->setAccessibleName(m_delete->text());
}

void DeleteDeviceModal::setRunning(bool running) {
    m_running = running;
    m_cancel->setEnabled(!running);
    setCloseEnabled(!running);
    ui::setBusy(m_delete, running);
}

void DeleteDeviceModal::confirm() {
    // Ignores repeated clicks while a request runs, and clicks that arrive after the dialog has
    // closed.
    if (m_running || !isOpen()) {
        return;
    }
    setRunning(true);
    // Copied so the deleted signal reports the kind this request was started for, even if m_kind
    // changes before it finishes.
    const Kind kind = m_kind;
    // Clears the busy state first, so the dialog is no longer locked when close runs.
    auto done = [this, kind] {
        setRunning(false);
        close();
        emit deleted(kind);
    };
    // A failure is only logged. The dialog stays open with its buttons unlocked, so the user can
    // confirm again or cancel.
    auto failed = [this](const QString& message) {
        qWarning("Failed to delete: %s", qPrintable(message));
        setRunning(false);
    };
    if (kind == Kind::Brand) {
        whenFinished(this, hooks::useDeleteBrand(m_services, m_id), done, failed);
    } else {
        whenFinished(this, hooks::useDeleteDeviceModel(m_services, m_id), done, failed);
    }
}

} // namespace kelvaro::pages
