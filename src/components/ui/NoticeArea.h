#pragma once

#include "store/Notices.h"

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace kelvaro::ui {

// The window's notice area: the notices posted through kelvaro::notify stacked at the window's
// top right, newest at the bottom, each closing by itself after DurationMs. Make one per window;
// it follows the window's size and stays above its content. Notices take no clicks: they sit
// where screens put their main action ("Add Customer" right after a customer was saved), and a
// click there must reach that action, not dismiss the notice.
class NoticeArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int DurationMs = 3000;

    explicit NoticeArea(QWidget* window);

    // The texts shown now, oldest first.
    QStringList texts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNotice(NoticeKind kind, const QString& text);
    void place();

    QVBoxLayout* m_column;
};

} // namespace kelvaro::ui
