/*
 * Builds a category form whose fields depend on the kind, fills it from an optional category, and
 * on submit calls the create or update hook for that kind. openFor must run before submit so that
 * m_category and the fields match. The title, labels and buttons are rebuilt on a language change
 * and on each open.
 */
#include "pages/catalog/CategoryFormModal.h"

#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogForms.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kelvaro::pages::catalog {

CategoryFormModal::CategoryFormModal(const Services& services, Kind kind, QWidget* owner)
    : FormModal(owner, Size::Md)
    , m_services(services)
    , m_kind(kind) {
    setObjectName(kind == Kind::Product ? QStringLiteral("productCategoryFormModal")
                                        : QStringLiteral("defectCategoryFormModal"));
    m_name = new QLineEdit(content());
    m_name->setObjectName(QStringLiteral("categoryNameField"));
    m_nameLabel = addRow(m_name);
    // Only product categories get a description field; for defect categories m_description stays
    // null.
    if (kind == Kind::Product) {
        m_description = new QPlainTextEdit(content());
        m_description->setObjectName(QStringLiteral("categoryDescriptionField"));
        m_description->setTabChangesFocus(true);
        m_description->setFixedHeight(72);
        m_descriptionLabel = addRow(m_description);
    }
    connect(this, &FormModal::submitted, this, &CategoryFormModal::submit);
    retranslateUi();
}

void CategoryFormModal::openFor(const std::optional<Category>& category) {
    m_category = category;
    m_name->setText(category ? category->name : QString());
    if (m_description) {
        m_description->setPlainText(category ? category->description : QString());
    }
    // Clears the saving state a previous submit may have left set, so the form can be used again.
    setSaving(false);
    // The title depends on isEditing, which has just changed with m_category.
    retranslateUi();
    open();
    m_name->setFocus();
}

void CategoryFormModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    FormModal::changeEvent(event);
}

void CategoryFormModal::retranslateUi() {
    setTitle(isEditing() ? text("editCategory", "Modifier catégorie")
                         : text("newCategory", "Nouvelle catégorie"));
    // The asterisk marks the name as required, which submit enforces.
    setLabel(m_nameLabel, m_name, text("categoryName", "Nom") + QStringLiteral(" *"));
    if (m_kind == Kind::Defect) {
        m_name->setPlaceholderText(i18n().t(QStringLiteral("catalogForms.categoryHint")));
    }
    if (m_description) {
        setLabel(m_descriptionLabel, m_description, text("description", "Description"));
    }
    retranslateButtons();
}

void CategoryFormModal::submit() {
    const QString name = m_name->text();
    // A name of only spaces counts as empty; otherwise the name is sent as typed, spaces included.
    if (name.trimmed().isEmpty()) {
        notify::error(text("categoryNameRequired", "Nom requis"));
        m_name->setFocus();
        return;
    }
    setSaving(true);
    // The success notice is chosen now, from whether a category was being edited when the user
    // submitted.
    const QString notice = isEditing() ? text("categoryUpdated", "Catégorie mise à jour")
                                       : text("categoryCreated", "Catégorie créée");
    // The hook's result is ignored; success only passes the notice to finishSave.
    auto done = [this, notice](const auto&) { finishSave(notice); };
    auto failed = [this](const QString& message) {
        failSave("Error saving category:", message, text("saveError", "Erreur de sauvegarde"));
    };
    if (m_kind == Kind::Product) {
        const QString description = m_description->toPlainText();
        // An open category means an update by its id; none means a new category.
        if (m_category) {
            whenFinished(
                this,
                hooks::useUpdateProductCategory(m_services, m_category->id, name, description),
                done, failed);
        } else {
            whenFinished(this, hooks::useCreateProductCategory(m_services, name, description), done,
                         failed);
        }
    } else {
        if (m_category) {
            whenFinished(this, hooks::useUpdateDefectCategory(m_services, m_category->id, name),
                         done, failed);
        } else {
            whenFinished(this, hooks::useCreateDefectCategory(m_services, name), done, failed);
        }
    }
}

} // namespace kelvaro::pages::catalog
