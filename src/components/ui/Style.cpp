/*
 * Builds the application's look from three parts: a Fusion-based proxy style that answers a few
 * style hints, a palette filled from theme colours, and one style sheet generated from a template.
 * The template's @name@ markers are replaced with theme colours, and per-tone rules are spliced
 * in. Widgets pick their look through dynamic properties (kind, textRole, role, tone, edgeTone,
 * mirrored, busy) that the setters here write and the sheet's attribute selectors match. Because a
 * changed property does not restyle a widget by itself, each setter ends with repolish on the
 * widget and all its descendants. applyApplicationStyle installs style, palette and sheet on the
 * application and registers the resources whose images the sheet's url() rules load.
 */
#include "components/ui/Style.h"

#include "components/ui/LoadingSpinner.h"
#include "components/ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>

// Resources of a static library must be registered by hand.
static void registerStyleResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this helper sits at global
    // scope.
    Q_INIT_RESOURCE(style);
}

namespace kelvaro::ui {

namespace {

// Gives the string the sheet's [kind="..."] selectors match. An out-of-range value falls back to
// secondary, the same look an unmarked push button already has.
const char* kindName(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::Primary:
        return "primary";
    case ButtonKind::Secondary:
        return "secondary";
    case ButtonKind::Danger:
        return "danger";
    case ButtonKind::Ghost:
        return "ghost";
    case ButtonKind::Link:
        return "link";
    }
    return "secondary";
}

// Gives the value for [textRole="..."] selectors. An unknown role falls back to body, plain text
// in the text colour.
const char* roleName(TextRole role) {
    switch (role) {
    case TextRole::PageTitle:
        return "pageTitle";
    case TextRole::SectionTitle:
        return "sectionTitle";
    case TextRole::Body:
        return "body";
    case TextRole::Muted:
        return "muted";
    case TextRole::Strong:
        return "strong";
    case TextRole::Amount:
        return "amount";
    case TextRole::Error:
        return "error";
    case TextRole::Display:
        return "display";
    case TextRole::Brand:
        return "brand";
    }
    return "body";
}

// Gives the value for [role="..."] selectors. Alert, banner and badge have no rule of their own in
// the template; their rules come from toneRules, keyed on both role and tone.
const char* surfaceName(Surface surface) {
    switch (surface) {
    case Surface::Card:
        return "card";
    case Surface::Subtle:
        return "subtle";
    case Surface::Alert:
        return "alert";
    case Surface::Banner:
        return "banner";
    case Surface::Sidebar:
        return "sidebar";
    case Surface::TopBar:
        return "topBar";
    case Surface::BottomBar:
        return "bottomBar";
    case Surface::Divider:
        return "divider";
    case Surface::Backdrop:
        return "backdrop";
    case Surface::Brand:
        return "brand";
    case Surface::Badge:
        return "badge";
    }
    return "card";
}

// setBusy finds its spinner by this name, so repeated calls reuse one spinner instead of stacking
// new ones.
constexpr auto BusySpinnerName = "busySpinner";

// Per-channel linear blend from a (t = 0) to b (t = 1). For example, black mixed with white at
// 0.25 gives a grey of 0.25 in each channel. The result is always opaque, whatever the inputs'
// alpha.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Opaque colours become #rrggbb. Any other colour is written as rgba with its alpha as an integer
// from 0 to 255, so a red with alpha 128 gives "rgba(255, 0, 0, 128)".
QString css(const QColor& colour) {
    if (colour.alpha() == 255) {
        return colour.name();
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// Fusion draws whatever the sheet leaves alone, the same on every desktop; the few hints a
// sheet cannot give are answered here.
class ApplicationStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style it wraps, so nothing else has to delete it.
    ApplicationStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // These answers apply to every widget in the application, since this style is installed
    // application-wide.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_DialogButtonBox_ButtonsHaveIcons: // white text on a blue button, no stock icon
            return 0;
        case SH_ItemView_ShowDecorationSelected: // a selected row is selected end to end
            return 1;
        // Hides mnemonic underlines; the shortcuts still work.
        case SH_UnderlineShortcut:
            return 0;
        case SH_FormLayoutLabelAlignment: // a label level with the middle of its field
            return int(Qt::AlignLeading | Qt::AlignVCenter);
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    void polish(QWidget* widget) override {
        // Fusion's own polishing runs first, so the header tweak below is the last word on
        // alignment.
        QProxyStyle::polish(widget);
        // Column titles line up with the cells below them, at the start of the column.
        if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            // Only horizontal headers still at the centred default are changed, so a header given
            // an explicit alignment keeps it, and vertical headers are left alone.
            if (header->orientation() == Qt::Horizontal &&
                header->defaultAlignment() == Qt::AlignCenter) {
                header->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            }
        }
    }
    using QProxyStyle::polish;
};

// The sheet, with @name@ placeholders for the theme's colours. Paddings are the same on both
// sides wherever the text direction could mirror a widget: style sheets do not mirror them.
const char* const SheetTemplate = R"(
/* Buttons: a push button without a kind is secondary. */
QPushButton {
    background: @surface@; color: @text@;
    border: 1px solid @borderStrong@; border-radius: 6px;
    padding: 6px 14px; min-height: 22px; font-weight: 600;
}
QPushButton:hover { background: @subtle@; border-color: @borderHover@; }
QPushButton:pressed { background: @background@; }
QPushButton:focus { border: 2px solid @focus@; padding: 5px 13px; }
QPushButton:disabled { background: @subtle@; color: @placeholder@; border-color: @border@; }
QPushButton[flat="true"] { background: transparent; border-color: transparent; }
QPushButton[flat="true"]:hover { background: @mutedBackground@; }

QToolButton {
    background: transparent; color: @textSecondary@;
    border: 1px solid transparent; border-radius: 6px; padding: 4px;
}
QToolButton:hover { background: @mutedBackground@; }
QToolButton:pressed { background: @border@; }
QToolButton:checked { background: @primarySoft@; color: @primary@; }
QToolButton:focus { border: 2px solid @focus@; padding: 3px; }
QToolButton:disabled { color: @placeholder@; }
QToolButton[kind="secondary"] {
    background: @surface@; color: @text@; border: 1px solid @borderStrong@;
    padding: 6px 12px; font-weight: 600;
}
QToolButton[kind="secondary"]:hover { background: @subtle@; border-color: @borderHover@; }
QToolButton[kind="secondary"]:focus { border: 2px solid @focus@; padding: 5px 11px; }

QPushButton[kind="primary"], QToolButton[kind="primary"] {
    background: @primary@; color: white; border: 1px solid @primary@;
}
QPushButton[kind="primary"]:hover, QToolButton[kind="primary"]:hover {
    background: @primaryHover@; border-color: @primaryHover@;
}
QPushButton[kind="primary"]:pressed, QToolButton[kind="primary"]:pressed {
    background: @primaryPressed@; border-color: @primaryPressed@;
}
QPushButton[kind="primary"]:focus, QToolButton[kind="primary"]:focus {
    border: 2px solid @focusOnPrimary@;
}
QPushButton[kind="primary"]:disabled, QToolButton[kind="primary"]:disabled {
    background: @primaryDisabled@; border-color: @primaryDisabled@; color: white;
}
QPushButton[kind="primary"][busy="true"], QToolButton[kind="primary"][busy="true"] {
    background: @primaryBusy@; border-color: @primaryBusy@; color: white;
}

QPushButton[kind="danger"], QToolButton[kind="danger"] {
    background: @danger@; color: white; border: 1px solid @danger@;
}
QPushButton[kind="danger"]:hover, QToolButton[kind="danger"]:hover {
    background: @dangerHover@; border-color: @dangerHover@;
}
QPushButton[kind="danger"]:pressed, QToolButton[kind="danger"]:pressed {
    background: @dangerPressed@; border-color: @dangerPressed@;
}
QPushButton[kind="danger"]:focus, QToolButton[kind="danger"]:focus {
    border: 2px solid @dangerPressed@;
}
QPushButton[kind="danger"]:disabled, QToolButton[kind="danger"]:disabled {
    background: @dangerDisabled@; border-color: @dangerDisabled@; color: white;
}

QPushButton[kind="ghost"], QToolButton[kind="ghost"] {
    background: transparent; color: @textSecondary@; border: 1px solid transparent;
}
QPushButton[kind="ghost"]:hover, QToolButton[kind="ghost"]:hover { background: @mutedBackground@; }
QPushButton[kind="ghost"]:pressed, QToolButton[kind="ghost"]:pressed { background: @border@; }
QPushButton[kind="ghost"]:focus, QToolButton[kind="ghost"]:focus { border: 2px solid @focus@; }
QPushButton[kind="ghost"][tone="danger"], QToolButton[kind="ghost"][tone="danger"] {
    color: @dangerText@;
}
QPushButton[kind="ghost"][tone="danger"]:hover, QToolButton[kind="ghost"][tone="danger"]:hover {
    background: @dangerSoft@;
}
QPushButton[kind="ghost"]:disabled, QToolButton[kind="ghost"]:disabled {
    background: transparent; color: @placeholder@;
}

QPushButton[kind="link"], QToolButton[kind="link"] {
    background: transparent; color: @primary@; border: 1px solid transparent;
    border-radius: 4px; padding: 0px 2px; min-height: 0px; font-weight: normal;
}
QPushButton[kind="link"]:hover, QToolButton[kind="link"]:hover {
    background: transparent; color: @primaryHover@; text-decoration: underline;
}
QPushButton[kind="link"]:focus, QToolButton[kind="link"]:focus {
    border: 1px solid @focus@; padding: 0px 2px;
}
QPushButton[kind="link"]:disabled, QToolButton[kind="link"]:disabled { color: @placeholder@; }

QPushButton[busy="true"], QToolButton[busy="true"] { padding-left: 32px; padding-right: 32px; }

/* Inputs */
QLineEdit, QComboBox, QAbstractSpinBox {
    background: @surface@; color: @text@;
    border: 1px solid @borderStrong@; border-radius: 6px;
    padding: 6px 10px; min-height: 22px;
    selection-background-color: @selection@; selection-color: @text@;
}
QTextEdit, QPlainTextEdit {
    background: @surface@; color: @text@;
    border: 1px solid @borderStrong@; border-radius: 6px; padding: 4px;
    selection-background-color: @selection@; selection-color: @text@;
}
QLineEdit:hover, QComboBox:hover, QAbstractSpinBox:hover,
QTextEdit:hover, QPlainTextEdit:hover { border-color: @borderHover@; }
QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus {
    border: 2px solid @focus@; padding: 5px 9px;
}
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid @focus@; padding: 3px; }
QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled,
QTextEdit:disabled, QPlainTextEdit:disabled {
    background: @subtle@; color: @placeholder@; border-color: @border@;
}
QLineEdit[readOnly="true"], QTextEdit[readOnly="true"], QPlainTextEdit[readOnly="true"] {
    background: @subtle@;
}

