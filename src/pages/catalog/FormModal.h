#pragma once

#include "components/ui/Modal.h"

#include <QList>

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvaro::pages::catalog {

// The frame of every catalogue dialog: a form, then Cancel and Save. While a save runs, the
// fields, Cancel and the close button are disabled and Save shows it is busy. Enter in a
// one-line field or Save asks for submitted().
class FormModal : public ui::Modal {
    Q_OBJECT
public:
    explicit FormModal(QWidget* owner, Size size = Size::Md);

    bool isSaving() const { return m_saving; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void submitted();
    // After a successful save, once the dialog has closed.
    void saved();

protected:
    QFormLayout* form() const { return m_form; }
    QVBoxLayout* body() const { return m_body; }
    // Adds a labelled row; the label becomes the field's accessible name via setLabel().
    QLabel* addRow(QWidget* field);
    QLabel* addRow(QLayout* fields);
    static void setLabel(QLabel* label, QWidget* field, const QString& text);
    virtual void setSaving(bool saving);
    // Ends a successful save: notice, close, saved().
    void finishSave(const QString& notice);
    // Ends a failed save: logs "<logContext> <message>" and shows `notice`; the dialog stays.
    void failSave(const char* logContext, const QString& message, const QString& notice);
    void retranslateButtons();

private:
    QVBoxLayout* m_body;
    QFormLayout* m_form;
    QPushButton* m_cancel;
    QPushButton* m_save;
    bool m_saving = false;
};

} // namespace kelvaro::pages::catalog
