#pragma once

#include "components/ui/RecordListModel.h"

#include <QJsonObject>
#include <QListView>

#include <functional>

namespace kelvaro::pages::intake {

// A long pick list of records (customers, brands, models, services, products): one list model,
// a delegate drawing a title and a second line, a mark on the chosen records, never a widget
// per row. A click, Enter or Space picks the current record.
class RecordListView : public QListView {
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);

    ui::RecordListModel* records() const { return m_model; }
    // The two lines of a row (no `detail`: one line); the title is also the row's accessible
    // text.
    void setLines(std::function<QString(const QJsonObject&)> title,
                  std::function<QString(const QJsonObject&)> detail);
    // Records drawn as chosen (marked and highlighted).
    void setChosen(std::function<bool(const QJsonObject&)> chosen);
    bool isChosen(const QJsonObject& record) const { return m_chosen && m_chosen(record); }
    QString detailOf(const QJsonObject& record) const {
        return m_detail ? m_detail(record) : QString();
    }
    int lineCount() const { return m_detail ? 2 : 1; }
    // Redraws the marks after the chosen set changed.
    void refreshMarks();
    // Height of `rows` rows, for lists shown at a fixed height.
    void setVisibleRows(int rows);

signals:
    void picked(const QJsonObject& record);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ui::RecordListModel* m_model;
    std::function<QString(const QJsonObject&)> m_detail;
    std::function<bool(const QJsonObject&)> m_chosen;
};

} // namespace kelvaro::pages::intake