QComboBox::drop-down, QDateTimeEdit::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right;
    width: 20px; border: none; background: transparent;
}
QComboBox::down-arrow, QDateTimeEdit::down-arrow {
    image: url(:/kelvaro/style/chevron-down.svg); width: 14px; height: 14px;
}
QComboBox::down-arrow:disabled, QDateTimeEdit::down-arrow:disabled {
    image: url(:/kelvaro/style/chevron-down-disabled.svg);
}
QComboBox QAbstractItemView {
    background: @surface@; color: @text@; border: 1px solid @border@;
    padding: 4px; outline: 0px;
    selection-background-color: @primarySoft@; selection-color: @text@;
}
QComboBox QAbstractItemView::item { min-height: 28px; padding: 0px 8px; border-radius: 4px; }
QComboBox QAbstractItemView::item:hover { background: @mutedBackground@; }
QComboBox QAbstractItemView::item:selected { background: @primarySoft@; color: @text@; }

QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: padding; width: 18px; border: none; background: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {
    background: @mutedBackground@; border-radius: 3px;
}
QAbstractSpinBox::up-arrow { image: url(:/kelvaro/style/chevron-up.svg); width: 12px; height: 12px; }
QAbstractSpinBox::down-arrow {
    image: url(:/kelvaro/style/chevron-down.svg); width: 12px; height: 12px;
}
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off {
    image: url(:/kelvaro/style/chevron-up-disabled.svg);
}
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off {
    image: url(:/kelvaro/style/chevron-down-disabled.svg);
}

