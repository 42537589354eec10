#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QChartView;

namespace kelvaro::charts {

// Horizontal bars of shares in percent (0 to 100), one row per part, each in its own colour:
// the split of the revenue between counter sales and repairs. The accessible description
// reads the shares out.
class ShareBars : public QWidget {
    Q_OBJECT
public:
    struct Share {
        QString label;
        double percent = 0;
        QColor colour;
    };

    explicit ShareBars(QWidget* parent = nullptr);

    void setShares(const QList<Share>& shares);
    QList<Share> shares() const { return m_shares; }
    QChartView* view() const { return m_view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QList<Share> m_shares;
    QChartView* m_view;
};

} // namespace kelvaro::charts
