/*
 * Edits or creates a catalogue product, including an optional picture held as a string in
 * m_picture. openFor() reads the full product, fills every field and resets the picture and saving
 * state. choosePicture() lets the user pick a file that is decoded off the interface thread, and a
 * generation counter drops results that arrive after the form was reopened. While a picture is
 * being prepared, Save, Cancel and closing stay disabled, and setSaving() keeps that lock.
 * submit() checks the name, price, cost, stock, minimum stock and SKU uniqueness before starting
 * an asynchronous create or update.
 */
#include "pages/catalog/ProductFormModal.h"

#include "components/ui/Dialogs.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogForms.h"
#include "pages/catalog/ProductPicture.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages::catalog {

namespace {

// Sets only a numeric input-method hint and no validator. The text is parsed on submit by
// takeDecimal() and takeWhole().
QLineEdit* numberField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return field;
}

} // namespace

// Uses the large dialog size. Rows are added top to bottom in display order.
ProductFormModal::ProductFormModal(const Services& services, QWidget* owner)
    : FormModal(owner, Size::Lg)
    , m_services(services) {
    setObjectName(QStringLiteral("productFormModal"));
    QWidget* parent = content();
    m_name = new QLineEdit(parent);
    m_name->setObjectName(QStringLiteral("productNameField"));
    m_nameLabel = addRow(m_name);
    m_sku = new QLineEdit(parent);
    m_sku->setObjectName(QStringLiteral("productSkuField"));
    m_skuLabel = addRow(m_sku);
    m_category = new QComboBox(parent);
    m_category->setObjectName(QStringLiteral("productCategoryField"));
    m_categoryLabel = addRow(m_category);

    // Price and cost sit side by side in one row spanning the form. Each gets a hand-built label
    // with a buddy, because addRow(QLayout*) gives the whole row just one label.
    m_price = numberField(parent, "productPriceField");
    m_costPrice = numberField(parent, "productCostField");
    auto* prices = new QHBoxLayout;
    prices->setSpacing(12);
    auto* priceColumn = new QVBoxLayout;
    m_priceLabel = new QLabel(parent);
    m_priceLabel->setBuddy(m_price);
    priceColumn->addWidget(m_priceLabel);
    priceColumn->addWidget(m_price);
    auto* costColumn = new QVBoxLayout;
    m_costLabel = new QLabel(parent);
    m_costLabel->setBuddy(m_costPrice);
    costColumn->addWidget(m_costLabel);
    costColumn->addWidget(m_costPrice);
    prices->addLayout(priceColumn);
    prices->addLayout(costColumn);
    form()->addRow(prices);

    m_stock = numberField(parent, "productStockField");
    m_minStock = numberField(parent, "productMinStockField");
    auto* stocks = new QHBoxLayout;
    stocks->setSpacing(12);
    auto* stockColumn = new QVBoxLayout;
    m_stockLabel = new QLabel(parent);
    m_stockLabel->setBuddy(m_stock);
    stockColumn->addWidget(m_stockLabel);
    stockColumn->addWidget(m_stock);
    auto* minColumn = new QVBoxLayout;
    m_minStockLabel = new QLabel(parent);
    m_minStockLabel->setBuddy(m_minStock);
    minColumn->addWidget(m_minStockLabel);
    minColumn->addWidget(m_minStock);
    stocks->addLayout(stockColumn);
    stocks->addLayout(minColumn);
    form()->addRow(stocks);
    // These fields are not added through addRow(QWidget*), so Enter is wired to Save here in the
    // same way.
    for (QLineEdit* field : {m_price, m_costPrice, m_stock, m_minStock}) {
        connect(field, &QLineEdit::returnPressed, saveButton(), &QPushButton::click);
    }

    m_description = new QPlainTextEdit(parent);
    m_description->setObjectName(QStringLiteral("productDescriptionField"));
    // Tab moves focus instead of inserting a tab character, so keyboard navigation can leave the
    // description.
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(72);
    m_descriptionLabel = addRow(m_description);

    m_isService = new QCheckBox(parent);
    m_isService->setObjectName(QStringLiteral("productIsServiceField"));
    form()->addRow(m_isService);

    // Picture row: the preview and remove button show when a picture is set, and the add button
    // and hint show otherwise, as switched by showPicture().
    auto* picture = new QHBoxLayout;
    picture->setSpacing(12);
    m_preview = new QLabel(parent);
    m_preview->setObjectName(QStringLiteral("productPicturePreview"));
    m_preview->setFixedSize(96, 96);
    m_preview->setAlignment(Qt::AlignCenter);
    m_removePicture = new QToolButton(parent);
    m_removePicture->setObjectName(QStringLiteral("removePictureButton"));
    m_removePicture->setIcon(ui::symbols::icon(QStringLiteral("trash"), ui::theme::Danger, 16));
    ui::setButtonKind(m_removePicture, ui::ButtonKind::Ghost);
    m_addPicture = new QPushButton(parent);
    m_addPicture->setObjectName(QStringLiteral("addPictureButton"));
    m_addPicture->setIcon(ui::symbols::icon(QStringLiteral("upload"), ui::theme::Muted, 20));
    m_addPicture->setMinimumSize(96, 96);
    m_pictureHint = new QLabel(parent);
    m_pictureHint->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_pictureHint, ui::TextRole::Muted);
    picture->addWidget(m_preview);
    picture->addWidget(m_removePicture, 0, Qt::AlignTop);
    picture->addWidget(m_addPicture);
    picture->addWidget(m_pictureHint);
    picture->addStretch(1);
    m_pictureLabel = addRow(picture);

    connect(this, &FormModal::submitted, this, &ProductFormModal::submit);
    connect(m_isService, &QCheckBox::toggled, this, &ProductFormModal::updateServiceFields);
    connect(m_addPicture, &QPushButton::clicked, this, &ProductFormModal::choosePicture);
    // Removing clears the string. The product loses its picture only when the form is saved.
    connect(m_removePicture, &QToolButton::clicked, this, [this] {
        m_picture.clear();
        showPicture();
    });
    retranslateUi();
    // Called once at construction so the empty preview and remove button start hidden.
    showPicture();
}