QCheckBox, QRadioButton { spacing: 8px; color: @text@; }
QCheckBox:disabled, QRadioButton:disabled { color: @placeholder@; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 16px; height: 16px; background: @surface@; border: 1px solid @borderHover@;
}
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: @primary@; }
QCheckBox::indicator:focus, QRadioButton::indicator:focus { border: 2px solid @focus@; width: 14px; height: 14px; }
QCheckBox::indicator:checked {
    background: @primary@; border-color: @primary@; image: url(:/kelvaro/style/check.svg);
}
QCheckBox::indicator:indeterminate {
    background: @primary@; border-color: @primary@; image: url(:/kelvaro/style/dash.svg);
}
QCheckBox::indicator:checked:focus, QCheckBox::indicator:indeterminate:focus {
    border: 2px solid @focusOnPrimary@;
}
QRadioButton::indicator:checked { border: 5px solid @primary@; width: 8px; height: 8px; }
QRadioButton::indicator:checked:focus { border: 5px solid @focusOnPrimary@; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {
    background: @subtle@; border-color: @border@;
}
QCheckBox::indicator:checked:disabled { background: @primaryDisabled@; border-color: @primaryDisabled@; }
QRadioButton::indicator:checked:disabled { border-color: @primaryDisabled@; background: @surface@; }

/* Tabs: underlined labels above a white card. */
QTabWidget::pane {
    background: @surface@; border: 1px solid @border@; border-radius: 8px; top: -1px;
}
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab {
    background: transparent; color: @muted@; font-weight: 600;
    border: none; border-bottom: 2px solid transparent;
    padding: 8px 14px; margin: 0px 2px;
}
QTabBar::tab:hover { color: @text@; border-bottom-color: @borderStrong@; }
QTabBar::tab:selected { color: @primary@; border-bottom-color: @primary@; }
QTabBar::tab:focus { background: @primarySoft@; border-radius: 4px; }
QTabBar::tab:disabled { color: @placeholder@; }

/* Lists and tables */
QAbstractItemView {
    background: @surface@; color: @text@; alternate-background-color: @subtle@;
    border: 1px solid @border@; border-radius: 8px; outline: 0px;
    selection-background-color: @primarySoft@; selection-color: @text@;
}
QAbstractItemView:focus { border-color: @primarySoftBorder@; }
QTableView { gridline-color: @mutedBackground@; }
QAbstractItemView::item { padding: 6px 8px; border: none; }
QAbstractItemView::item:hover { background: @subtle@; }
QAbstractItemView::item:selected { background: @primarySoft@; color: @text@; }
QAbstractItemView::item:focus { background: @primarySoft@; border: 1px solid @primarySoftBorder@; }
QAbstractItemView::item:disabled { color: @placeholder@; }
QHeaderView { background: transparent; border: none; }
QHeaderView::section {
    background: @subtle@; color: @muted@; font-weight: 600;
    padding: 8px 12px; border: none; border-bottom: 1px solid @border@;
}
QHeaderView::section:vertical { border-bottom: none; padding: 4px 8px; }
QHeaderView::down-arrow { image: url(:/kelvaro/style/chevron-down.svg); width: 12px; height: 12px; }
QHeaderView::up-arrow { image: url(:/kelvaro/style/chevron-up.svg); width: 12px; height: 12px; }
QTableCornerButton::section { background: @subtle@; border: none; }

/* Scroll areas take the colour of what holds them. */
QScrollArea { background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }

QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }
QScrollBar::handle { background: @borderStrong@; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: @borderHover@; }
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px; height: 0px; border: none; background: transparent;
}
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QToolTip {
    background: @text@; color: white; border: 1px solid @text@; padding: 4px 8px;
}

