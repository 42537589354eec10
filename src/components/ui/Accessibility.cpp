#include "components/ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>

namespace kelvaro::ui {

namespace {

// Qt presents a checkable push button as a check box; a screen reader then says "check box,
// not checked" for what the user sees as a button that stays pressed. This one keeps the
// button role and reports whether it is pressed. It serves every push button without a menu,
// as a button may become checkable after its interface was made.
class PushButtonAccessible : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString text;
        if (t == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty()) {
                text = withoutMnemonic(button()->text());
            }
        }
        return text.isEmpty() ? QAccessibleWidget::text(t) : text;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        s.defaultButton = button()->isDefault();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
            s.pressed = s.pressed || s.checked;
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            if (button()->isCheckable()) {
                names.prepend(toggleAction());
            }
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) {
            return;
        }
        if (action == pressAction() || action == toggleAction()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }

    // "&Save" reads "Save"; "&&" stands for one ampersand.
    static QString withoutMnemonic(const QString& text) {
        QString plain;
        plain.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
                ++i;
            }
            plain.append(text.at(i));
        }
        return plain;
    }
};

QAccessibleInterface* pushButtonFactory(const QString&, QObject* object) {
    auto* button = qobject_cast<QPushButton*>(object);
    if (button == nullptr || button->menu() != nullptr) {
        return nullptr;
    }
    return new PushButtonAccessible(button);
}

// Takes the model from its view while the view is hidden and gives it back when it shows.
class RowsWhileHidden : public QObject {
public:
    explicit RowsWhileHidden(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
        , m_model(view->model()) {
        view->installEventFilter(this);
        if (!view->isVisible()) {
            detach();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view) {
            if (event->type() == QEvent::Hide) {
                detach();
            } else if (event->type() == QEvent::Show) {
                attach();
            }
        }
        return false;
    }

private:
    void detach() {
        if (QAbstractItemModel* model = m_view->model()) {
            m_model = model;
            setModel(nullptr);
        }
    }

    void attach() {
        if (m_model && m_view->model() != m_model) {
            setModel(m_model);
        }
    }

    void setModel(QAbstractItemModel* model) {
        // A view makes a new selection model for each model and leaves the old one to us.
        QItemSelectionModel* previous = m_view->selectionModel();
        m_view->setModel(model);
        if (previous != nullptr && previous != m_view->selectionModel()) {
            previous->deleteLater();
        }
    }

    QAbstractItemView* m_view;
    QPointer<QAbstractItemModel> m_model;
};

} // namespace

void hideRowsWhileHidden(QAbstractItemView* view) {
    new RowsWhileHidden(view);
}

void installAccessibility() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(pushButtonFactory);
    }
}

} // namespace kelvaro::ui
