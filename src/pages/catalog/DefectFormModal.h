#pragma once

#include "hooks/Services.h"
#include "pages/catalog/FormModal.h"
#include "records/Defect.h"
#include "records/DefectCategory.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kelvaro::pages::catalog {

// A repair service (defect), new or edited: name, category, duration, default price and
// description. Its active flag is not part of the form.
class DefectFormModal : public FormModal {
    Q_OBJECT
public:
    DefectFormModal(const Services& services, QWidget* owner);

    void openFor(const std::optional<Defect>& defect, const QList<DefectCategory>& categories);
    bool isEditing() const { return m_defect.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void submit();

    Services m_services;
    std::optional<Defect> m_defect;
    QLineEdit* m_name;
    QComboBox* m_category;
    QLineEdit* m_time;
    QLineEdit* m_price;
    QPlainTextEdit* m_description;
    QLabel* m_nameLabel;
    QLabel* m_categoryLabel;
    QLabel* m_timeLabel;
    QLabel* m_priceLabel;
    QLabel* m_descriptionLabel;
};

} // namespace kelvaro::pages::catalog