QMenu {
    background: @surface@; color: @text@; border: 1px solid @border@; padding: 4px;
}
QMenu::item { padding: 6px 12px; border-radius: 4px; background: transparent; }
QMenu::item:selected { background: @mutedBackground@; color: @text@; }
QMenu::item:disabled { color: @placeholder@; }
QMenu::item:checked { color: @primary@; font-weight: 600; }
QMenu::icon { padding: 0px 4px; }
QMenu::indicator { width: 0px; height: 0px; }
QMenu::separator { height: 1px; background: @border@; margin: 4px 8px; }

QProgressBar {
    background: @mutedBackground@; border: none; border-radius: 4px;
    max-height: 8px; text-align: center; color: transparent;
}
QProgressBar::chunk { background: @primary@; border-radius: 4px; }

QGroupBox {
    background: @surface@; border: 1px solid @border@; border-radius: 8px;
    margin-top: 22px; padding: 12px; font-weight: 600;
}
QGroupBox::title {
    subcontrol-origin: margin; subcontrol-position: top left; padding: 0px 2px;
    color: @text@;
}

/* Text roles */
QLabel[textRole="pageTitle"] { font-size: 22px; font-weight: 700; color: @text@; }
QLabel[textRole="sectionTitle"] { font-size: 15px; font-weight: 600; color: @text@; }
QLabel[textRole="body"] { color: @text@; }
QLabel[textRole="muted"] { color: @muted@; }
QLabel[textRole="strong"] { font-weight: 600; color: @text@; }
QLabel[textRole="amount"] { font-weight: 700; color: @text@; }
QLabel[textRole="error"] { color: @dangerText@; }
QLabel[textRole="display"] { font-size: 28px; font-weight: 700; color: @brand@; }
QLabel[textRole="brand"] { font-size: 20px; font-weight: 700; color: @brand@; }
QLabel:disabled { color: @placeholder@; }

