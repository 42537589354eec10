#include "components/ui/Fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace kelvaro::ui {

void applyApplicationFont() {
    QFont font = QApplication::font();
    QStringList families{font.family()};
    for (const QString& arabic :
         {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Naskh Arabic")}) {
        if (QFontDatabase::hasFamily(arabic)) {
            families << arabic;
            break;
        }
    }
    font.setFamilies(families);
    QApplication::setFont(font);
}

} // namespace kelvaro::ui