// When editing, the product is read again by id and falls back to the given row if that read
// returns nothing.
void ProductFormModal::openFor(const std::optional<Product>& product,
                               const QList<ProductCategory>& categories) {
    // The table's rows carry no picture: read the product whole.
    m_product = product;
    if (product) {
        m_product = hooks::readProduct(m_services, product->id).value_or(*product);
    }
    m_category->clear();
    m_category->addItem(text("noCategory", "Sans catégorie"), QString());
    for (const ProductCategory& category : categories) {
        m_category->addItem(category.name, category.id);
    }
    // A new product shows the defaults of a value-initialised Product.
    const Product shown = m_product.value_or(Product{});
    m_name->setText(shown.name);
    m_sku->setText(shown.sku.value_or(QString()));
    m_category->setCurrentIndex(
        std::max(0, m_category->findData(shown.categoryId.value_or(QString()))));
    m_price->setText(numberText(shown.price));
    m_costPrice->setText(numberText(shown.costPrice));
    m_stock->setText(QString::number(shown.stock));
    m_minStock->setText(QString::number(shown.minStock));
    m_description->setPlainText(shown.description.value_or(QString()));
    m_isService->setChecked(shown.isService);
    m_picture = shown.image.value_or(QString());
    ++m_pictureGeneration; // a picture still being prepared belonged to the previous form
    // The busy flag is reset directly before setSaving(false), so setSaving() does not keep Save
    // and Cancel locked.
    m_pictureBusy = false;
    setSaving(false);
    // Runs after setSaving(false) so Save, Cancel and closing end up enabled for the new opening.
    setPictureBusy(false);
    retranslateUi();
    showPicture();
    open();
    m_name->setFocus();
}

void ProductFormModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    FormModal::changeEvent(event);
}

