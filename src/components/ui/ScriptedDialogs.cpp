/*
 * Holds a process-wide pointer to the newest ScriptedDialogs, clears it when that instance is
 * destroyed, and hands out queued answers in order while recording each question.
 */
#include "components/ui/ScriptedDialogs.h"

namespace kelvaro::ui {

namespace {
ScriptedDialogs* g_active = nullptr;
}

ScriptedDialogs::ScriptedDialogs() {
    g_active = this;
}

ScriptedDialogs::~ScriptedDialogs() {
    if (g_active == this) {
        g_active = nullptr;
    }
}

ScriptedDialogs* ScriptedDialogs::active() {
    return g_active;
}

QVariant ScriptedDialogs::take(const QString& question) {
    m_asked.append(question);
    if (m_answers.isEmpty()) {
        qWarning("Unscripted dialog answered as cancelled: %s", qPrintable(question));
        // An empty QVariant is what callers treat as No or cancelled.
        return {};
    }
    return m_answers.dequeue();
}

} // namespace kelvaro::ui
