/*
 * Walks every QLabel under root and rewrites each start-aligned one to an absolute left or right,
 * keeping its vertical flags; badges and labels showing a pixmap are skipped.
 */
#include "pages/common/TextAlignment.h"

#include "components/ui/Badge.h"

#include <QLabel>

namespace kelvaro::pages {

void alignLabelsToStart(QWidget* root) {
    const Qt::Alignment start = root->layoutDirection() == Qt::RightToLeft
                                    ? Qt::AlignRight | Qt::AlignAbsolute
                                    : Qt::AlignLeft | Qt::AlignAbsolute;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const Qt::Alignment current = label->alignment();
        const Qt::Alignment horizontal = current & Qt::AlignHorizontal_Mask;
        // A label already carrying AlignAbsolute counts as start-aligned, so a second call after a
        // direction change flips it again.
        const bool startAligned = horizontal == Qt::AlignLeft || (current & Qt::AlignAbsolute) != 0;
        if (!startAligned || qobject_cast<ui::Badge*>(label) != nullptr ||
            !label->pixmap().isNull()) {
            continue;
        }
        label->setAlignment(start | (current & Qt::AlignVertical_Mask));
    }
}

} // namespace kelvaro::pages
