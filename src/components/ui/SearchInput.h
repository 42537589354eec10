#pragma once

#include <QLineEdit>

class QAction;

namespace kelvaro::ui {

// A text field with a magnifier. Every keystroke passes the new value at once (valueChanged,
// no delay); while the value is not empty a clear button empties it, passing "" once. Setting
// the value from code (setValue) passes nothing, like any controlled field.
class SearchInput : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchInput(QWidget* parent = nullptr);

    QString value() const { return text(); }
    void setValue(const QString& value);
    // The placeholder is also the field's accessible name. "Search..." in the current language
    // unless set.
    void setPlaceholder(const QString& placeholder);

signals:
    void valueChanged(const QString& value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void updateClearButton();

    QAction* m_search;
    QAction* m_clear;
    bool m_placeholderSet = false;
};

} // namespace kelvaro::ui
