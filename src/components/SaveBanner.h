#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kelvaro {

namespace hooks {
class SaveStatus;
}

// The bar across the top of the window while changes are not on disk: says that they are kept
// in memory, why the save failed ("Disk full"), and offers to retry now. Hidden while saves
// succeed; it goes away by itself once one does.
class SaveBanner : public QWidget {
    Q_OBJECT
public:
    explicit SaveBanner(hooks::SaveStatus& status, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    hooks::SaveStatus& m_status;
    QLabel* m_text;
    QPushButton* m_retry;
};

} // namespace kelvaro