/* Surfaces */
QWidget[role="card"] { background: @surface@; border: 1px solid @border@; border-radius: 8px; }
QWidget[role="subtle"] { background: @subtle@; border: 1px solid @border@; border-radius: 8px; }
QWidget[role="sidebar"] { background: @surface@; border: none; border-right: 1px solid @border@; }
QWidget[role="sidebar"][mirrored="true"] { border-right: none; border-left: 1px solid @border@; }
QWidget[role="topBar"] { background: @surface@; border: none; border-bottom: 1px solid @border@; }
QWidget[role="bottomBar"] { background: @surface@; border: none; border-top: 1px solid @border@; }
QWidget[role="divider"] { background: @border@; border: none; }
QWidget[role="backdrop"] { background: @backdrop@; }
QWidget[role="brand"] {
    background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 @primary@, stop: 1 @primaryDeep@);
    border: none;
}
QWidget[role="brand"] QLabel { color: white; }
QWidget[role="brand"] QLabel[textRole="muted"] { color: @onBrandMuted@; }
@tones@

/* Shared widgets' own parts */
QFrame#modalPanel { background: @surface@; border: none; border-radius: 8px; }
QLabel#modalTitle { font-size: 17px; font-weight: 600; color: @text@; }
QFrame#notice { background: @surface@; border: 1px solid @border@; border-radius: 8px; }
kelvaro--ui--Pagination QToolButton {
    background: @surface@; color: @text@; border: 1px solid @borderStrong@;
    padding: 0px 8px;
}
kelvaro--ui--Pagination QToolButton:hover { background: @subtle@; }
kelvaro--ui--Pagination QToolButton:focus { border: 2px solid @focus@; padding: 0px 7px; }
kelvaro--ui--Pagination QToolButton:checked {
    background: @primary@; border-color: @primary@; color: white;
}
kelvaro--ui--Pagination QToolButton:checked:focus { border: 2px solid @focusOnPrimary@; }
kelvaro--ui--Pagination QToolButton:disabled { background: @subtle@; border-color: @border@; }
kelvaro--ui--Pagination QToolButton#pageEllipsis { background: transparent; border: none; }
kelvaro--ui--LanguageSwitcher { padding: 4px 6px; }
kelvaro--ui--LanguageSwitcher::menu-indicator { image: none; width: 0px; }
)";