void ProductFormModal::retranslateUi() {
    setTitle(isEditing() ? text("editProduct", "Modifier produit")
                         : text("newProduct", "Nouveau produit"));
    setLabel(m_nameLabel, m_name, text("productName", "Nom") + QStringLiteral(" *"));
    setLabel(m_skuLabel, m_sku, QStringLiteral("SKU"));
    setLabel(m_categoryLabel, m_category, text("category", "Catégorie"));
    // The price label adds the currency and the required marker, giving "<price> (TND) *".
    // setLabel() strips only the trailing " *" from the accessible name.
    setLabel(m_priceLabel, m_price, text("price", "Prix") + QStringLiteral(" (TND) *"));
    setLabel(m_costLabel, m_costPrice, text("costPrice", "Prix de revient"));
    setLabel(m_stockLabel, m_stock, text("stock", "Stock"));
    setLabel(m_minStockLabel, m_minStock, text("minStock", "Stock minimum"));
    setLabel(m_descriptionLabel, m_description, text("description", "Description"));
    m_isService->setText(text("isService", "Ceci est un service (pas de stock)"));
    m_isService->setAccessibleName(m_isService->text());
    // The picture row's label has no single field, so only its text is set.
    setLabel(m_pictureLabel, nullptr, text("image", "Image"));
    m_addPicture->setText(text("addImage", "Ajouter"));
    m_addPicture->setAccessibleName(text("image", "Image") + QStringLiteral(": ") +
                                    m_addPicture->text());
    m_pictureHint->setText(text("imageHint", "JPG, PNG ou GIF") + QLatin1Char('\n') +
                           text("imageSizeHint", "Max 2MB"));
    m_removePicture->setToolTip(i18n().t(QStringLiteral("common.delete")));
    m_removePicture->setAccessibleName(m_removePicture->toolTip() + QLatin1Char(' ') +
                                       text("image", "Image"));
    // Item 0 is the "no category" entry with an empty id, added by openFor().
    if (m_category->count() > 0) {
        m_category->setItemText(0, text("noCategory", "Sans catégorie"));
    }
    retranslateButtons();
}

// The base class re-enables Save, Cancel and closing when saving ends. If a picture is still being
// prepared, they are locked again right away.
void ProductFormModal::setSaving(bool saving) {
    FormModal::setSaving(saving);
    m_addPicture->setEnabled(!saving && !m_pictureBusy);
    if (m_pictureBusy) {
        saveButton()->setEnabled(false);
        cancelButton()->setEnabled(false);
        setCloseEnabled(false);
    }
    m_removePicture->setEnabled(!saving);
    // Re-applies the service rule on top of the new saving state for the stock fields.
    updateServiceFields();
}

void ProductFormModal::updateServiceFields() {
    // A service has no stock; its typed values stay and are saved as they are.
    const bool stockKept = !m_isService->isChecked() && !isSaving();
    // For example, a checked service box keeps both stock fields disabled even when no save is
    // running.
    m_stock->setEnabled(stockKept);
    m_minStock->setEnabled(stockKept);
}

void ProductFormModal::showPicture() {
    const bool has = !m_picture.isEmpty();
    m_preview->setVisible(has);
    m_removePicture->setVisible(has);
    m_addPicture->setVisible(!has);
    m_pictureHint->setVisible(!has);
    if (has) {
        // The stored picture is converted to an image sized to the 96 by 96 preview.
        const QImage image = pictureImage(m_picture, m_preview->size());
        m_preview->setPixmap(QPixmap::fromImage(image));
    } else {
        m_preview->clear();
    }
}

void ProductFormModal::choosePicture() {
    ui::dialogs::chooseFile(this, text("image", "Image"),
                            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"), this,
                            [this](const QString& path) {
                                // An empty path means the chooser was cancelled, and nothing
                                // changes.
                                if (!path.isEmpty()) {
                                    usePictureFile(path);
                                }
                            });
}

void ProductFormModal::usePictureFile(const QString& path) {
    setPictureBusy(true);
    // Each request takes a new generation, and openFor() also advances it. For example, a file
    // picked at generation 5 whose result arrives after a reopen at generation 6 is ignored.
    const quint64 generation = ++m_pictureGeneration;
    // Decoding and scaling a photo takes longer than a frame: off the interface thread.
    whenFinished(
        this, QtConcurrent::run(preparePicture, path),
        [this, generation](const PreparedPicture& prepared) {
            if (generation != m_pictureGeneration) {
                return; // for a form since reopened: never another product's picture
            }
            setPictureBusy(false);
            // Only a prepared picture replaces m_picture. Each error leaves the current picture as
            // it was and shows its own message.
            switch (prepared.error) {
            case PreparedPicture::Error::None:
                m_picture = prepared.dataUrl;
                showPicture();
                break;
            case PreparedPicture::Error::TooLarge:
                notify::error(text("imageTooLarge", "Image trop grande (max 2MB)"));
                break;
            case PreparedPicture::Error::Unreadable:
                notify::error(i18n().t(QStringLiteral("catalogInput.fileUnreadable")));
                break;
            case PreparedPicture::Error::NotAnImage:
                notify::error(text("invalidImageType", "Type de fichier invalide"));
                break;
            }
        },
        [this, generation](const QString& message) {
            if (generation != m_pictureGeneration) {
                return;
            }
            setPictureBusy(false);
            qWarning("Error reading picture: %s", qPrintable(message));
            notify::error(text("invalidImageType", "Type de fichier invalide"));
        });
}

