/*
 * Declares the form that creates or edits a category. openFor with a Category edits it and
 * std::nullopt creates one; the kind, fixed at construction, decides whether there is a
 * description field.
 */
#pragma once

#include "hooks/Services.h"
#include "pages/catalog/FormModal.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kelvaro::pages::catalog {

// A product category (name and description) or a defect category (name only), new or renamed.
class CategoryFormModal : public FormModal {
    Q_OBJECT
public:
    enum class Kind { Product, Defect };

    struct Category {
        QString id;
        QString name;
        QString description;
    };

    CategoryFormModal(const Services& services, Kind kind, QWidget* owner);

    void openFor(const std::optional<Category>& category);
    bool isEditing() const { return m_category.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void submit();

    Services m_services;
    Kind m_kind;
    std::optional<Category> m_category;
    QLineEdit* m_name;
    // Null for Kind::Defect, so code must check it before use.
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_nameLabel;
    QLabel* m_descriptionLabel = nullptr;
};

} // namespace kelvaro::pages::catalog
