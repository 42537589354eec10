// The shared widgets, each shown as a screen would use it.
#include "Shots.h"

#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/LanguageSwitcher.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/Modal.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Pagination.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro::shots {

namespace {

// Plain text stops translated titles from being read as rich text. The font is scaled to 1.4 × its
// point size, so a 10 pt default becomes 14 pt semi-bold.
QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A list screen's frame: title, search, a list area and pagination.
QWidget* listPage(QWidget* body) {
    // 32 px side and 24 px top and bottom margins. The header always uses the repairs strings,
    // whatever body is passed.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(i18n().t(QStringLiteral("repairs.title"))));
    top->addStretch(1);
    top->addWidget(new ui::LanguageSwitcher);
    auto* create = new QPushButton(i18n().t(QStringLiteral("repairs.newRepair")));
    top->addWidget(create);
    column->addLayout(top);
    auto* search = new ui::SearchInput;
    search->setPlaceholder(i18n().t(QStringLiteral("repairs.searchRepairs")));
    column->addWidget(search);
    // The body gets stretch 1, so it takes all spare height between the search field and the
    // pagination.
    column->addWidget(body, 1);
    auto* pagination = new ui::Pagination;
    pagination->setPages(3, 3, 23, 10);
    column->addWidget(pagination);
    return page;
}

// A two-column grid: the component name goes in column 0 and the widget in column 1 of the same
// row, and row++ only on the widget's add moves to the next row.
const Registration widgets{
    "ui-widgets", [](ShotContext&) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(32, 24, 32, 24);
        grid->setVerticalSpacing(20);
        int row = 0;
        grid->addWidget(heading(i18n().t(QStringLiteral("dashboard.title"))), row++, 0, 1, 2);

        auto* spinners = new QHBoxLayout;
        for (auto size : {ui::LoadingSpinner::Size::Sm, ui::LoadingSpinner::Size::Md,
                          ui::LoadingSpinner::Size::Lg}) {
            spinners->addWidget(new ui::LoadingSpinner(size));
        }
        spinners->addStretch(1);
        grid->addWidget(new QLabel(QStringLiteral("LoadingSpinner")), row, 0);
        grid->addLayout(spinners, row++, 1);

        auto* search = new ui::SearchInput;
        search->setPlaceholder(i18n().t(QStringLiteral("customers.searchCustomers")));
        grid->addWidget(new QLabel(QStringLiteral("SearchInput")), row, 0);
        grid->addWidget(search, row++, 1);
        auto* filled = new ui::SearchInput;
        filled->setValue(QStringLiteral("iPhone 13"));
        // The filled search has no name label; it sits in column 1 under the empty one to show
        // both states.
        grid->addWidget(filled, row++, 1);

        auto* pagination = new ui::Pagination;
        pagination->setPages(4, 7, 68, 10);
        grid->addWidget(new QLabel(QStringLiteral("Pagination")), row, 0);
        grid->addWidget(pagination, row++, 1);

        grid->addWidget(new QLabel(QStringLiteral("LanguageSwitcher")), row, 0);
        // AlignLeading keeps the switcher at its natural width on the start side, which is the
        // right side in a right-to-left layout.
        grid->addWidget(new ui::LanguageSwitcher, row++, 1, Qt::AlignLeading);

        auto* empty = new ui::EmptyState(ui::symbols::Symbol::Wrench);
        empty->setTitle(i18n().t(QStringLiteral("repairs.noRepairs")));
        empty->setDescription(i18n().t(QStringLiteral("repairs.createFirst")));
        empty->setAction(new QPushButton(i18n().t(QStringLiteral("repairs.newRepair"))));
        grid->addWidget(new QLabel(QStringLiteral("EmptyState")), row, 0);
        grid->addWidget(empty, row++, 1);
        // Stretching the row after the last one pushes all rows to the top, and column 1 takes the
        // spare width.
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(1, 1);
        return page;
    }};