void ProductFormModal::setPictureBusy(bool busy) {
    // Save and Cancel wait for the picture: saved without it, or kept for the next form, it
    // would be lost or land on another product.
    m_pictureBusy = busy;
    // The add button also looks busy while a save runs, though only the picture unlocks Save and
    // Cancel here.
    ui::setBusy(m_addPicture, busy || isSaving());
    saveButton()->setEnabled(!busy && !isSaving());
    cancelButton()->setEnabled(!busy && !isSaving());
    setCloseEnabled(!busy && !isSaving());
}

void ProductFormModal::submit() {
    // submitted() can still arrive while a picture is being prepared. Nothing is saved until it is
    // ready.
    if (m_pictureBusy) {
        return;
    }
    const QString name = m_name->text();
    const QString invalid = text("invalidProduct", "Nom et prix requis");
    // Price is checked before the name and uses the label text without " *" when naming the field.
    // A failed parse leaves the form as it is and returns.
    const auto price =
        takeDecimal(m_price, m_priceLabel->text().remove(QStringLiteral(" *")), invalid);
    if (!price) {
        return;
    }
    if (name.trimmed().isEmpty()) {
        notify::error(invalid);
        m_name->setFocus();
        return;
    }
    // Cost is parsed with the cost label as its name and no separate message; a failure stops the
    // submit.
    const auto cost = takeDecimal(m_costPrice, m_costLabel->text());
    if (!cost) {
        return;
    }
    // A stock already below zero after a sale may be saved back as it is.
    const bool negativeStockKept =
        m_product && m_product->stock < 0 && readWhole(m_stock->text()) == m_product->stock;
    const auto stock = takeWhole(m_stock, m_stockLabel->text(), {}, negativeStockKept);
    if (!stock) {
        return;
    }
    const auto minStock = takeWhole(m_minStock, m_minStockLabel->text());
    if (!minStock) {
        return;
    }
    // A SKU of only spaces is sent as empty, and the uniqueness check is skipped.
    const QString sku = m_sku->text().trimmed().isEmpty() ? QString() : m_sku->text();
    const std::optional<QString> editedId =
        m_product ? std::optional<QString>(m_product->id) : std::nullopt;
    const QString skuTaken = text("skuExists", "Ce SKU existe déjà");
    // The id of the product being edited goes along with the SKU to the check. A taken SKU focuses
    // the SKU field and stops the submit.
    if (!sku.isEmpty() && hooks::isSkuTaken(m_services, sku, editedId)) {
        notify::error(skuTaken);
        m_sku->setFocus();
        return;
    }

    const QString categoryId = m_category->currentData().toString();
    const QString description = m_description->toPlainText();
    setSaving(true);
    // A unique-constraint failure on "products.sku" during the save maps to the same SKU message
    // as the check above; any other failure shows the generic save error.
    auto failed = [this, skuTaken](const QString& message) {
        failSave("Error saving product:", message,
                 isUniqueViolation(message, "products.sku")
                     ? skuTaken
                     : text("saveError", "Erreur de sauvegarde"));
    };
    // Update and create send the same fields. The edited product's id selects update.
    if (editedId) {
        UpdateProductData change;
        change.name = name;
        change.sku = sku;
        change.categoryId = categoryId;
        change.price = *price;
        change.costPrice = *cost;
        change.stock = *stock;
        change.minStock = *minStock;
        change.description = description;
        change.isService = m_isService->isChecked();
        // An empty string is sent when the picture was removed or never set.
        change.image = m_picture;
        whenFinished(
            this, hooks::useUpdateProduct(m_services, *editedId, change),
            [this](const std::optional<Product>&) {
                finishSave(text("productUpdated", "Produit mis à jour"));
            },
            failed);
    } else {
        CreateProductData data;
        data.name = name;
        data.sku = sku;
        data.categoryId = categoryId;
        data.price = *price;
        data.costPrice = *cost;
        data.stock = *stock;
        data.minStock = *minStock;
        data.description = description;
        data.isService = m_isService->isChecked();
        data.image = m_picture;
        whenFinished(
            this, hooks::useCreateProduct(m_services, data),
            [this](const Product&) { finishSave(text("productCreated", "Produit créé")); }, failed);
    }
}

} // namespace kelvaro::pages::catalog
