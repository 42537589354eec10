/*
 * Declares the page widget for one marketplace vendor, addressed by a slug. It can be built from
 * Services or from an existing MarketplaceContext, and setSlug points an existing page at another
 * slug. Read-only accessors expose the loading flag, the loaded vendor object, the product model
 * and the list view that shows it. Private helpers split the work into building the widgets,
 * loading, showing the vendor or an error, filtering offers and fitting the product view.
 */
#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro {
struct Services;
}

namespace kelvaro::ui {
class RecordListModel;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

// `/marketplace/vendor/:slug`: one vendor with its offers (filtered on the page, no request)
// and its reviews.
class VendorDetailPage : public QWidget {
    Q_OBJECT
public:
    VendorDetailPage(const Services& services, const QString& slug, QWidget* parent = nullptr);
    VendorDetailPage(const marketplace::MarketplaceContext& context, const QString& slug,
                     QWidget* parent = nullptr);

    void setSlug(const QString& slug);
    bool isLoading() const { return m_loading; }
    const QJsonObject& vendor() const { return m_vendor; }
    ui::RecordListModel* products() const { return m_products; }
    // The view pointer defaults to nullptr, so a caller can get null until the page has created
    // the view.
    QListView* productView() const { return m_productView; }

signals:
    // Emitted by the implementation. The header gives no argument, so listeners read vendor() and
    // products() themselves.
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void applyToken();
    void load();
    void showVendor();
    void showError(const QString& text);
    void applyFilters();
    void fitProductView();

    marketplace::MarketplaceContext m_context;
    QString m_slug;
    marketplace::TokenChange m_token;
    QJsonObject m_vendor;
    bool m_loading = false;
    // Counter kept with the loading state. It starts at zero, and its use lies in the
    // implementation.
    quint64 m_generation = 0;

    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_loader;
    QWidget* m_errorPane;
    QLabel* m_error;
    QScrollArea* m_scroll;
    // The widgets from here down default to nullptr, unlike the stack and panes above, so they may
    // not exist yet.
    QWidget* m_page = nullptr;
    ui::SearchInput* m_text = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_quality = nullptr;
    QLabel* m_productCount = nullptr;
    QListView* m_productView = nullptr;
    ui::RecordListModel* m_products;
    QWidget* m_noProducts = nullptr;
    QPushButton* m_resetFilters = nullptr;
};

} // namespace kelvaro::pages