// Notices over a list screen: one of each kind.
const Registration notices{"ui-notices", [](ShotContext&) {
                               // One notice of each kind, success, error and info, is raised after
                               // an empty-bodied list frame is built.
                               auto* page = listPage(new QWidget);
                               notify::success(i18n().t(QStringLiteral("localAuth.userCreated")));
                               notify::error(i18n().t(QStringLiteral("offline.noConnection")));
                               notify::info(i18n().t(QStringLiteral("offline.pendingSync")));
                               return page;
                           }};

const Registration emptyList{"ui-empty-list", [](ShotContext&) {
                                 // The empty state stands in the list area with a text telling the
                                 // user to change the filters.
                                 auto* empty = new ui::EmptyState(ui::symbols::Symbol::Inbox);
                                 empty->setTitle(i18n().t(QStringLiteral("repairs.noRepairs")));
                                 empty->setDescription(
                                     i18n().t(QStringLiteral("repairs.adjustFilters")));
                                 return listPage(empty);
                             }};

const Registration pageLoader{"ui-page-loader",
                              [](ShotContext&) { return listPage(new ui::PageLoader); }};

const Registration modal{
    "ui-modal", [](ShotContext& context) {
        auto* page = listPage(new QWidget);
        // The modal is parented to the shot's window rather than the page. It opens from a
        // zero-delay timer tied to the dialog, after the page has been returned.
        auto* dialog = new ui::Modal(&context.window, ui::Modal::Size::Lg);
        dialog->setTitle(i18n().t(QStringLiteral("customers.addCustomer")));
        auto* form = new QWidget;
        auto* fields = new QFormLayout(form);
        fields->addRow(i18n().t(QStringLiteral("customers.customerName")), new QLineEdit);
        fields->addRow(i18n().t(QStringLiteral("customers.phoneNumber")), new QLineEdit);
        fields->addRow(i18n().t(QStringLiteral("customers.email")), new QLineEdit);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(new QPushButton(i18n().t(QStringLiteral("common.cancel"))));
        buttons->addWidget(new QPushButton(i18n().t(QStringLiteral("customers.createCustomer"))));
        // addRow with a layout spans both form columns, and the leading stretch pushes the two
        // buttons to the end of the row.
        fields->addRow(buttons);
        dialog->setContent(form);
        QTimer::singleShot(0, dialog, &ui::Modal::open);
        return page;
    }};

const Registration languageMenu{"ui-language-menu", [](ShotContext&) {
                                    auto* page = new QWidget;
                                    auto* column = new QVBoxLayout(page);
                                    column->setContentsMargins(32, 24, 32, 24);
                                    auto* switcher = new ui::LanguageSwitcher;
                                    column->addWidget(switcher, 0, Qt::AlignLeading | Qt::AlignTop);
                                    column->addStretch(1);
                                    // The popup is placed at the switcher's bottom-left corner in
                                    // screen coordinates. It is deferred to the event loop so that
                                    // mapToGlobal and height() see the switcher laid out and
                                    // shown.
                                    QTimer::singleShot(0, switcher, [switcher] {
                                        switcher->menu()->popup(
                                            switcher->mapToGlobal(QPoint(0, switcher->height())));
                                    });
                                    return page;
                                }};

} // namespace
} // namespace kelvaro::shots

namespace kelvaro::shots {
namespace {

// The flags drawn by us, large enough to check their artwork.
const Registration flags{"ui-flags", [](ShotContext&) {
                             auto* page = new QWidget;
                             auto* row = new QHBoxLayout(page);
                             // One 240 × 160 flag per language in I18n::languages(), each labelled
                             // with the language name for accessibility and centred in the row.
                             for (const I18n::Language& language : I18n::languages()) {
                                 auto* label = new QLabel;
                                 label->setPixmap(
                                     ui::symbols::flag(language.code, QSize(240, 160)));
                                 label->setAccessibleName(language.name);
                                 row->addWidget(label, 0, Qt::AlignCenter);
                             }
                             return page;
                         }};

} // namespace
} // namespace kelvaro::shots

