#pragma once

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelvaro::ui {

// While an instance lives, ui::dialogs shows nothing: each question takes the next scripted
// answer (a bool for confirm, a path for the file dialogs; none left means No / cancelled) and
// is recorded in asked(). For tests.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answerConfirm(bool yes) { m_answers.enqueue(yes); }
    void answerFile(const QString& path) { m_answers.enqueue(path); }
    // The index of the button chosen in a dialogs::choose; none left means the last button.
    void answerChoice(int index) { m_answers.enqueue(index); }

    // The questions (confirm) and titles (file dialogs) asked so far, in order.
    QStringList asked() const { return m_asked; }

    // Used by ui::dialogs.
    static ScriptedDialogs* active();
    QVariant take(const QString& question);

private:
    QQueue<QVariant> m_answers;
    QStringList m_asked;
};

} // namespace kelvaro::ui