// Badges, alert panels and banners in every tone.
QString toneRules() {
    // For each tone this emits rules for the plain badge, the solid badge, the alert panel and the
    // banner, plus label colours inside them. The result replaces @tones@ in the template, and its
    // colours are already literal CSS.
    QString rules;
    for (Tone tone :
         {Tone::Neutral, Tone::Info, Tone::Success, Tone::Warning, Tone::Danger, Tone::Accent}) {
        const QString name = QString::fromLatin1(toneName(tone));
        const QColor soft = theme::toneBackground(tone);
        const QColor text = theme::toneText(tone);
        // The panel edge is 30% of the way from the soft background toward the tone's strong
        // colour, so it sits just darker than the fill.
        const QColor edge = mix(soft, theme::toneStrong(tone), 0.3);
        // Multi-argument arg fills %1 to %6 in order. The alert fill (%4) is the soft colour
        // lightened halfway to white, while the banner and the plain badge use the soft colour
        // itself.
        rules += QStringLiteral(
                     "QLabel[role=\"badge\"][tone=\"%1\"], QWidget[role=\"badge\"][tone=\"%1\"] "
                     "{ background: %2; color: %3; }\n"
                     "QWidget[role=\"badge\"][tone=\"%1\"] QLabel { color: %3; }\n"
                     "QLabel[role=\"badge\"][solid=\"true\"][tone=\"%1\"] { background: %6;"
                     " color: white; }\n"
                     "QWidget[role=\"alert\"][tone=\"%1\"] { background: %4; border: 1px "
                     "solid %5; border-radius: 8px; }\n"
                     "QWidget[role=\"banner\"][tone=\"%1\"] { background: %2; border: "
                     "none; border-bottom: 1px solid %5; }\n"
                     "QWidget[role=\"alert\"][tone=\"%1\"] QLabel, "
                     "QWidget[role=\"banner\"][tone=\"%1\"] QLabel { color: %3; }\n")
                     .arg(name, css(soft), css(text), css(mix(soft, theme::White, 0.5)), css(edge),
                          css(theme::toneStrong(tone)));
    }
    // Frames whose edge speaks (setFrameTone): the edge in the tone's strong colour, the rest
    // as the frame's own rule draws it. Neutral keeps the plain edge.
    for (Tone tone : {Tone::Info, Tone::Success, Tone::Warning, Tone::Danger, Tone::Accent}) {
        // Sets only border-color, so width, style and radius still come from whatever rule the
        // frame already matches.
        rules += QStringLiteral("QWidget[edgeTone=\"%1\"] { border-color: %2; }\n")
                     .arg(QString::fromLatin1(toneName(tone)), css(theme::toneStrong(tone)));
    }
    // Shape and type size shared by every badge, kept apart from colour so the per-tone rules
    // above only set colours.
    rules +=
        QStringLiteral("QLabel[role=\"badge\"], QWidget[role=\"badge\"] { border-radius: 10px; "
                       "padding: 2px 8px; font-size: 12px; font-weight: 600; }\n"
                       "QWidget[role=\"badge\"] QLabel { font-size: 12px; font-weight: 600; "
                       "padding: 0px; }\n");
    return rules;
}

} // namespace

// Also feeds the [tone="..."] and [edgeTone="..."] values; an unknown tone falls back to neutral.
const char* toneName(Tone tone) {
    switch (tone) {
    case Tone::Neutral:
        return "neutral";
    case Tone::Info:
        return "info";
    case Tone::Success:
        return "success";
    case Tone::Warning:
        return "warning";
    case Tone::Danger:
        return "danger";
    case Tone::Accent:
        return "accent";
    }
    return "neutral";
}

void repolish(QWidget* widget) {
    // Rules may select on an ancestor's property (an alert's labels take its tone), so the
    // children are polished again too.
    QStyle* style = widget->style();
    // Unpolish followed by polish makes the style sheet re-read the widget's dynamic properties;
    // without it the widget keeps its old look after a property change.
    style->unpolish(widget);
    style->polish(widget);
    // findChildren searches recursively, so every descendant is repolished, not only direct
    // children.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
    // Schedules a repaint so the new look shows even when nothing else changes size.
    widget->update();
}

