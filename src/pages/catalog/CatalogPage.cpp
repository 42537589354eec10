/*
 * Builds the catalogue page in one of two shapes, chosen once in the constructor: a refusal state
 * when canManageCatalog is false, or a header with the seed button above three tabs for products,
 * devices and defects. retranslateUi follows the same split and touches only the widgets of the
 * shape that was built. The other pointers stay null, and isAllowed tests exactly that. The seed
 * button asks for confirmation, runs the seeding, and keeps itself busy until the seeding reports
 * back.
 */
#include "pages/catalog/CatalogPage.h"

#include "components/ui/Dialogs.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageHeader.h"
#include "components/ui/Style.h"
#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogAccess.h"
#include "pages/catalog/CatalogForms.h"
#include "pages/catalog/DefectsTab.h"
#include "pages/catalog/DevicesTab.h"
#include "pages/catalog/ProductsTab.h"
#include "store/Notices.h"
#include "store/Reload.h"
#include "utils/Futures.h"

#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvaro::pages {

using catalog::text;

CatalogPage::CatalogPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("catalogPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // The permission is read only here, so the page keeps the shape it was built with for as long
    // as it exists.
    if (!catalog::canManageCatalog(services)) {
        m_refused = new ui::EmptyState(ui::symbols::Symbol::User, this);
        m_refused->setObjectName(QStringLiteral("catalogAccessDenied"));
        layout->addWidget(m_refused, 1);
        // retranslateUi returns after filling in the refusal, so it never reaches the header and
        // tabs, which are null in this shape.
        retranslateUi();
        return;
    }
    m_header = new ui::PageHeader(this);
    m_seed = new QPushButton(m_header);
    m_seed->setObjectName(QStringLiteral("seedButton"));
    // The seed button lives in the header's action area, parented to the header.
    m_header->addAction(m_seed);
    layout->addWidget(m_header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("catalogTabs"));
    m_tabs->setDocumentMode(true);
    m_products = new catalog::ProductsTab(services, m_tabs);
    m_devices = new catalog::DevicesTab(services, m_tabs);
    m_defects = new catalog::DefectsTab(services, m_tabs);
    // The tabs start with empty titles. retranslateUi names them by index 0, 1 and 2, so this
    // order must match those setTabText calls.
    m_tabs->addTab(m_products, QString());
    m_tabs->addTab(m_devices, QString());
    m_tabs->addTab(m_defects, QString());
    layout->addWidget(m_tabs, 1);

    connect(m_seed, &QPushButton::clicked, this, &CatalogPage::seed);
    retranslateUi();
}

void CatalogPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void CatalogPage::retranslateUi() {
    // m_refused is set only in the refusal shape, so it alone decides which set of widgets exists.
    if (m_refused) {
        m_refused->setTitle(
            i18n().t(QStringLiteral("common.accessDenied"), QStringLiteral("Accès refusé")));
        m_refused->setDescription(
            text("noPermission",
                 "Vous n'avez pas les permissions nécessaires pour gérer le catalogue."));
        return;
    }
    m_header->setTitle(text("title", "Gestion du catalogue"));
    m_header->setSubtitle(text("subtitle", "Produits, appareils et pannes"));
    m_seed->setText(text("seedData", "Données de démo"));
    // The accessible name is refreshed together with the text, so it follows a change of language.
    m_seed->setAccessibleName(m_seed->text());
    m_tabs->setTabText(0, text("products", "Produits"));
    m_tabs->setTabText(1, text("devices", "Appareils"));
    m_tabs->setTabText(2, text("defects", "Pannes"));
}

void CatalogPage::seed() {
    // The answer arrives in this callback, with the page as its context object; a "no" does
    // nothing.
    ui::dialogs::confirm(
        this, text("confirmSeed", "Voulez-vous ajouter les données de démonstration ?"), this,
        [this](bool yes) {
            if (!yes) {
                return;
            }
            // The button stays busy until one of the two callbacks below clears it, so each path
            // has to clear it.
            ui::setBusy(m_seed, true);
            whenFinished(
                this, hooks::useSeedCatalogue(m_services),
                [this](int) {
                    ui::setBusy(m_seed, false);
                    notify::success(
                        text("seedSuccess", "Données de démonstration ajoutées avec succès !"));
                    // Every screen and cached list starts again from the new catalogue.
                    requestReload();
                },
                [this](const QString& message) {
                    ui::setBusy(m_seed, false);
                    // The raw error goes to the log only; the user sees the generic seeding
                    // message.
                    qWarning("Seeding error: %s", qPrintable(message));
                    notify::error(text("seedError", "Erreur lors de l'ajout des données."));
                });
        });
}

} // namespace kelvaro::pages
