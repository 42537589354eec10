// The shared widgets, each shown as a screen would use it.
#include "Shots.h"

#include "components/ui/EmptyState.h"
#include "components/ui/LanguageSwitcher.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/Modal.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Pagination.h"
#include "components/ui/SearchInput.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro::shots {

namespace {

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
    column->addWidget(body, 1);
    auto* pagination = new ui::Pagination;
    pagination->setPages(3, 3, 23, 10);
    column->addWidget(pagination);
    return page;
}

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
        grid->addWidget(filled, row++, 1);

        auto* pagination = new ui::Pagination;
        pagination->setPages(4, 7, 68, 10);
        grid->addWidget(new QLabel(QStringLiteral("Pagination")), row, 0);
        grid->addWidget(pagination, row++, 1);

        grid->addWidget(new QLabel(QStringLiteral("LanguageSwitcher")), row, 0);
        grid->addWidget(new ui::LanguageSwitcher, row++, 1, Qt::AlignLeading);

        auto* empty = new ui::EmptyState(ui::symbols::Symbol::Wrench);
        empty->setTitle(i18n().t(QStringLiteral("repairs.noRepairs")));
        empty->setDescription(i18n().t(QStringLiteral("repairs.createFirst")));
        empty->setAction(new QPushButton(i18n().t(QStringLiteral("repairs.newRepair"))));
        grid->addWidget(new QLabel(QStringLiteral("EmptyState")), row, 0);
        grid->addWidget(empty, row++, 1);
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(1, 1);
        return page;
    }};

// Notices over a list screen: one of each kind.
const Registration notices{"ui-notices", [](ShotContext&) {
                               auto* page = listPage(new QWidget);
                               notify::success(i18n().t(QStringLiteral("localAuth.userCreated")));
                               notify::error(i18n().t(QStringLiteral("offline.noConnection")));
                               notify::info(i18n().t(QStringLiteral("offline.pendingSync")));
                               return page;
                           }};

const Registration emptyList{"ui-empty-list", [](ShotContext&) {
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
