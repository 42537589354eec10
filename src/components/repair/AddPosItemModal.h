#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"

#include <QJsonObject>

class QLabel;
class QListView;
class QStackedWidget;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class RecordListModel;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::repair {

// The catalogue picker of a repair: the merged product list or the merged service list,
// narrowed by a search, and a click (or Enter) adds the entry to the repair through the
// repair data-access layer. While the addition runs every entry is disabled; a failure keeps
// the picker open.
class AddPosItemModal : public ui::Modal {
    Q_OBJECT
public:
    enum class Kind { Product, Service };

    AddPosItemModal(const Services& services, QWidget* owner);

    void openFor(const QString& repairId, Kind kind);
    Kind kind() const { return m_kind; }
    // Adds `entry` (a record of the list shown) to the repair.
    void pick(const QJsonObject& entry);

    ui::RecordListModel* entries() const { return m_model; }
    QListView* entryView() const { return m_view; }
    bool isSaving() const { return m_saving; }

signals:
    // The entry is added; `repair` is the repair after it.
    void added(const QJsonObject& repair);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showList();
    void updateEmpty();
    void setSaving(bool saving);
    void retranslateUi();

    Services m_services;
    QString m_repairId;
    Kind m_kind = Kind::Product;
    bool m_saving = false;
    hooks::QueryObserver* m_productList = nullptr;
    hooks::QueryObserver* m_serviceList = nullptr;
    ui::SearchInput* m_search;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    QListView* m_view;
    QLabel* m_empty;
    ui::RecordListModel* m_model;
};

} // namespace kelvaro::repair
