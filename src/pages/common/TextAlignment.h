#pragma once

class QWidget;

namespace kelvaro::pages {

// A label aligns its text by the text's own direction, so in an Arabic screen a Latin name or
// a number would stand at the left. Lines up every start-aligned label under `root` (not
// badges, not centred ones) at the start of root's direction. Call it once the labels exist
// and again on each LayoutDirectionChange.
void alignLabelsToStart(QWidget* root);

} // namespace kelvaro::pages
