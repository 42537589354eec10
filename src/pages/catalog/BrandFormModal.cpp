/*
 * Drives the brand form. openFor loads a brand, or nothing, into the two fields and opens the
 * modal, and FormModal's submitted signal runs submit. submit checks the name, the logo address
 * and whether the name is taken before it starts an update or a create. The outcome comes back
 * through whenFinished and ends in FormModal's finishSave or failSave. m_brand decides both the
 * title and whether the save updates or creates, so each openFor translates the texts again.
 */
#include "pages/catalog/BrandFormModal.h"

#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogForms.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace kelvaro::pages::catalog {

BrandFormModal::BrandFormModal(const Services& services, QWidget* owner)
    : FormModal(owner, Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("brandFormModal"));
    m_name = new QLineEdit(content());
    m_name->setObjectName(QStringLiteral("brandNameField"));
    m_nameLabel = addRow(m_name);
    m_logoUrl = new QLineEdit(content());
    m_logoUrl->setObjectName(QStringLiteral("brandLogoField"));
    m_logoUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_logoLabel = addRow(m_logoUrl);
    // The modal's own submit signal is routed here, so every save goes through the checks in
    // submit.
    connect(this, &FormModal::submitted, this, &BrandFormModal::submit);
    retranslateUi();
}

void BrandFormModal::openFor(const std::optional<DeviceBrand>& brand) {
    // The brand is kept while the modal is open: it picks the title and, in submit, the id passed
    // to the update.
    m_brand = brand;
    m_name->setText(brand ? brand->name : QString());
    m_logoUrl->setText(brand ? brand->logoUrl.value_or(QString()) : QString());
    // Clears a busy state that an earlier save may have left, before the form is shown again.
    setSaving(false);
    // Run again here because the title depends on m_brand, which has just changed.
    retranslateUi();
    open();
    m_name->setFocus();
}

void BrandFormModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    FormModal::changeEvent(event);
}

void BrandFormModal::retranslateUi() {
    setTitle(isEditing() ? text("editBrand", "Modifier marque")
                         : text("newBrand", "Nouvelle marque"));
    setLabel(m_nameLabel, m_name, text("brandName", "Nom") + QStringLiteral(" *"));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("catalogForms.brandHint")));
    setLabel(m_logoLabel, m_logoUrl, text("logoUrl", "URL du logo"));
    m_logoUrl->setPlaceholderText(QStringLiteral("https://..."));
    retranslateButtons();
}

void BrandFormModal::submit() {
    const QString name = m_name->text();
    // Only this check trims. The untrimmed name is the one checked for duplicates and saved, so "
    // Acme " is kept with its spaces.
    if (name.trimmed().isEmpty()) {
        notify::error(text("brandNameRequired", "Nom requis"));
        m_name->setFocus();
        return;
    }
    const QString logo = m_logoUrl->text().trimmed();
    // Logos are fetched from the web only: an address of any other kind is refused here.
    const QUrl url(logo, QUrl::StrictMode);
    if (!logo.isEmpty() &&
        (!url.isValid() || url.host().isEmpty() ||
         (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))) {
        notify::error(i18n().t(QStringLiteral("catalogInput.logoUrlInvalid")));
        m_logoUrl->setFocus();
        return;
    }
    // Set only when a brand is being edited. It goes to isBrandNameTaken together with the name
    // and, when present, selects the update branch below.
    const std::optional<QString> editedId =
        m_brand ? std::optional<QString>(m_brand->id) : std::nullopt;
    // Kept for the failure handler as well, because the storage can still refuse a duplicate name
    // with a UNIQUE error after this pre-check has passed.
    const QString taken = text("brandExists", "Cette marque existe déjà");
    if (hooks::isBrandNameTaken(m_services, name, editedId)) {
        notify::error(taken);
        m_name->setFocus();
        return;
    }
    // Every refusal above returns before this point, so the form becomes busy only when a save
    // really starts.
    setSaving(true);
    // A UNIQUE failure on device_brands.name shows the duplicate message; any other failure shows
    // the generic save error, and the raw message is passed to failSave either way.
    auto failed = [this, taken](const QString& message) {
        failSave("Error saving brand:", message,
                 isUniqueViolation(message, "device_brands.name")
                     ? taken
                     : text("saveError", "Erreur de sauvegarde"));
    };
    // An empty field is saved as no logo at all rather than as an empty address.
    const std::optional<QString> logoUrl =
        logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
    if (editedId) {
        whenFinished(
            this, hooks::useUpdateLocalBrand(m_services, *editedId, name, logoUrl),
            [this](const auto&) { finishSave(text("brandUpdated", "Marque mise à jour")); },
            failed);
    } else {
        whenFinished(
            this, hooks::useCreateLocalBrand(m_services, name, logoUrl),
            [this](const auto&) { finishSave(text("brandCreated", "Marque créée")); }, failed);
    }
}

} // namespace kelvaro::pages::catalog
