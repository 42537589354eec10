#pragma once

#include <QWidget>

class QLabel;

namespace kelvaro::auth {

// What a role guard shows instead of a screen the user may not open: a shield, "Access
// Denied" and a line saying so.
class AccessDeniedPanel : public QWidget {
    Q_OBJECT
public:
    explicit AccessDeniedPanel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QLabel* m_title;
    QLabel* m_text;
};

} // namespace kelvaro::auth
