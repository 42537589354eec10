/*
 * Size maps through pixels() to a fixed square; m_angle is written by the m_rotation animation and
 * read by paintEvent, and show and hide events start and stop that animation.
 */
#pragma once

#include <QWidget>

class QVariantAnimation;

namespace kelvaro::ui {

// A spinning ring of 16, 32 or 48 pixels. It only animates while visible.
class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    enum class Size { Sm, Md, Lg };

    explicit LoadingSpinner(Size size = Size::Md, QWidget* parent = nullptr);

    static int pixels(Size size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    int m_pixels;
    qreal m_angle = 0;
    QVariantAnimation* m_rotation;
};

} // namespace kelvaro::ui
