#include "utils/TextFold.h"

namespace kelvaro {

namespace {

constexpr QChar Tatweel(0x0640); // Arabic stretching, never part of what one types

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

QString foldText(const QString& text) {
    if (isAscii(text)) {
        return text.toLower(); // most shop text: no marks to drop
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing &&
            c != Tatweel) {
            folded.append(c.toLower());
        }
    }
    return folded;
}

} // namespace kelvaro
