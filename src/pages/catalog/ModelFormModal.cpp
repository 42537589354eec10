/*
 * Edits or creates one device model. openFor() fills the brand list, name and type from the given
 * model or from defaults and opens the dialog. submit() validates the input and starts the
 * matching asynchronous create or update. The brand combo's first item carries an empty id, which
 * submit() treats as no brand chosen; the type combo keeps the device types as item data and fills
 * their text by translation. finishSave() from the base class emits saved() once the save
 * succeeds.
 */
#include "pages/catalog/ModelFormModal.h"

#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogForms.h"
#include "records/DeviceType.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace kelvaro::pages::catalog {

ModelFormModal::ModelFormModal(const Services& services, QWidget* owner)
    : FormModal(owner, Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("modelFormModal"));
    m_brand = new QComboBox(content());
    m_brand->setObjectName(QStringLiteral("modelBrandField"));
    m_brandLabel = addRow(m_brand);
    m_name = new QLineEdit(content());
    m_name->setObjectName(QStringLiteral("modelNameField"));
    m_nameLabel = addRow(m_name);
    m_type = new QComboBox(content());
    m_type->setObjectName(QStringLiteral("modelTypeField"));
    // One item per device type, with empty text for now. retranslateUi() fills each item's text
    // from its type key.
    for (const QString& type : deviceTypes()) {
        m_type->addItem(QString(), type);
    }
    m_typeLabel = addRow(m_type);
    // Save and Enter reach submit() only through the base class's guarded submitted().
    connect(this, &FormModal::submitted, this, &ModelFormModal::submit);
    retranslateUi();
}

// The model is stored first because the title and the create-or-update choice both depend on it.
// The brand list is rebuilt on every opening from the caller's brands.
void ModelFormModal::openFor(const std::optional<DeviceModel>& model,
                             const QList<DeviceBrand>& brands, const QString& brandId) {
    m_model = model;
    m_brand->clear();
    m_brand->addItem(text("selectBrand", "Sélectionner..."), QString());
    for (const DeviceBrand& brand : brands) {
        m_brand->addItem(brand.name, brand.id);
    }
    // When editing, the model's own brand wins over brandId. An id not in the list, or an empty
    // one, falls back to index 0, the "select" entry.
    const QString chosen = model ? model->brandId : brandId;
    m_brand->setCurrentIndex(std::max(0, m_brand->findData(chosen)));
    m_name->setText(model ? model->name : QString());
    // New models default to the "smartphone" type. An unknown type from a stored model falls back
    // to the first type.
    const QString type = model ? model->deviceType : QStringLiteral("smartphone");
    m_type->setCurrentIndex(std::max(0, m_type->findData(type)));
    // Clears any saving state left from the previous opening before the dialog is shown.
    setSaving(false);
    retranslateUi();
    open();
    m_name->setFocus();
}

void ModelFormModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    FormModal::changeEvent(event);
}

// Brand and name carry the " *" required marker; setLabel() strips it from their accessible names.
void ModelFormModal::retranslateUi() {
    setTitle(isEditing() ? text("editModel", "Modifier modèle")
                         : text("newModel", "Nouveau modèle"));
    setLabel(m_brandLabel, m_brand, text("brand", "Marque") + QStringLiteral(" *"));
    setLabel(m_nameLabel, m_name, text("modelName", "Nom du modèle") + QStringLiteral(" *"));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("catalogForms.modelHint")));
    setLabel(m_typeLabel, m_type, text("deviceType", "Type d'appareil"));
    for (int i = 0; i < m_type->count(); ++i) {
        m_type->setItemText(
            i, i18n().t(QStringLiteral("devices.types.") + m_type->itemData(i).toString()));
    }
    // Item 0 is the placeholder added by openFor(). Only its text is retranslated, and its empty
    // id is kept.
    if (m_brand->count() > 0) {
        m_brand->setItemText(0, text("selectBrand", "Sélectionner..."));
    }
    retranslateButtons();
}

void ModelFormModal::submit() {
    const QString name = m_name->text();
    const QString brandId = m_brand->currentData().toString();
    // A name of only spaces counts as empty. The name is still sent as typed, without trimming.
    if (name.trimmed().isEmpty() || brandId.isEmpty()) {
        notify::error(text("modelFieldsRequired", "Nom et marque requis"));
        return;
    }
    const QString type = m_type->currentData().toString();
    setSaving(true);
    // Shared failure path for both calls. It logs the message, shows a generic error and leaves
    // the dialog open.
    auto failed = [this](const QString& message) {
        failSave("Error saving model:", message, text("saveError", "Erreur de sauvegarde"));
    };
    // Whether a model was passed to openFor() decides between update, which keeps its id, and
    // create.
    if (m_model) {
        whenFinished(
            this, hooks::useUpdateLocalModel(m_services, m_model->id, brandId, name, type),
            [this](const auto&) { finishSave(text("modelUpdated", "Modèle mis à jour")); }, failed);
    } else {
        whenFinished(
            this, hooks::useCreateLocalModel(m_services, brandId, name, type),
            [this](const auto&) { finishSave(text("modelCreated", "Modèle créé")); }, failed);
    }
}

} // namespace kelvaro::pages::catalog
