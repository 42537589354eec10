#pragma once

#include <QWidget>

namespace kelvaro::repair {

// A small round mark beside a line of the repair screens: an inspection result (a check on
// green, a cross on red, a dash on grey or light grey) or a sourced part's progress (a clock,
// a lorry, a check). Its accessible name is the status it marks.
class StatusMark : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Check, Cross, Dash, FaintDash, Clock, Lorry, None };

    explicit StatusMark(Kind kind, QWidget* parent = nullptr);

    // The mark of an inspection status: "Pass", "Fail", "N/A", anything else.
    static Kind forInspection(const QString& status);
    // The mark of a sourcing line's status: "Ordered", "Shipped", "Received"; None otherwise.
    static Kind forSourcing(const QString& status);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

} // namespace kelvaro::repair