namespace kelvaro::shots {
namespace {

// The pieces of the style, as screens put them together: a page header with its actions,
// buttons of every kind, badges of every tone, a card holding a form, and tabs over a table.
const Registration style{
    "ui-style", [](ShotContext&) {
        const I18n& t = i18n();
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);

        auto* header = new ui::PageHeader;
        header->setTitle(t.t(QStringLiteral("repairs.title")));
        header->setSubtitle(t.t(QStringLiteral("repairs.createFirst")));
        header->addAction(new QPushButton(t.t(QStringLiteral("common.print"))));
        auto* create = new QPushButton(t.t(QStringLiteral("repairs.newRepair")));
        ui::setButtonKind(create, ui::ButtonKind::Primary);
        header->addAction(create);
        column->addWidget(header);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        // Each button kind is paired with a translation key. One button is made per pair in this
        // order, followed by a disabled primary and a busy primary.
        const std::pair<ui::ButtonKind, const char*> kinds[] = {
            {ui::ButtonKind::Primary, "common.save"},  {ui::ButtonKind::Secondary, "common.cancel"},
            {ui::ButtonKind::Danger, "common.delete"}, {ui::ButtonKind::Ghost, "common.edit"},
            {ui::ButtonKind::Link, "common.next"},
        };
        for (const auto& [kind, key] : kinds) {
            auto* button = new QPushButton(t.t(QLatin1String(key)));
            ui::setButtonKind(button, kind);
            buttons->addWidget(button);
        }
        auto* disabled = new QPushButton(t.t(QStringLiteral("common.submit")));
        ui::setButtonKind(disabled, ui::ButtonKind::Primary);
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        auto* busy = new QPushButton(t.t(QStringLiteral("common.save")));
        ui::setButtonKind(busy, ui::ButtonKind::Primary);
        ui::setBusy(busy, true);
        buttons->addWidget(busy);
        buttons->addStretch(1);
        column->addLayout(buttons);

        auto* badges = new QHBoxLayout;
        badges->setSpacing(8);
        // One badge per tone, then a solid danger badge showing a count.
        const std::pair<ui::Tone, const char*> tones[] = {
            {ui::Tone::Neutral, "status.pendingReview"}, {ui::Tone::Info, "status.inProgress"},
            {ui::Tone::Warning, "status.awaitingParts"}, {ui::Tone::Success, "status.completed"},
            {ui::Tone::Danger, "status.cancelled"},      {ui::Tone::Accent, "priority.express"},
        };
        for (const auto& [tone, key] : tones) {
            badges->addWidget(new ui::Badge(t.t(QLatin1String(key)), tone));
        }
        auto* count = new ui::Badge(QStringLiteral("12"), ui::Tone::Danger);
        count->setSolid(true);
        badges->addWidget(count);
        badges->addStretch(1);
        column->addLayout(badges);

        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        auto* card = new ui::Card(t.t(QStringLiteral("customers.addCustomer")));
        auto* form = new QFormLayout;
        form->setSpacing(10);
        auto* name = new QLineEdit(QStringLiteral("Amine Gharbi"));
        form->addRow(t.t(QStringLiteral("customers.customerName")), name);
        auto* phone = new QLineEdit;
        phone->setPlaceholderText(QStringLiteral("+216 ..."));
        form->addRow(t.t(QStringLiteral("customers.phoneNumber")), phone);
        auto* priority = new QComboBox;
        priority->addItems(
            {t.t(QStringLiteral("priority.standard")), t.t(QStringLiteral("priority.express"))});
        form->addRow(t.t(QStringLiteral("repairs.priority")), priority);
        auto* amount = new QDoubleSpinBox;
        amount->setSuffix(QStringLiteral(" TND"));
        amount->setValue(45);
        form->addRow(t.t(QStringLiteral("repairs.paidAmount")), amount);
        // A fixed date rather than the current one keeps this shot the same from run to run.
        auto* date = new QDateEdit(QDate(2026, 3, 14));
        date->setCalendarPopup(true);
        form->addRow(t.t(QStringLiteral("repairs.expectedCompletion")), date);
        auto* choices = new QHBoxLayout;
        auto* cash = new QRadioButton(t.t(QStringLiteral("pos.cash")));
        cash->setChecked(true);
        choices->addWidget(cash);
        choices->addWidget(new QRadioButton(t.t(QStringLiteral("pos.card"))));
        auto* print = new QCheckBox(t.t(QStringLiteral("repairs.printTicket")));
        print->setChecked(true);
        choices->addWidget(print);
        choices->addStretch(1);
        form->addRow(t.t(QStringLiteral("pos.payment")), choices);
        auto* notes = new QPlainTextEdit;
        notes->setFixedHeight(64);
        form->addRow(t.t(QStringLiteral("common.notes")), notes);
        auto* error = new QLabel(t.t(QStringLiteral("customers.tryDifferent")));
        ui::setTextRole(error, ui::TextRole::Error);
        // The empty label puts the error text in the field column, under the fields it refers to.
        form->addRow(QString(), error);
        card->body()->addLayout(form);
        auto* actions = new QDialogButtonBox;
        ui::setButtonKind(actions->addButton(QDialogButtonBox::Save), ui::ButtonKind::Primary);
        actions->addButton(QDialogButtonBox::Cancel);
        card->body()->addWidget(actions);
        // The card is fixed at 470 px wide, and the tabs, added with stretch 1, take the rest of
        // the row.
        card->setFixedWidth(470);
        row->addWidget(card, 0, Qt::AlignTop);

        auto* tabs = new QTabWidget;
        auto* table = new QTableView;
        // The model is parented to the table so it is deleted with it. It starts with no rows and
        // four columns.
        auto* model = new QStandardItemModel(0, 4, table);
        model->setHorizontalHeaderLabels(
            {t.t(QStringLiteral("pos.product")), t.t(QStringLiteral("common.quantity")),
             t.t(QStringLiteral("common.price")), t.t(QStringLiteral("common.status"))});
        const char* products[] = {
            "Écran iPhone 13",     "Batterie Galaxy S21", "Connecteur USB-C",
            "Vitre arrière Pixel", "Haut-parleur iPhone", "Caméra Redmi 10",
            "Nappe Face ID",       "Coque antichoc",      "Film verre trempé"};
        // i drives each row: quantity cycles 1, 2, 3; price is 25 + 7i, from 25 to 81 TND over the
        // nine products; rows 0, 4 and 8 show pending and the others completed.
        int i = 0;
        for (const char* product : products) {
            model->appendRow(
                {new QStandardItem(QString::fromUtf8(product)),
                 new QStandardItem(QString::number(1 + i % 3)),
                 new QStandardItem(QStringLiteral("%1 TND").arg(25 + i * 7)),
                 new QStandardItem(i % 4 == 0 ? t.t(QStringLiteral("common.pending"))
                                              : t.t(QStringLiteral("status.completed")))});
            ++i;
        }
        table->setModel(model);
        table->setAlternatingRowColors(true);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->verticalHeader()->hide();
        table->setShowGrid(false);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setColumnWidth(0, 220);
        // Selecting the third row shows what a highlighted row looks like over the alternating row
        // colours.
        table->selectRow(2);
        tabs->addTab(table, t.t(QStringLiteral("pos.cart")));
        tabs->addTab(new QWidget, t.t(QStringLiteral("pos.receipt")));
        tabs->addTab(new QWidget, t.t(QStringLiteral("common.notes")));
        row->addWidget(tabs, 1);
        column->addLayout(row, 1);
        // Focus is set from the event loop, once the page is shown, so the name field is drawn
        // with focus.
        QTimer::singleShot(0, name, [name] { name->setFocus(); });
        return page;
    }};

} // namespace
} // namespace kelvaro::shots
