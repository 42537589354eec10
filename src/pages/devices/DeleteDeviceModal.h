/*
 * Declares the deletion confirmation dialog. Callers open it with openFor, passing the kind, id
 * and display name. The dialog then deletes on its own and reports success only through deleted.
 * m_running blocks a second confirm, and closing, while a request is pending.
 */
#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"

class QLabel;
class QPushButton;

namespace kelvaro::pages {

// "Confirmer la suppression" of a local brand or model on the devices screen.
class DeleteDeviceModal : public ui::Modal {
    Q_OBJECT
public:
    enum class Kind { Brand, Device };

    DeleteDeviceModal(const Services& services, QWidget* owner);

    void openFor(Kind kind, const QString& id, const QString& name);
    QPushButton* deleteButton() const { return m_delete; }
    QString question() const;

signals:
    void deleted(Kind kind);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void confirm();
    void setRunning(bool running);

    Services m_services;
    Kind m_kind = Kind::Device;
    QString m_id;
    QString m_name;
    bool m_running = false;
    QLabel* m_question;
    QLabel* m_warning;
    QPushButton* m_cancel;
    QPushButton* m_delete;
};

} // namespace kelvaro::pages
