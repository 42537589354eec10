/*
 * Shows a picker that lists either the catalogue's items or its defects, narrows them as the user
 * types, and adds the chosen entry to a repair. openFor sets the repair and kind, clears the
 * search, and creates at most one query observer per kind; that observer is parented to the modal
 * and re-runs showList whenever its data changes while its kind is shown. showList copies the
 * observer's records into the model and turns the stack from the spinner page to the list page,
 * and updateEmpty swaps the list for a "no result" label when nothing matches. pick starts the
 * write, and setSaving locks the list, search and close control until it ends.
 */
#include "components/repair/AddPosItemModal.h"

#include "components/repair/CatalogEntryDelegate.h"
#include "components/repair/RepairFormat.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "hooks/QueryObserver.h"
#include "hooks/useDevices.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "utils/Futures.h"

#include <QDebug>
#include <QEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::repair {

namespace {

// A key that is missing or holds a non-string value gives an empty string.
QString text(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

// Prices may arrive as JSON strings or numbers, so "45.5" and 45.5 both give 45.5; an unparseable
// string or a missing key gives 0.
double price(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// Enter on the current entry picks it, like a click.
class EntryList : public QListView {
public:
    using QListView::QListView;
    // The constructor sets this to the same handler as the click signal, so Enter and a click both
    // end in pick.
    std::function<void(const QModelIndex&)> onPick;

protected:
    // Enter with no current row or no handler falls through to the base view, as do all other
    // keys.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid() && onPick) {
            onPick(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

} // namespace

AddPosItemModal::AddPosItemModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg)
    , m_services(services) {
    setObjectName(QStringLiteral("addPosItemModal"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    m_search = new ui::SearchInput(content);
    m_search->setObjectName(QStringLiteral("posItemSearch"));
    column->addWidget(m_search);

    // Page order matters: index 0 is the loading page and index 1 the list page, which showList
    // and updateEmpty refer to by number.
    m_stack = new QStackedWidget(content);
    m_loading = new QWidget(m_stack);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ui::LoadingSpinner(ui::LoadingSpinner::Size::Md, m_loading), 0,
                             Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    auto* listPane = new QWidget(m_stack);
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ui::RecordListModel(this);
    auto* view = new EntryList(listPane);
    m_view = view;
    m_view->setObjectName(QStringLiteral("posItemList"));
    m_view->setModel(m_model);
    auto* delegate = new CatalogEntryDelegate(m_view);
    // The lines read m_kind when painting, so one delegate shows item names and standard rates for
    // products and defect titles and selling prices for services; the middle line is the record's
    // "name" for both kinds.
    delegate->setLines(
        {[this](const QJsonObject& r) {
             return m_kind == Kind::Product ? text(r, "item_name") : text(r, "defect_title");
         },
         [](const QJsonObject& r) { return text(r, "name"); },
         [this](const QJsonObject& r) {
             return money::format(m_kind == Kind::Product ? price(r, "standard_rate")
                                                          : price(r, "selling_price"));
         }});
    m_view->setItemDelegate(delegate);
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMinimumHeight(320);
    // Takes the whole record from the model's record role; an index with no record gives an empty
    // object, which pick ignores.
    const auto pickIndex = [this](const QModelIndex& index) {
        pick(index.data(ui::RecordListModel::RecordRole).toJsonObject());
    };
    view->onPick = pickIndex;
    connect(m_view, &QListView::clicked, this, pickIndex);
    listLayout->addWidget(m_view);
    m_empty = new QLabel(listPane);
    m_empty->setObjectName(QStringLiteral("posItemEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    ui::setTextRole(m_empty, ui::TextRole::Muted);
    listLayout->addWidget(m_empty);
    m_stack->addWidget(listPane);
    column->addWidget(m_stack, 1);
    setContent(content);

    // Refreshes the empty state on each keystroke as well as on the model's row signals below.
    connect(m_search, &ui::SearchInput::valueChanged, this, [this](const QString& value) {
        m_model->setFilterText(value);
        updateEmpty();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &AddPosItemModal::updateEmpty);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AddPosItemModal::updateEmpty);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &AddPosItemModal::updateEmpty);
}

void AddPosItemModal::openFor(const QString& repairId, Kind kind) {
    m_repairId = repairId;
    m_kind = kind;
    // Clears a saving state left from an earlier opening, re-enabling the list, search and close
    // control.
    setSaving(false);
    m_search->setValue(QString());
    m_model->setFilterText(QString());
    m_model->setSearchKeys(kind == Kind::Product
                               ? QStringList{QStringLiteral("item_name"), QStringLiteral("name")}
                               : QStringList{QStringLiteral("defect_title")});
    // Empties the model first, so the other kind's entries are not shown under the new title while
    // this kind loads.
    m_model->setRecords({});
    // A reference to the member pointer, so the assignment below stores the new observer in place;
    // each kind's observer is made once and reused by later openings.
    hooks::QueryObserver*& list = kind == Kind::Product ? m_productList : m_serviceList;
    if (list == nullptr) {
        list = kind == Kind::Product ? hooks::useAllItems(m_services, this)
                                     : hooks::useAllDefects(m_services, this);
        hooks::QueryObserver* observer = list;
        const Kind listKind = kind;
        // The observer stays connected after the user switches kind; the captured kind makes a
        // change to the list not shown do nothing.
        connect(observer, &hooks::QueryObserver::changed, this, [this, listKind] {
            if (m_kind == listKind) {
                showList();
            }
        });
    }
    retranslateUi();
    // If the observer already holds data from an earlier opening the list shows at once; otherwise
    // the spinner stays until changed fires.
    showList();
    open();
    m_search->setFocus();
}

void AddPosItemModal::showList() {
    hooks::QueryObserver* list = m_kind == Kind::Product ? m_productList : m_serviceList;
    // Without data only the spinner page shows, and the model stays as openFor left it, empty.
    if (list == nullptr || !list->hasData()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    const QJsonArray records = list->data<QJsonArray>();
    QList<QJsonObject> objects;
    objects.reserve(records.size());
    for (const QJsonValue& value : records) {
        objects.append(value.toObject());
    }
    m_model->loadRecords(std::move(objects));
    m_stack->setCurrentIndex(1);
    updateEmpty();
}

void AddPosItemModal::updateEmpty() {
    // The label shows only on the list page with no rows; while loading, an empty model does not
    // mean the search found nothing.
    const bool none = m_model->rowCount() == 0 && m_stack->currentIndex() == 1;
    m_empty->setText(i18n().t(QStringLiteral("repairScreen.noResultFor"),
                              {{QStringLiteral("query"), m_search->value()}}));
    m_empty->setVisible(none);
    m_view->setVisible(!none);
}

void AddPosItemModal::pick(const QJsonObject& entry) {
    // Ignores a pick while a write runs (a repeated click or Enter), before openFor has given a
    // repair, and for an empty record.
    if (m_saving || m_repairId.isEmpty() || entry.isEmpty()) {
        return;
    }
    setSaving(true);
    const bool product = m_kind == Kind::Product;
    // A product line always starts at quantity 1 at the item's standard rate and carries the
    // item's "name" as product_id; a service line carries the defect title and its selling price.
    QFuture<QJsonObject> write =
        product
            ? hooks::useAddProductToRepair(m_services, m_repairId,
                                           {{QStringLiteral("item_name"), text(entry, "item_name")},
                                            {QStringLiteral("quantity"), 1},
                                            {QStringLiteral("rate"), price(entry, "standard_rate")},
                                            {QStringLiteral("product_id"), text(entry, "name")}})
            : hooks::useAddDefectToRepair(
                  m_services, m_repairId,
                  {{QStringLiteral("defect_title"), text(entry, "defect_title")},
                   {QStringLiteral("selling_price"), price(entry, "selling_price")}});
    // On success the modal closes before emitting added; on failure only a warning is logged and
    // the picker stays open with its controls enabled again for another try.
    whenFinished(
        this, write,
        [this](const QJsonObject& repair) {
            setSaving(false);
            close();
            emit added(repair);
        },
        [this, product](const QString& message) {
            qWarning().noquote() << (product ? "Failed to add product:" : "Failed to add service:")
                                 << message;
            setSaving(false);
        });
}

// Locks the list, the search and the modal's close control together; both outcomes of pick's write
// call this with false.
void AddPosItemModal::setSaving(bool saving) {
    m_saving = saving;
    m_view->setEnabled(!saving);
    m_search->setEnabled(!saving);
    setCloseEnabled(!saving);
}

void AddPosItemModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

// Title and placeholder follow m_kind, the view's accessible name copies the new title, and the
// empty text is rebuilt with the current query; openFor calls this after setting the kind.
void AddPosItemModal::retranslateUi() {
    const bool product = m_kind == Kind::Product;
    setTitle(product ? i18n().t(QStringLiteral("repairScreen.addProductTitle"))
                     : i18n().t(QStringLiteral("repairScreen.addServiceTitle")));
    m_search->setPlaceholder(product ? i18n().t(QStringLiteral("repairScreen.searchProduct"))
                                     : i18n().t(QStringLiteral("repairScreen.searchService")));
    m_view->setAccessibleName(title());
    updateEmpty();
}

} // namespace kelvaro::repair
