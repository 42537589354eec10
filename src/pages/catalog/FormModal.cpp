/*
 * Supplies the shared frame of the catalogue dialogs: a form layout above Cancel and Save, label
 * helpers that keep accessible names in step with the labels, and a saving state that locks the
 * dialog. Subclasses add rows, connect submitted() to their own submit, call setSaving(true)
 * before starting an asynchronous save, and end it with finishSave() or failSave(). Both of those
 * clear the saving state.
 */
#include "pages/catalog/FormModal.h"

#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages::catalog {

FormModal::FormModal(QWidget* owner, Size size)
    : ui::Modal(owner, size) {
    auto* content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    m_form = new QFormLayout;
    // Every label sits above its field rather than beside it.
    m_form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_form->setVerticalSpacing(10);
    m_body->addLayout(m_form);
    auto* buttons = new QDialogButtonBox(content);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = buttons->addButton(QDialogButtonBox::Save);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    ui::setButtonKind(m_save, ui::ButtonKind::Primary);
    m_body->addWidget(buttons);
    setContent(content);
    // Cancel is ignored while a save runs, so the dialog cannot close under an operation still in
    // progress.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving) {
            close();
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Save emits submitted() only when no save is running and the dialog is open, so a
        // repeated click or Enter press does not start a second save.
        if (!m_saving && isOpen()) {
            emit submitted();
        }
    });
    retranslateButtons();
}

// The label's buddy is the field, so the label's shortcut focuses the field. For a QLineEdit,
// Enter clicks Save and goes through the same checks as a mouse click.
QLabel* FormModal::addRow(QWidget* field) {
    auto* label = new QLabel(content());
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    m_form->addRow(label, field);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        connect(line, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    }
    return label;
}

// A row of several widgets gets a label with no buddy. Its accessible naming is left to the
// caller.
QLabel* FormModal::addRow(QLayout* fields) {
    auto* label = new QLabel(content());
    label->setTextFormat(Qt::PlainText);
    m_form->addRow(label, fields);
    return label;
}

// The accessible name drops a trailing " *" required marker; for example, "Marque *" gives the
// name "Marque". With a null field, only the label text changes.
void FormModal::setLabel(QLabel* label, QWidget* field, const QString& text) {
    label->setText(text);
    if (field) {
        QString name = text;
        if (name.endsWith(QLatin1String(" *"))) {
            name.chop(2);
        }
        field->setAccessibleName(name);
    }
}

// Visits the field cell of each form row and toggles either the widget itself or the widgets
// directly inside the row's layout. Cancel, the close button and Save's busy state follow the same
// flag.
void FormModal::setSaving(bool saving) {
    m_saving = saving;
    for (int row = 0; row < m_form->rowCount(); ++row) {
        if (QLayoutItem* item = m_form->itemAt(row, QFormLayout::FieldRole)) {
            if (QWidget* widget = item->widget()) {
                widget->setEnabled(!saving);
            } else if (QLayout* layout = item->layout()) {
                for (int i = 0; i < layout->count(); ++i) {
                    if (QWidget* w = layout->itemAt(i)->widget()) {
                        w->setEnabled(!saving);
                    }
                }
            }
        }
    }
    m_cancel->setEnabled(!saving);
    setCloseEnabled(!saving);
    ui::setBusy(m_save, saving);
}

void FormModal::finishSave(const QString& notice) {
    notify::success(notice);
    // Saving is cleared before close() so the next opening starts unlocked. saved() comes last,
    // once the dialog has closed.
    setSaving(false);
    close();
    emit saved();
}

// The dialog stays open with its input so the user can correct it and submit again.
void FormModal::failSave(const char* logContext, const QString& message, const QString& notice) {
    qWarning("%s %s", logContext, qPrintable(message));
    notify::error(notice);
    setSaving(false);
}

void FormModal::retranslateButtons() {
    m_cancel->setText(i18n().t(QStringLiteral("common.cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_save->setText(i18n().t(QStringLiteral("common.save")));
    m_save->setAccessibleName(m_save->text());
}

} // namespace kelvaro::pages::catalog
