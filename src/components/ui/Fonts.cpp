/*
 * applyApplicationFont creates a single FontFollower on the application. The follower records the
 * font at that moment as the base and looks up the first installed Arabic Noto family. It applies
 * the font at once, and again on every LanguageChange event the application receives. The Arabic
 * family is added as a second family only while the language is right to left.
 */
#include "components/ui/Fonts.h"

#include "i18n/I18n.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>

namespace kelvaro::ui {

namespace {

// Empty when neither family is installed; apply() then never adds an Arabic family.
QString arabicFamily() {
    for (const QString& arabic :
         {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Naskh Arabic")}) {
        if (QFontDatabase::hasFamily(arabic)) {
            return arabic;
        }
    }
    return {};
}

// Sets the application font for the shown language's direction whenever the language changes
// (I18n sends the application a LanguageChange event).
class FontFollower : public QObject {
public:
    explicit FontFollower(QObject* parent)
        : QObject(parent)
        , m_base(QApplication::font())
        , m_arabic(arabicFamily()) {
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::LanguageChange) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        QFont font = m_base;
        // The base family comes first, so Latin text keeps it. The Arabic family follows, for
        // glyphs the base lacks.
        QStringList families{m_base.family()};
        if (!m_arabic.isEmpty() && i18n().isRightToLeft()) {
            families << m_arabic;
        }
        font.setFamilies(families);
        // Setting the font only when it differs means a change between two left-to-right languages
        // does not push a font to every widget.
        if (font != QApplication::font()) {
            QApplication::setFont(font);
        }
    }

    QFont m_base;
    QString m_arabic;
};

} // namespace

void applyApplicationFont() {
    // The static pointer makes later calls no-ops, so there is never a second filter.
    static FontFollower* follower = nullptr;
    if (follower == nullptr) {
        follower = new FontFollower(qApp);
        qApp->installEventFilter(follower);
    }
}

} // namespace kelvaro::ui
