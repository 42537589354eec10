#pragma once

#include "hooks/Services.h"
#include "pages/catalog/FormModal.h"
#include "records/Product.h"
#include "records/ProductCategory.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kelvaro::pages::catalog {

// A new product or service, or an existing one (its active flag is never changed here). The
// picture is chosen from a file and stored scaled down.
class ProductFormModal : public FormModal {
    Q_OBJECT
public:
    ProductFormModal(const Services& services, QWidget* owner);

    // Opens for `product` (read again with its picture), or empty for a new one.
    void openFor(const std::optional<Product>& product, const QList<ProductCategory>& categories);
    bool isEditing() const { return m_product.has_value(); }
    QString pictureDataUrl() const { return m_picture; }
    // The picture step on its own: what choosing `path` in the file dialog does.
    void usePictureFile(const QString& path);

protected:
    void changeEvent(QEvent* event) override;
    void setSaving(bool saving) override;

private:
    void retranslateUi();
    void submit();
    void setPictureBusy(bool busy);
    void choosePicture();
    void showPicture();
    void updateServiceFields();

    Services m_services;
    std::optional<Product> m_product;
    QString m_picture;
    bool m_pictureBusy = false;
    quint64 m_pictureGeneration = 0; // the picture being prepared, if it is still this form's
    QLineEdit* m_name;
    QLineEdit* m_sku;
    QComboBox* m_category;
    QLineEdit* m_price;
    QLineEdit* m_costPrice;
    QLineEdit* m_stock;
    QLineEdit* m_minStock;
    QPlainTextEdit* m_description;
    QCheckBox* m_isService;
    QLabel* m_preview;
    QToolButton* m_removePicture;
    QPushButton* m_addPicture;
    QLabel* m_pictureHint;
    QLabel* m_nameLabel;
    QLabel* m_skuLabel;
    QLabel* m_categoryLabel;
    QLabel* m_priceLabel;
    QLabel* m_costLabel;
    QLabel* m_stockLabel;
    QLabel* m_minStockLabel;
    QLabel* m_descriptionLabel;
    QLabel* m_pictureLabel;
};

} // namespace kelvaro::pages::catalog