void setButtonKind(QAbstractButton* button, ButtonKind kind) {
    // Stored as a QString so the sheet's [kind="..."] selector compares it as text.
    button->setProperty("kind", QString::fromLatin1(kindName(kind)));
    if (kind == ButtonKind::Link) {
        // Only Link sets a cursor here; other kinds leave the current cursor unchanged.
        button->setCursor(Qt::PointingHandCursor);
    }
    repolish(button);
}

QLabel* textLabel(const QString& text, QWidget* parent, TextRole role) {
    auto* label = new QLabel(text, parent);
    // Plain text, so a value containing markup characters shows literally instead of being parsed
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, role);
    return label;
}

void setTextRole(QLabel* label, TextRole role) {
    // Only QLabel rules select on textRole, so this has no visible effect outside labels.
    label->setProperty("textRole", QString::fromLatin1(roleName(role)));
    repolish(label);
}

void setTone(QWidget* widget, Tone tone) {
    // The tone selects different rules depending on the widget's role or kind: badge, alert and
    // banner colours, or the ghost button's danger text.
    widget->setProperty("tone", QString::fromLatin1(toneName(tone)));
    repolish(widget);
}

void setSurface(QWidget* widget, Surface surface) {
    widget->setProperty("role", QString::fromLatin1(surfaceName(surface)));
    // A plain QWidget draws a sheet's background only when asked to.
    widget->setAttribute(Qt::WA_StyledBackground);
    repolish(widget);
}

void setMirrored(QWidget* widget, bool rightToLeft) {
    // An unchanged value skips repolish, which would otherwise walk every descendant for nothing.
    if (widget->property("mirrored").toBool() != rightToLeft) {
        // Stored as a bool; the sheet's [mirrored="true"] moves the sidebar's edge from right to
        // left.
        widget->setProperty("mirrored", rightToLeft);
        repolish(widget);
    }
}

void setFrameTone(QWidget* frame, Tone tone) {
    // Read by the edgeTone rules from toneRules. Neutral has no such rule, so setting it keeps the
    // plain edge.
    frame->setProperty("edgeTone", QString::fromLatin1(toneName(tone)));
    repolish(frame);
}

void setBusy(QAbstractButton* button, bool busy) {
    // The [busy="true"] rules add 32px padding on both sides and, for primary buttons, a lighter
    // fill.
    button->setProperty("busy", busy);
    // A busy button ignores clicks until setBusy(false) enables it again.
    button->setEnabled(!busy);
    button->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    // Only direct children are searched, matching where the spinner is created below.
    auto* spinner = button->findChild<LoadingSpinner*>(QLatin1String(BusySpinnerName),
                                                       Qt::FindDirectChildrenOnly);
    // The spinner and its layout are created once, on the first busy call. Later calls only show
    // or hide that spinner.
    if (busy && spinner == nullptr) {
        // The spinner sits in the padding a busy button gains on both sides, so the text stays
        // centred and readable; the button's layout mirrors it right to left.
        spinner = new LoadingSpinner(LoadingSpinner::Size::Sm, button);
        spinner->setObjectName(QLatin1String(BusySpinnerName));
        // The layout is installed on the button itself. The 10px margin plus the stretch keep the
        // spinner at the leading edge, inside the 32px busy padding.
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }
    if (spinner != nullptr) {
        // Hidden rather than deleted when no longer busy, so the layout stays in place for the
        // next busy call.
        spinner->setVisible(busy);
    }
    // Needed because the busy property changed and the sheet selects on it.
    repolish(button);
}

bool isBusy(const QAbstractButton* button) {
    // A button never passed to setBusy has no busy property, and an invalid QVariant converts to
    // false.
    return button->property("busy").toBool();
}

