#include "components/ui/Style.h"

#include "components/ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVariant>

namespace kelvaro::ui {

namespace {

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
    }
    return "secondary";
}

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
    }
    return "body";
}

} // namespace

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
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setButtonKind(QAbstractButton* button, ButtonKind kind) {
    button->setProperty("kind", QString::fromLatin1(kindName(kind)));
    repolish(button);
}

void setTextRole(QLabel* label, TextRole role) {
    label->setProperty("textRole", QString::fromLatin1(roleName(role)));
    repolish(label);
}

void setFrameTone(QWidget* frame, Tone tone) {
    frame->setProperty("edgeTone", QString::fromLatin1(toneName(tone)));
    repolish(frame);
}

void setBusy(QAbstractButton* button, bool busy) {
    button->setProperty("busy", busy);
    button->setEnabled(!busy);
    button->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    repolish(button);
}

void applyApplicationStyle(QApplication& app) {
    // The full look is filled in by the style sheet below; kept minimal until then.
    QPalette palette = app.palette();
    palette.setColor(QPalette::Highlight, theme::Primary);
    palette.setColor(QPalette::Link, theme::Primary);
    app.setPalette(palette);
}

} // namespace kelvaro::ui
