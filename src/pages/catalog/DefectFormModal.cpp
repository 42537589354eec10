/*
 * Builds the defect form, fills it from an optional defect and the current list of defect
 * categories, checks the name, minutes and price on submit, and calls the create or update hook.
 * The category combo is refilled on each openFor, and its first entry carries an empty id for no
 * category, so openFor must come before submit.
 */
#include "pages/catalog/DefectFormModal.h"

#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogForms.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kelvaro::pages::catalog {

DefectFormModal::DefectFormModal(const Services& services, QWidget* owner)
    : FormModal(owner, Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("defectFormModal"));
    m_name = new QLineEdit(content());
    m_name->setObjectName(QStringLiteral("defectNameField"));
    m_nameLabel = addRow(m_name);
    m_category = new QComboBox(content());
    m_category->setObjectName(QStringLiteral("defectCategoryField"));
    m_categoryLabel = addRow(m_category);
    m_time = new QLineEdit(content());
    m_time->setObjectName(QStringLiteral("defectTimeField"));
    // Input method hints only steer on-screen keyboards; the value itself is checked in submit by
    // takeWhole.
    m_time->setInputMethodHints(Qt::ImhDigitsOnly);
    m_timeLabel = addRow(m_time);
    m_price = new QLineEdit(content());
    m_price->setObjectName(QStringLiteral("defectPriceField"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_priceLabel = addRow(m_price);
    m_description = new QPlainTextEdit(content());
    m_description->setObjectName(QStringLiteral("defectDescriptionField"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(72);
    m_descriptionLabel = addRow(m_description);
    connect(this, &FormModal::submitted, this, &DefectFormModal::submit);
    retranslateUi();
}

void DefectFormModal::openFor(const std::optional<Defect>& defect,
                              const QList<DefectCategory>& categories) {
    m_defect = defect;
    m_category->clear();
    // Item 0 carries an empty id and stands for no category; retranslateUi renames it and submit
    // sends its empty id.
    m_category->addItem(text("noCategory", "Sans catégorie"), QString());
    for (const DefectCategory& category : categories) {
        m_category->addItem(category.name, category.id);
    }
    // A new defect is shown from a default Defect, so creating and editing share the code below.
    const Defect shown = defect.value_or(Defect{});
    m_name->setText(shown.name);
    m_category->setCurrentIndex(
        std::max(0, m_category->findData(shown.categoryId.value_or(QString()))));
    // A defect with no estimated time shows 0.
    m_time->setText(QString::number(shown.estimatedTime.value_or(0)));
    m_price->setText(numberText(shown.defaultPrice));
    m_description->setPlainText(shown.description.value_or(QString()));
    setSaving(false);
    retranslateUi();
    open();
    m_name->setFocus();
}

void DefectFormModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    FormModal::changeEvent(event);
}

void DefectFormModal::retranslateUi() {
    setTitle(isEditing() ? text("editDefect", "Modifier panne")
                         : text("newDefect", "Nouvelle panne"));
    setLabel(m_nameLabel, m_name, text("defectName", "Nom") + QStringLiteral(" *"));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("catalogForms.defectHint")));
    setLabel(m_categoryLabel, m_category, text("category", "Catégorie"));
    setLabel(m_timeLabel, m_time,
             text("estimatedTime", "Durée estimée") + QStringLiteral(" (min)"));
    setLabel(m_priceLabel, m_price,
             text("defaultPrice", "Prix par défaut") + QStringLiteral(" (TND)"));
    setLabel(m_descriptionLabel, m_description, text("description", "Description"));
    // The combo is still empty when the constructor calls this, before any openFor.
    if (m_category->count() > 0) {
        m_category->setItemText(0, text("noCategory", "Sans catégorie"));
    }
    retranslateButtons();
}

void DefectFormModal::submit() {
    const QString name = m_name->text();
    if (name.trimmed().isEmpty()) {
        notify::error(text("defectNameRequired", "Nom requis"));
        m_name->setFocus();
        return;
    }
    // Each check below stops submit on an empty result, before setSaving, so nothing is sent; the
    // label text goes to the check along with the field.
    const auto minutes = takeWhole(m_time, m_timeLabel->text());
    if (!minutes) {
        return;
    }
    const auto price = takeDecimal(m_price, m_priceLabel->text());
    if (!price) {
        return;
    }
    // Empty for the no-category entry.
    const QString categoryId = m_category->currentData().toString();
    const QString description = m_description->toPlainText();
    // Saving starts only once every field has passed its check.
    setSaving(true);
    auto failed = [this](const QString& message) {
        failSave("Error saving defect:", message, text("saveError", "Erreur de sauvegarde"));
    };
    if (m_defect) {
        UpdateDefectData change;
        change.name = name;
        change.description = description;
        change.categoryId = categoryId;
        // The update carries the time as an optional, while the create data takes the plain int.
        change.estimatedTime = std::optional<int>(*minutes);
        change.defaultPrice = *price;
        whenFinished(
            this, hooks::useUpdateLocalDefect(m_services, m_defect->id, change),
            [this](const auto&) { finishSave(text("defectUpdated", "Panne mise à jour")); },
            failed);
    } else {
        CreateDefectData data;
        data.name = name;
        data.description = description;
        data.categoryId = categoryId;
        data.estimatedTime = *minutes;
        data.defaultPrice = *price;
        whenFinished(
            this, hooks::useCreateLocalDefect(m_services, data),
            [this](const auto&) { finishSave(text("defectCreated", "Panne créée")); }, failed);
    }
}

} // namespace kelvaro::pages::catalog