QString applicationStyleSheet() {
    using namespace theme;
    // Each pair maps a marker name to its colour. The disabled and busy primaries are derived: 55%
    // and 25% of the way from Primary to white, so the disabled one is paler than the busy one.
    const std::pair<const char*, QColor> colours[] = {
        {"primary", Primary},
        {"primaryHover", PrimaryHover},
        {"primaryPressed", PrimaryPressed},
        {"primarySoft", PrimarySoft},
        {"primarySoftBorder", PrimarySoftBorder},
        {"primaryDisabled", mix(Primary, White, 0.55)},
        {"primaryBusy", mix(Primary, White, 0.25)},
        {"focus", FocusRing},
        {"focusOnPrimary", FocusRingOnPrimary},
        {"selection", PrimarySoftBorder},
        {"brand", Brand},
        {"primaryDeep", PrimaryDeep},
        {"onBrandMuted", PrimarySoftBorder},
        {"danger", Danger},
        {"dangerHover", DangerHover},
        {"dangerPressed", DangerPressed},
        {"dangerDisabled", mix(Danger, White, 0.55)},
        {"dangerText", DangerText},
        {"dangerSoft", DangerSoft},
        {"surface", White},
        {"subtle", Subtle},
        {"background", Background},
        {"mutedBackground", MutedBackground},
        {"border", Border},
        {"borderStrong", BorderStrong},
        {"borderHover", BorderHover},
        {"placeholder", Placeholder},
        {"muted", Muted},
        {"textSecondary", TextSecondary},
        {"text", Text},
        {"backdrop", Backdrop},
    };
    // Converted with Latin-1, so the template must stay within Latin-1 characters.
    QString sheet = QString::fromLatin1(SheetTemplate);
    // The tone rules go in first. They contain no @ markers of their own, so the colour pass below
    // leaves them unchanged.
    sheet.replace(QLatin1String("@tones@"), toneRules());
    for (const auto& [name, colour] : colours) {
        // Each marker includes both @ delimiters, so @primary@ never matches inside
        // @primaryHover@. A marker with no entry in the table stays in the sheet as written.
        sheet.replace(QLatin1Char('@') + QLatin1String(name) + QLatin1Char('@'), css(colour));
    }
    return sheet;
}

void applyApplicationStyle(QApplication& app) {
    // The static initializer runs only once per process, so calling this function again does not
    // register the resources twice.
    static const bool registered = (registerStyleResources(), true);
    Q_UNUSED(registered);
    // QApplication takes ownership of the new style and deletes the previous one.
    QApplication::setStyle(new ApplicationStyle);

    using namespace theme;
    // Starts from the new style's standard palette, so any role not set below keeps Fusion's
    // value.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, Background);
    palette.setColor(QPalette::WindowText, Text);
    palette.setColor(QPalette::Base, White);
    palette.setColor(QPalette::AlternateBase, Subtle);
    palette.setColor(QPalette::Text, Text);
    palette.setColor(QPalette::Button, White);
    palette.setColor(QPalette::ButtonText, Text);
    palette.setColor(QPalette::BrightText, White);
    palette.setColor(QPalette::Highlight, Primary);
    palette.setColor(QPalette::HighlightedText, White);
    palette.setColor(QPalette::Link, Primary);
    palette.setColor(QPalette::LinkVisited, PrimaryPressed);
    palette.setColor(QPalette::ToolTipBase, Text);
    palette.setColor(QPalette::ToolTipText, White);
    palette.setColor(QPalette::PlaceholderText, Placeholder);
    palette.setColor(QPalette::Light, White);
    palette.setColor(QPalette::Midlight, Border);
    palette.setColor(QPalette::Mid, BorderStrong);
    palette.setColor(QPalette::Dark, BorderHover);
    palette.setColor(QPalette::Shadow, Muted);
    // Disabled text in all three text roles uses the placeholder colour, matching the sheet's
    // :disabled rules.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, Placeholder);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, Subtle);
    palette.setColor(QPalette::Disabled, QPalette::Button, Subtle);
    QApplication::setPalette(palette);
    // Set last: where the sheet styles a widget it overrides the palette, and the palette covers
    // what the sheet leaves alone.
    app.setStyleSheet(applicationStyleSheet());
}

} // namespace kelvaro::ui
