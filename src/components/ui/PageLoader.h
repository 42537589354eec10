#pragma once

#include <QWidget>

namespace kelvaro::ui {

// A large spinner centred in an area at least 400 pixels high: what a screen shows while its
// first data loads.
class PageLoader : public QWidget {
    Q_OBJECT
public:
    explicit PageLoader(QWidget* parent = nullptr);
};

} // namespace kelvaro::ui
