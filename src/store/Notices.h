#pragma once

#include <QObject>
#include <QString>

namespace kelvaro {

enum class NoticeKind { Success, Error, Info };

// The stream of short notices ("Customer created", "Error saving product: ..."). Anything may
// post one, including code that links no widgets; the window's notice area (ui::NoticeArea)
// shows them at its top right.
class Notices : public QObject {
    Q_OBJECT
public:
    static Notices& instance();

    void post(NoticeKind kind, const QString& text);

signals:
    void posted(kelvaro::NoticeKind kind, const QString& text);

private:
    Notices() = default;
};

namespace notify {
void success(const QString& text);
void error(const QString& text);
void info(const QString& text);
} // namespace notify

} // namespace kelvaro
